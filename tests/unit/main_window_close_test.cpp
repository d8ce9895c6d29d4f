// Closing the main window: a running capture is stopped and its clip saved
// before the window may go; with nothing recording it goes at once. The
// same for the stop at exit, and a stop already under way elsewhere (the
// watcher's) is waited for by both.

#include "application/use_cases/match_recording.hpp"
#include "base/runtime.hpp"
#include "fixtures/saved_clips.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "support/headless_app.hpp"
#include "lib/main_window_close.hpp"
#include "presentation/state/app_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace quorvane;
using namespace std::chrono_literals;

// Plays the capture for the close path: running_ is what recording_state() reports, and stop()
// either fails and leaves it true, or clears it and returns a 42-second recording whose match id
// the test looks for again in the clip store.
class FakeRecorder final : public domain::RecorderPort {
public:
    explicit FakeRecorder(bool running, bool stop_fails) : running_(running), stop_fails_(stop_fails) {}
    domain::Task<domain::Unit> start(std::string, domain::StudioSettings) override {
        co_return domain::Unit{};
    }
    domain::Task<std::optional<domain::StoppedRecording>> stop() override {
        // Counted before the failure branch, so a stop that fails still shows as one attempt: the
        // stop_fails case expects 1 stop and 0 clips.
        ++stops;
        if (stop_fails_) co_return domain::infra("ffmpeg did not end");
        running_ = false;
        domain::StoppedRecording stopped;
        stopped.match_id = "EUW1_7212345678";
        stopped.duration_s = 42;
        co_return std::optional<domain::StoppedRecording>(stopped);
    }
    domain::RecordingState recording_state() override {
        domain::RecordingState s;
        s.running = running_;
        return s;
    }
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::nullopt; }
    // Atomic so that the close callback can read it from whichever thread it runs on.
    std::atomic<int> stops{0};

private:
    std::atomic<bool> running_;
    bool stop_fails_;
};

using quorvane::testing::SavedClips;

// running and stop_fails set up the recorder; stops and clips_saved are the counts expected at the
// moment the window is let go, not at the end of the test.
struct CloseCase {
    const char* name;
    bool running;
    bool stop_fails;
    int stops;
    std::size_t clips_saved;
};

class MainWindowClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(MainWindowClose, LetsTheWindowGoOnlyAfterTheCaptureStopped) {
    const auto& c = GetParam();
    // The case name keeps the directories of the cases apart, and clearing first removes what an
    // aborted run left behind.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvane-close-" + std::string(c.name));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(dir);
    auto recorder = std::make_shared<FakeRecorder>(c.running, c.stop_fails);
    auto clips = std::make_shared<SavedClips>();
    presentation::AppState state;
    state.recorder = recorder;
    state.clip_store = clips;
    state.studio_settings = std::make_shared<infrastructure::SettingsStoreAdapter>(app);
    // The state is moved into a const object, so every port must be set before this line. The test
    // keeps its own shared pointers to recorder and clips to inspect them later.
    app->manage_state(std::make_shared<const presentation::AppState>(std::move(state)));

    std::promise<std::pair<int, std::size_t>> closed;
    // The callback must run exactly once: a second set_value on the same promise would throw.
    lib::before_main_window_close(app, [&] {
        // What the stop had done by the time the window may go.
        closed.set_value({recorder->stops.load(), clips->count()});
    });
    // Taking the future after the call is fine even if the callback has already run, as the
    // promise holds its value until then.
    auto future = closed.get_future();
    // An ASSERT, because get() on a future that never becomes ready would block the whole test
    // run.
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready) << "the window was never let go";
    const auto [stops, saved] = future.get();
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(saved, c.clips_saved);
    if (saved) {
        EXPECT_EQ(clips->saved.front().match_id, "EUW1_7212345678");
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowClose,
                         ::testing::Values(CloseCase{"idle", false, false, 0, 0},
                                           CloseCase{"recording", true, false, 1, 1},
                                           // A failed stop still lets the window close.
                                           CloseCase{"stop_fails", true, true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// As the real recorder does: the stop takes the capture at once (nothing
// runs any more), then finishes the video for a while before it answers.
class FinishingRecorder final : public domain::RecorderPort {
public:
    domain::Task<domain::Unit> start(std::string, domain::StudioSettings) override { co_return domain::Unit{}; }
    domain::Task<std::optional<domain::StoppedRecording>> stop() override {
        if (!running.exchange(false)) co_return std::optional<domain::StoppedRecording>{};
        taken = true;
        co_await base::blocking([] { std::this_thread::sleep_for(600ms); });
        domain::StoppedRecording stopped;
        stopped.match_id = "EUW1_7212345678";
        co_return std::optional<domain::StoppedRecording>(stopped);
    }
    domain::RecordingState recording_state() override {
        domain::RecordingState s;
        s.running = running;
        return s;
    }
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::nullopt; }
    std::atomic<bool> running{true};
    std::atomic<bool> taken{false};
};

struct EndingCase {
    const char* name;
    // Ends the program's application part; gives once the process may end.
    std::function<void(const std::shared_ptr<quorvane::testing::HeadlessApp>&,
                       const std::shared_ptr<const presentation::AppState>&, std::function<void()>)>
        end;
};

class StopUnderWay : public ::testing::TestWithParam<EndingCase> {};

TEST_P(StopUnderWay, TheEndingWaitsUntilItsClipIsSaved) {
    const auto& c = GetParam();
    const auto dir = std::filesystem::temp_directory_path() / ("quorvane-ending-" + std::string(c.name));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(dir);
    auto recorder = std::make_shared<FinishingRecorder>();
    auto clips = std::make_shared<SavedClips>();
    presentation::AppState built;
    built.recorder = recorder;
    built.clip_store = clips;
    auto state = std::make_shared<const presentation::AppState>(std::move(built));
    app->manage_state(state);

    // The watcher's stop at a match's end, taken but not finished.
    std::promise<void> watcher_done;
    base::spawn(
        [](std::shared_ptr<FinishingRecorder> r, std::shared_ptr<SavedClips> store,
           std::promise<void>* done) -> boost::asio::awaitable<void> {
            (void)co_await application::stop_keeping_match(nullptr, r, store);
            done->set_value();
        }(recorder, clips, &watcher_done),
        "test");
    for (int i = 0; i < 200 && !recorder->taken; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(recorder->taken);
    ASSERT_FALSE(recorder->capture_or_start());

    std::promise<std::size_t> ended;
    c.end(app, state, [&] { ended.set_value(clips->count()); });
    auto future = ended.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready) << "the program never ended";
    EXPECT_EQ(future.get(), 1u) << "the process would end before the clip is saved";
    EXPECT_FALSE(recorder->stop_under_way());
    watcher_done.get_future().wait();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StopUnderWay,
    ::testing::Values(EndingCase{"window_closed",
                                 [](const auto& app, const auto&, std::function<void()> done) {
                                     lib::before_main_window_close(app, std::move(done));
                                 }},
                      EndingCase{"at_exit",
                                 [](const auto&, const auto& state, std::function<void()> done) {
                                     lib::keep_captures_at_exit(state);
                                     done();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
