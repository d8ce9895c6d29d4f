// Command dispatch and setup, through a headless application.

#include "infrastructure/empty/empty_adapters.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "lib/dispatch.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "lib/setup.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// A replay port that counts its calls and answers the game id it was asked for.
class CountingReplays final : public domain::ReplayPort {
public:
    // Atomic because a port method can run on a runtime thread while the test reads the counters.
    std::atomic<int> calls{0};
    std::atomic<std::int64_t> last_id{0};

    domain::Task<domain::ReplayConfig> get_replay_config() override { co_return count(domain::ReplayConfig{"14.1.1", true}); }
    domain::Task<domain::ReplayMetadata> get_replay_metadata(std::int64_t id) override {
        last_id = id;
        co_return count(domain::ReplayMetadata{id, domain::ReplayState::Downloading, 42});
    }
    domain::Task<domain::Unit> download_replay(std::int64_t id) override {
        last_id = id;
        co_return count(domain::Unit{});
    }
    domain::Task<domain::Unit> watch_replay(std::int64_t) override { co_return count(domain::Unit{}); }
    // The co_return can never run, yet it is what makes this function a coroutine: the exception
    // then arises inside the task's body and not in a plain call. This method does not add to the
    // count.
    domain::Task<std::vector<domain::LocalReplay>> list_local_replays() override {
        throw std::runtime_error("disk on fire");
        co_return count(std::vector<domain::LocalReplay>{});
    }
    domain::Task<domain::Unit> delete_replay(std::int64_t) override { co_return count(domain::Unit{}); }

private:
    // Counts a call and wraps the value as a success. It runs with the task's body, so an
    // unchanged counter means that none of the methods using it was entered.
    template <class T>
    domain::Result<T> count(T v) {
        ++calls;
        return v;
    }
};

// Counts stops alone. stop() succeeds with an empty optional, which must reach the caller as null
// and not as an error.
class CountingRecorder final : public domain::RecorderPort {
public:
    std::atomic<int> stops{0};
    domain::Task<domain::Unit> start(std::string, domain::StudioSettings) override { co_return domain::Unit{}; }
    domain::Task<std::optional<domain::StoppedRecording>> stop() override {
        ++stops;
        co_return std::optional<domain::StoppedRecording>{};
    }
    domain::RecordingState recording_state() override { return {}; }
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::optional<std::uint64_t>{}; }
};

struct Answer {
    bool ok = false;
    std::string json;
};

// Dispatches commands against an application whose ports are empty adapters, apart from the two
// counting ones. Tests go through call(); to change a port they copy the managed AppState, edit
// the copy and manage that, as the managed one is const.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side out of each other's folder.
        // The removal below clears what an earlier run with the same id may have left, so checks
        // for absent files hold.
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvane-dispatch-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        app_ = std::make_shared<quorvane::testing::HeadlessApp>(dir_);
        // replay_perspectives, summoner_cache and studio_settings are not set here; a test whose
        // command needs one has to supply it first, as the settings read does.
        presentation::AppState state;
        namespace empty = infrastructure::empty;
        state.stats_api = empty::stats_api();
        state.lcu = empty::lcu();
        state.replays = replays_;
        state.encoder_detector = empty::encoder_detector();
        state.recorder = recorder_;
        state.clip_store = empty::clip_store();
        state.live_client = empty::live_client();
        state.clip_extractor = empty::clip_extractor();
        state.overlay = empty::overlay();
        app_->manage_state(std::make_shared<const presentation::AppState>(std::move(state)));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Dispatches and waits for the one answer; nullopt when not handled.
    std::optional<Answer> call(const std::string& name, std::string_view args_json = "{}") {
        // Shared between the callback and this function, because an answer can arrive after a
        // timeout has already ended call(); references to locals would then dangle.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto answers = std::make_shared<std::atomic<int>>(0);
        platform::Invocation inv;
        inv.name = name;
        inv.args = boost::json::parse(args_json);
        inv.app = app_;
        inv.respond = [promise, answers](bool ok, std::string json) {
            // fetch_add returns the count before this answer, so the first one alone fills the
            // promise. A second set_value would throw; a repeated answer is counted instead and
            // reported below.
            if (answers->fetch_add(1) == 0) promise->set_value(Answer{ok, std::move(json)});
        };
        auto fut = promise->get_future();
        if (!lib::dispatch_command(std::move(inv))) return std::nullopt;
        if (fut.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << name << " never answered";
            // A filled answer keeps a timeout apart from nullopt, which callers read as "not
            // handled".
            return Answer{false, "<no answer>"};
        }
        // A short pause, so that a second answer on its way can arrive before the count is
        // checked.
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(answers->load(), 1) << name << " answered more than once";
        return fut.get();
    }

    std::filesystem::path dir_;
    std::shared_ptr<quorvane::testing::HeadlessApp> app_;
    std::shared_ptr<CountingReplays> replays_ = std::make_shared<CountingReplays>();
    std::shared_ptr<CountingRecorder> recorder_ = std::make_shared<CountingRecorder>();
};

