/*
 * Runs studio commands end to end inside the test process and hands back their answers.
 * ClipLibrary::SetUp points the shared FakeSettings at a clip root that does not exist yet and
 * builds the app. use_extractor must run after that and before the first call(), because it puts
 * the settings, store and extractor into that app as its state. save_clip writes through the same
 * store object the commands use, and call() turns the dispatcher's callback into an Answer to
 * compare.
 */
#pragma once
// A clip library in a temporary folder behind the real clip store, a
// headless application holding it, and the studio commands called through
// the dispatcher exactly as the page calls them.

#include "domain/ports.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "support/headless_app.hpp"
#include "presentation/state/app_state.hpp"

#include "fixtures/lockfile_env.hpp"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>

namespace clip_studio_test {

namespace fs = std::filesystem;
using namespace quorvane;
using namespace std::chrono_literals;

class FakeSettings final : public domain::StudioSettingsPort {
public:
    // Answered by each load and changed in place by tests, even to an error. The store and the
    // state hold this same object, so a change reaches them without rebuilding either.
    domain::Result<domain::StudioSettings> result = domain::StudioSettings{};
    domain::Result<domain::StudioSettings> load_settings() override { return result; }
    domain::Result<domain::Unit> save_settings(const domain::StudioSettings&) override { return domain::Unit{}; }
};

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // fails for a missing file too.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// An H.264 test picture of `seconds` with a keyframe every second (no audio).
inline void make_video(const fs::path& out, int seconds) {
    fs::create_directories(out.parent_path());
    // At 25 frames a second, -g 25 puts keyframes at 0, 1, 2 s and so on, and -sc_threshold 0
    // keeps scene changes from adding more.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=" +
                            std::to_string(seconds) +
                            ":size=160x120:rate=25 -pix_fmt yuv420p -c:v libx264 -g 25 -keyint_min 25 "
                            "-sc_threshold 0 '" + out.string() + "'";
    // A fatal assertion leaves just this function: the calling test runs on, with the failure
    // recorded.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

struct Answer {
    bool ok = false;
    boost::json::value value;
    // The error text (a JSON string), or "" on success.
    std::string error() const { return !ok && value.is_string() ? std::string(value.as_string()) : std::string(); }
};

class ClipLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = tmp_.path() / "clips";
        settings_->result = domain::StudioSettings{};
        settings_->result->output_dir = root_.string();
        app_ = std::make_shared<quorvane::testing::HeadlessApp>(tmp_.path() / "app-data");
    }

    // Manages the state with `extractor` (absent: none is needed).
    void use_extractor(std::shared_ptr<domain::ClipExtractorPort> extractor) {
        presentation::AppState state;
        state.studio_settings = settings_;
        state.clip_store = store_;
        state.clip_extractor = std::move(extractor);
        app_->manage_state(std::make_shared<const presentation::AppState>(std::move(state)));
    }

    // A clip folder with its clip.json and a small stand-in video.
    domain::ClipMetadata save_clip(const std::string& id, std::uint64_t duration_s,
                                   std::vector<domain::ClipEvent> events = {}) {
        domain::ClipMetadata clip;
        clip.match_id = id;
        clip.started_at = 1'700'000'000'000;
        clip.ended_at = clip.started_at + std::int64_t(duration_s) * 1000;
        clip.duration_s = duration_s;
        // Length 0 makes an imported clip, which the cuts treat as having no known end; 600 makes
        // a recorded one that ends 600'000 ms after its start.
        clip.source = duration_s == 0 ? domain::ClipSource::Imported : domain::ClipSource::Recorded;
        clip.events = std::move(events);
        EXPECT_TRUE(store_->save_clip(clip).has_value());
        write_file(root_ / id / "full.mp4", "video of " + id);
        return clip;
    }

    // Dispatches one command and waits for its one answer.
    Answer call(const std::string& name, boost::json::object args) {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto answers = std::make_shared<std::atomic<int>>(0);
        platform::Invocation inv;
        inv.name = name;
        inv.args = std::move(args);
        inv.app = app_;
        inv.respond = [promise, answers](bool ok, std::string json) {
            // Later answers are dropped, since a second set_value would throw. The lambda shares
            // ownership of the promise and the counter, so an answer that comes after the timeout
            // still finds them alive.
            if (answers->fetch_add(1) == 0) promise->set_value(Answer{ok, boost::json::parse(json)});
        };
        auto fut = promise->get_future();
        EXPECT_TRUE(lib::dispatch_command(std::move(inv))) << name;
        if (fut.wait_for(120s) != std::future_status::ready) {
            ADD_FAILURE() << name << " never answered";
            return Answer{false, "<no answer>"};
        }
        return fut.get();
    }

    quorvane::testing::TempDir tmp_{"quorvane-studio-"};
    fs::path root_;
    std::shared_ptr<FakeSettings> settings_ = std::make_shared<FakeSettings>();
    // Built from settings_, so it must be declared after it: members are initialised in
    // declaration order.
    std::shared_ptr<infrastructure::clip_store::ClipStoreAdapter> store_ =
        std::make_shared<infrastructure::clip_store::ClipStoreAdapter>(settings_);
    std::shared_ptr<quorvane::testing::HeadlessApp> app_;
};

inline domain::ClipEvent event(domain::ClipEventKind kind, double offset_s) {
    domain::ClipEvent e;
    e.kind = kind;
    e.video_offset_s = offset_s;
    return e;
}

} // namespace clip_studio_test