// Names match whole and by case: "studio_export_event_default" is refused although it begins with
// a real command, and "Get_seasons" is refused for its capital.
TEST_F(DispatchTest, UnknownNamesAreNotHandled) {
    EXPECT_FALSE(call("studio_export_event_default"));
    EXPECT_FALSE(call("Get_seasons"));
    EXPECT_FALSE(call(""));
    EXPECT_EQ(platform::command_not_found_text("nope"), "Command nope not found");
    EXPECT_TRUE(lib::is_command("get_match_detail"));
    EXPECT_TRUE(lib::is_command("studio_export_range"));
}

TEST_F(DispatchTest, ResultsAreSerialisedByTheRecordMappings) {
    auto a = call("get_replay_metadata", R"({"gameId": 7})");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->ok);
    // Compared as text, so the spelling and order of the keys are fixed too. The state comes out
    // in lower case, and 42 is the progress given by the counting port.
    EXPECT_EQ(a->json, R"({"gameId":7,"uiState":"downloading","downloadProgress":42})");

    auto n = call("download_replay", R"({"gameId": -3})");
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->ok);
    EXPECT_EQ(n->json, "null");
    EXPECT_EQ(replays_->last_id.load(), -3);

    auto s = call("studio_get_recording_state");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->json, R"({"running":false,"matchId":null,"startedAt":null,"durationS":0,"sizeBytes":0,"encoder":null})");
}

TEST_F(DispatchTest, MemoryReadsAnswerBeforeDispatchReturns) {
    // These answer on the dispatching thread (the interface's), without the
    // runtime; the others answer later from a task.
    auto with_settings = std::make_shared<presentation::AppState>(*app_->state<presentation::AppState>());
    with_settings->studio_settings = std::make_shared<infrastructure::SettingsStoreAdapter>(app_);
    app_->manage_state(with_settings);
    for (const char* name : {"studio_get_settings", "studio_get_recording_state"}) {
        // The answer is expected on this thread, but one from another thread must be detected
        // without a data race, hence the mutex. Shared ownership covers an answer that comes after
        // the loop has moved on.
        struct Seen {
            std::mutex lock;
            std::optional<Answer> answer;
            std::thread::id thread;
        };
        auto seen = std::make_shared<Seen>();
        platform::Invocation inv;
        inv.name = name;
        inv.args = boost::json::object();
        inv.app = app_;
        inv.respond = [seen](bool ok, std::string json) {
            std::lock_guard hold(seen->lock);
            seen->thread = std::this_thread::get_id();
            seen->answer = Answer{ok, std::move(json)};
        };
        ASSERT_TRUE(lib::dispatch_command(std::move(inv)));
        // Taken after dispatch has returned; holding it during the call would block the callback,
        // which locks the same mutex on this very thread.
        std::lock_guard hold(seen->lock);
        ASSERT_TRUE(seen->answer) << name << " did not answer at once";
        EXPECT_TRUE(seen->answer->ok) << name << ": " << seen->answer->json;
        // Tells an answer given in place from one that a quick runtime thread delivered just in
        // time.
        EXPECT_EQ(seen->thread, std::this_thread::get_id()) << name;
    }
    // The settings read is the stored settings' record (defaults here).
    auto settings = call("studio_get_settings");
    ASSERT_TRUE(settings);
    EXPECT_NE(settings->json.find("\"hotkeyBookmark\""), std::string::npos) << settings->json;
}

TEST_F(DispatchTest, ArgumentErrorsNameTheKeyAndCallNoPort) {
    struct Case {
        const char* command;
        const char* args;
        const char* expected_prefix;
    };
    // 9223372036854775808 is one above the largest signed 64-bit value. 1e3 is whole but written
    // as floating point, so an integer argument refuses it. With both gameId and tagLine absent,
    // the error names gameId. An array has no keys, so it reads as a missing key.
    const Case cases[] = {
        {"get_replay_metadata", R"({"gameId":"7"})", "invalid args `gameId` for command `get_replay_metadata`: invalid type: string \"7\""},
        {"get_replay_metadata", R"({})", "invalid args `gameId` for command `get_replay_metadata`: command get_replay_metadata missing required key gameId"},
        {"get_replay_metadata", R"({"gameId":null})", "invalid args `gameId` for command `get_replay_metadata`: invalid type: null"},
        {"get_replay_metadata", R"({"gameId":1.5})", "invalid args `gameId` for command `get_replay_metadata`: invalid type: floating point"},
        {"get_replay_metadata", R"({"gameId":1e3})", "invalid args `gameId` for command `get_replay_metadata`: invalid type: floating point"},
        {"get_replay_metadata", R"({"gameId":9223372036854775808})", "invalid args `gameId` for command `get_replay_metadata`: invalid value: integer `9223372036854775808`"},
        {"get_replay_metadata", R"([7])", "invalid args `gameId` for command `get_replay_metadata`: command get_replay_metadata missing required key gameId"},
        {"save_replay_perspective", R"({"gameId":1,"gameName":5,"tagLine":"EUW"})", "invalid args `gameName` for command `save_replay_perspective`"},
        {"save_replay_perspective", R"({"gameName":"a"})", "invalid args `gameId` for command `save_replay_perspective`"},
        {"studio_export_event", R"({"matchId":"m","eventIndex":-1,"destination":"/tmp/x"})", "invalid args `eventIndex` for command `studio_export_event`: invalid value: integer `-1`"},
        {"studio_export_range", R"({"matchId":"m","startS":"2","endS":3,"destination":"/tmp/x"})", "invalid args `startS` for command `studio_export_range`"},
        {"studio_set_favorite", R"({"matchId":"m","favorite":1})", "invalid args `favorite` for command `studio_set_favorite`"},
        {"save_cached_summoner", R"({"summoner":{"puuid":"p"}})", "invalid args `summoner` for command `save_cached_summoner`: missing field `gameName`"},
        {"studio_set_settings", R"({"settings":{"encoder":"NVENC"}})", "invalid args `settings` for command `studio_set_settings`: unknown variant `NVENC`"},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, c.args);
        ASSERT_TRUE(a) << c.command;
        EXPECT_FALSE(a->ok) << c.command << " " << c.args;
        // The error is a JSON string with escaped quotes, so it is parsed before the prefix test.
        // What follows the prefix is not compared.
        auto text = boost::json::parse(a->json).as_string();
        EXPECT_EQ(std::string(text.c_str()).rfind(c.expected_prefix, 0), 0u) << c.args << " gave " << a->json;
    }
    // get_replay_metadata would have raised this count, so zero shows that its body was not
    // entered.
    EXPECT_EQ(replays_->calls.load(), 0);
    // Nothing was saved by the refused settings and summoner.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.json"));
}

TEST_F(DispatchTest, IntegerAndNumberArgumentRanges) {
    // Accepted values reach the body: the answer is the body's, not an argument error.
    const char* accepted[][2] = {
        {"studio_export_event", R"({"matchId":"m","eventIndex":18446744073709551615,"destination":"/tmp/x"})"},
        {"studio_export_event", R"({"matchId":"m","eventIndex":0,"destination":"/tmp/x"})"},
        {"studio_export_range", R"({"matchId":"m","startS":2,"endS":3,"destination":"/tmp/x"})"},
        {"studio_export_range", R"({"matchId":"m","startS":2.5,"endS":3,"destination":"/tmp/x"})"},
        {"studio_export_range", R"({"matchId":"m","startS":1e1,"endS":3,"destination":"/tmp/x"})"},
        {"get_replay_metadata", R"({"gameId":-9223372036854775808})"},
    };
    // 18446744073709551615 is the largest unsigned 64-bit value and -9223372036854775808 the
    // smallest signed one, so both limits are let through. The range bounds take 2, 2.5 and 1e1
    // alike, unlike the integer gameId, which refuses 1e3.
    for (const auto& c : accepted) {
        auto a = call(c[0], c[1]);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->json.find("invalid args"), std::string::npos) << c[1] << " gave " << a->json;
    }
}

TEST_F(DispatchTest, AbsentAndNullOptionalArgumentsAreAlike) {
    auto absent = call("studio_stop_recording", "{}");
    auto null = call("studio_stop_recording", R"({"gameId":null})");
    ASSERT_TRUE(absent && null);
    EXPECT_TRUE(absent->ok);
    EXPECT_EQ(absent->json, "null");
    EXPECT_EQ(null->json, absent->json);
    // Both calls reached the recorder: null was taken as not given and did not stop the command
    // early.
    EXPECT_EQ(recorder_->stops.load(), 2);

    // An optional argument of the wrong type still fails.
    auto bad = call("studio_stop_recording", R"({"gameId":"x"})");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->ok);

    // get_recent_targets with {} reads limit as not given: the port is asked.
    auto targets = call("get_recent_targets", "{}");
    ASSERT_TRUE(targets);
    // The text comes from the empty statistics port, which shows that the missing limit did not
    // become an argument error.
    EXPECT_EQ(targets->json, R"("API request failed: statistics client not available")");
}

TEST_F(DispatchTest, AThrowingBodyStillAnswersWithItsText) {
    log::Capture capture;
    auto a = call("list_local_replays");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    // The exception's text is the whole answer, without a prefix such as the one the replay error
    // gets in ErrorConversions.
    EXPECT_EQ(a->json, R"("disk on fire")");
    bool warned = false;
    for (const auto& l : capture.lines()) warned |= l.rfind("WARN", 0) == 0 && l.find("disk on fire") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(DispatchTest, ErrorConversions) {
    // Display conversion for replay commands: the port's error with its prefix.
    auto state = app_->state<presentation::AppState>();
    auto copy = std::make_shared<presentation::AppState>(*state);
    copy->replays = infrastructure::empty::replays();
    app_->manage_state(copy);
    auto a = call("get_replay_config");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->json, "\"infrastructure failure: client LoL non d\u00e9tect\u00e9\"");
    // Mapped conversion for statistics commands: the text alone.
    auto s = call("get_seasons");
    ASSERT_TRUE(s);
    // No "infrastructure failure: " in front, in contrast to the replay command above.
    EXPECT_EQ(s->json, R"("API request failed: statistics client not available")");
}

// --- setup ----------------------------------------------------------------------------------

class SetupTest : public ::testing::Test {
protected:
    // The folder is created here, since settings files have to be in place before setup reads
    // them. No AppState is managed: lib::setup has to do that, and the test checks the result.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvane-setup-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write_settings(const std::string& text) { std::ofstream(dir_ / "settings.json") << text; }

    std::filesystem::path dir_;
};

TEST_F(SetupTest, HotkeyFromTheStoredSettings) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no settings.json
        std::vector<std::string> registered;
    };
    // A missing file and settings with an unknown encoder both lead to the default hotkey, so bad
    // settings do not stop the start. An empty hotkey is a choice of its own and registers
    // nothing. " Alt+F9 " is trimmed to "Alt+F9".
    const Case cases[] = {
        {"no file", nullptr, {"CmdOrCtrl+Shift+B"}},
        {"empty hotkey", R"({"studio_settings":{"encoder":"auto","resolution":"p1080","bitrate":"medium","fps":"fps60","outputDir":"","hotkeyBookmark":"","storageCapGb":50}})", {}},
        {"custom hotkey", R"({"studio_settings":{"encoder":"auto","resolution":"p1080","bitrate":"medium","fps":"fps60","outputDir":"","hotkeyBookmark":" Alt+F9 ","storageCapGb":50}})", {"Alt+F9"}},
        {"invalid settings", R"({"studio_settings":{"encoder":"NVENC"}})", {"CmdOrCtrl+Shift+B"}},
    };
    for (const auto& c : cases) {
        // c refers into the array, so the pointer difference is the row's index: folders 0 to 3,
        // and no row sees the settings of another.
        auto sub = dir_ / std::to_string(&c - cases);
        std::filesystem::create_directories(sub);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before setup reads it.
        if (c.file) std::ofstream(sub / "settings.json") << c.file;
        auto app = std::make_shared<quorvane::testing::HeadlessApp>(sub);
        lib::setup(app);
        auto state = app->state<presentation::AppState>();
        ASSERT_TRUE(state) << c.name;
        EXPECT_TRUE(state->stats_api && state->lcu && state->replays && state->replay_perspectives &&
                    state->summoner_cache && state->studio_settings && state->encoder_detector && state->recorder &&
                    state->clip_store && state->live_client && state->clip_extractor && state->overlay)
            << c.name;
        EXPECT_EQ(app->registered_shortcuts(), c.registered) << c.name;
        if (!c.file) {
            EXPECT_FALSE(std::filesystem::exists(sub / "settings.json")) << "setup must not write the file";
        }
    }
}

} // namespace
