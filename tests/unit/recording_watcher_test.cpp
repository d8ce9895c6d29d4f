// The recording watcher's cycles over scripted ports: edges of the game
// phase, live polling, the corrected game-time base, failed polls and
// starts, and the loop's timing.

#include "application/use_cases/match_recording.hpp"
#include "application/use_cases/run_match_recording_watcher.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"
#include "studio_test_support.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>

using namespace quorvane;
using namespace std::chrono_literals;
using domain::GameflowSession;
using domain::LiveEvent;
using domain::Result;
using application::WatcherOptions;
using application::WatcherPorts;
using application::WatcherState;

namespace {

// Wraps a finished answer as a task. The callers evaluate next() as the argument, so a script
// advances when the port method is called, not when its task is awaited; the result is held by
// value in the coroutine.
template <class T>
domain::Task<T> ready(Result<T> r) {
    co_return r;
}

// Pops the next scripted answer; the last one repeats.
template <class T>
struct Script {
    // Must never be empty, since next() reads front() without a check. That is why the fakes seed
    // each script with one answer.
    std::deque<Result<T>> answers;
    int calls = 0;
    Result<T> next() {
        ++calls;
        // Copied before the pop, which destroys the front element.
        Result<T> r = answers.front();
        if (answers.size() > 1) answers.pop_front();
        return r;
    }
};

class FakeLcu final : public domain::LcuPort {
public:
    domain::Task<std::optional<domain::CurrentSummonerInfo>> current_summoner() override {
        return ready(summoner.next());
    }
    domain::Task<std::optional<GameflowSession>> gameflow_session() override { return ready(sessions.next()); }
    // The default answer is a success that holds nothing. The watcher has to tell three outcomes
    // apart: a failure, an empty optional (the client answered, but there is no session or
    // summoner) and a value.
    Script<std::optional<domain::CurrentSummonerInfo>> summoner{{std::optional<domain::CurrentSummonerInfo>{}}};
    Script<std::optional<GameflowSession>> sessions{{std::optional<GameflowSession>{}}};
};

class FakeLive final : public domain::LiveClientPort {
public:
    domain::Task<std::optional<std::vector<LiveEvent>>> events_since(std::int64_t last_id) override {
        // Keeps the id each request passed, which shows how far the watcher believes it has read
        // the event list.
        asked_after.push_back(last_id);
        return ready(events.next());
    }
    domain::Task<std::optional<double>> game_time() override { return ready(clock.next()); }
    domain::Task<std::optional<std::string>> active_player_name() override { return ready(name.next()); }
    std::vector<std::int64_t> asked_after;
    Script<std::optional<std::vector<LiveEvent>>> events{{std::optional<std::vector<LiveEvent>>{}}};
    Script<std::optional<double>> clock{{std::optional<double>{}}};
    Script<std::optional<std::string>> name{{std::optional<std::string>{}}};
    // Sum over the three live endpoints, for tests which check that a cycle polled none of them.
    int calls() const { return events.calls + clock.calls + name.calls; }
};

// A recorder that starts nothing: start answers as scripted, stop gives the
// running capture (whoever started it), claimed as it is taken; `finishing`
// runs after the take, where the real stop waits for ffmpeg and the indexed
// copy.
class FakeRecorder final : public domain::RecorderPort {
public:
    domain::Task<domain::Unit> start(std::string match_id, domain::StudioSettings) override {
        started.push_back(match_id);
        auto r = start_result;
        if (r) running = match_id;
        co_return r;
    }
    domain::Task<std::optional<domain::StoppedRecording>> stop() override { return stop_claiming(OnTake{}); }
    domain::Task<std::optional<domain::StoppedRecording>> stop_claiming(OnTake on_take) override {
        ++stops;
        if (!running) co_return std::optional<domain::StoppedRecording>{};
        domain::StoppedRecording s;
        s.match_id = *running;
        s.duration_s = duration_s;
        s.started_at = 1'700'000'000'000;
        s.ended_at = s.started_at + static_cast<std::int64_t>(duration_s) * 1000;
        running.reset();
        if (on_take) on_take(s.match_id);
        if (auto finish = std::exchange(finishing, nullptr)) co_await finish();
        co_return std::optional(s);
    }
    domain::RecordingState recording_state() override { return {}; }
    VideoStart video_start(const std::string& match_id) override {
        return running && *running == match_id ? video : VideoStart{};
    }
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::optional<std::uint64_t>{}; }
    // Into the folder `folder_of` gives (when set), as the real recorder does
    // beside the running capture's video.
    domain::Task<bool> write_live_timeline(std::string match_id, domain::LiveTimeline timeline) override {
        if (!running || *running != match_id) co_return false;
        kept.push_back(timeline);
        if (folder_of) {
            const auto folder = folder_of(match_id);
            std::filesystem::create_directories(folder);
            auto written = infrastructure::clip_store::write_live_timeline_file(
                folder / infrastructure::clip_store::kLiveTimelineFileName, timeline);
            if (!written) co_return domain::infra(written.error());
        }
        co_return true;
    }

    Result<domain::Unit> start_result = domain::Unit{};
    // What the recorder says of the video's first frame.
    VideoStart video;
    std::vector<domain::LiveTimeline> kept;
    std::function<std::filesystem::path(const std::string&)> folder_of;
    std::optional<std::string> running;
    std::uint64_t duration_s = 600;
    std::vector<std::string> started;
    int stops = 0;
    std::function<boost::asio::awaitable<void>()> finishing;
};

// Fills the detector port with default capabilities and a trial that fails; the recorder here is a
// fake, so no encoder is needed.
class NoDetector final : public domain::EncoderDetectorPort {
public:
    domain::Task<domain::EncoderCapabilities> detect() override { co_return domain::EncoderCapabilities{}; }
    boost::asio::awaitable<bool> trial_encode(domain::Encoder) override { co_return false; }
};

class FakeOverlay final : public domain::OverlayPort {
public:
    // false is the toast for a started recording, true the one for a stopped recording.
    void notify_recording(bool stopped) override { toasts.push_back(stopped); }
    std::vector<bool> toasts;
};

// Leaving out the game id gives a session without one, which makes the watcher build an AUTO- id.
std::optional<GameflowSession> phase(std::string p, std::optional<std::int64_t> game_id = std::nullopt) {
    return GameflowSession{std::move(p), game_id};
}

LiveEvent event(std::int64_t id, std::string name, double time, std::optional<std::string> killer = std::nullopt) {
    LiveEvent e;
    e.event_id = id;
    e.event_name = std::move(name);
    e.event_time = time;
    e.killer_name = std::move(killer);
    return e;
}

domain::CurrentSummonerInfo summoner(std::string game_name, std::string tag) {
    return domain::CurrentSummonerInfo{"puuid-1", std::move(game_name), std::move(tag), 30, 1};
}

class Watcher : public ::testing::Test {
protected:
    Watcher() {
        ports.lcu = lcu;
        ports.settings = library.settings;
        ports.encoder_detector = std::make_shared<NoDetector>();
        ports.recorder = recorder;
        ports.clip_store = library.store;
        ports.live_client = live;
        ports.overlay = overlay;
        options.steady_now = [this] { return now; };
    }
    // One cycle, `advance` after the previous one on the watcher's clock.
    void cycle(std::chrono::milliseconds advance = 2000ms) {
        now += advance;
        base::run_sync(application::watcher_cycle(ports, state, options));
    }
    std::vector<std::string> watcher_lines() const {
        std::vector<std::string> out;
        for (const auto& l : logs.lines())
            if (l.find("run_match_recording_watcher") != std::string::npos) out.push_back(l);
        return out;
    }
    domain::ClipMetadata saved(const std::string& id) const {
        auto clip = library.store->get_clip(id);
        if (!clip || !*clip) throw std::runtime_error("no clip.json for " + id);
        return **clip;
    }
    // Game 42 recorded for two cycles: the clock reads 10 s at the start, a
    // kill by Nova comes at 40 s and an ace at 50 s; the match ends next.
    void two_cycles_of_game_42() {
        lcu->sessions.answers = {phase("InProgress", 42), phase("InProgress", 42), phase("EndOfGame", 42)};
        lcu->summoner.answers = {summoner("Nova", "EUW")};
        live->clock.answers = {std::optional(10.0)};
        live->events.answers = {std::optional(std::vector<LiveEvent>{event(1, "ChampionKill", 40.0, "Nova")}),
                                std::optional(std::vector<LiveEvent>{event(2, "Ace", 50.0)})};
        cycle();
        cycle();
    }
    // That match's clip, with its game id and both events where they belong.
    static void expect_game_42_kept(const domain::ClipMetadata& clip) {
        EXPECT_EQ(clip.game_id, 42);
        ASSERT_EQ(clip.events.size(), 2u) << "every event collected";
        EXPECT_EQ(clip.events[0].tag, "kill");
        EXPECT_DOUBLE_EQ(clip.events[0].video_offset_s, 30.0);
        EXPECT_EQ(clip.events[1].tag, "ace");
    }

    quorvane::testing::TempClipLibrary library;
    std::shared_ptr<FakeLcu> lcu = std::make_shared<FakeLcu>();
    std::shared_ptr<FakeLive> live = std::make_shared<FakeLive>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    WatcherPorts ports;
    WatcherOptions options;
    WatcherState state;
    std::chrono::steady_clock::time_point now{};
    log::Capture logs;
};

// The logging target that stands between the level and the message in a captured line.
constexpr const char* kWatcher = "quorvane_lib::application::use_cases::run_match_recording_watcher: ";

} // namespace

// The program starts while a match runs: the first cycle starts its
// recording; the game clock answers only on the third cycle, 4 s after the
// start, so the base is 64.5 - 4 = 60.5 and events land at their moment of
// the video.
TEST_F(Watcher, AMatchInProgressAtStartUpIsRecordedToItsEnd) {
    lcu->sessions.answers = {phase("InProgress", 42), phase("InProgress", 42), phase("InProgress", 42),
                             phase("EndOfGame", 42)};
    lcu->summoner.answers = {summoner("Nova", "EUW")};
    live->clock.answers = {std::optional<double>{}, std::optional<double>{}, std::optional(64.5)};
    live->events.answers = {std::optional(std::vector<LiveEvent>{event(3, "ChampionKill", 130.5, "Nova"),
                                                                event(1, "DragonKill", 70.5),
                                                                event(7, "BaronKill", 900.0)}),
                            std::optional(std::vector<LiveEvent>{})};

    cycle();
    EXPECT_EQ(recorder->started, std::vector<std::string>{"EUW1_42"});
    EXPECT_EQ(overlay->toasts, std::vector<bool>{false});
    cycle();
    cycle();
    cycle();

    // The name is learned once, from the League client, without its tag.
    EXPECT_EQ(lcu->summoner.calls, 1);
    EXPECT_EQ(live->name.calls, 0);
    EXPECT_EQ(live->clock.calls, 3);
    // Ids 3, 1, 7 are all kept; the next request asks for events after 7.
    EXPECT_EQ(live->asked_after, (std::vector<std::int64_t>{-1, 7, 7}));
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_EQ(overlay->toasts, (std::vector<bool>{false, true}));
    EXPECT_FALSE(state.match());

    const auto clip = saved("EUW1_42");
    EXPECT_EQ(clip.game_id, 42);
    ASSERT_EQ(clip.events.size(), 2u); // the baron at 839.5 s lies beyond the 600 s video
    EXPECT_EQ(clip.events[0].tag, "dragon");
    EXPECT_DOUBLE_EQ(clip.events[0].video_offset_s, 10.0);
    EXPECT_EQ(clip.events[1].tag, "kill");
    EXPECT_DOUBLE_EQ(clip.events[1].video_offset_s, 70.0);

    const std::string t = " target=\"studio.watcher\"";
    EXPECT_EQ(watcher_lines(), (std::vector<std::string>{
                                   std::string("INFO ") + kWatcher + "match started → EUW1_42" + t,
                                   std::string("INFO ") + kWatcher + "local player (LCU) = Nova" + t,
                                   std::string("INFO ") + kWatcher + "game_time_base = 60.5s" + t,
                                   std::string("INFO ") + kWatcher + "match ended, stopping" + t,
                               }));
}

// A capture that has run longer than the game clock shows (the clock read
// late, or a clock that started late) gives a negative base, written as
// such; the timeline's clamp puts earlier events at 0.
TEST_F(Watcher, TheBaseMayBeNegative) {
    lcu->sessions.answers = {phase("InProgress", 5)};
    live->clock.answers = {std::optional<double>{}, std::optional(1.25)};
    cycle();
    cycle(3000ms);
    ASSERT_TRUE(state.match());
    EXPECT_DOUBLE_EQ(*state.match()->game_time_base, 1.25 - 3.0);
    EXPECT_EQ(watcher_lines().back(), std::string("INFO ") + kWatcher + "game_time_base = -1.8s target=\"studio.watcher\"");
}

// The video begins at its first frame, which a loaded machine grabs well
// after the start returned: the base counts from that frame once the
// recorder knows it, waits for it while it is pending, and falls back to the
// start's return when it does not come within the wait.
TEST_F(Watcher, TheBaseCountsFromTheVideosFirstFrame) {
    using State = domain::RecorderPort::VideoStart::State;
    const auto frame_ago = [](double seconds) {
        const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        return domain::RecorderPort::VideoStart{State::Known, now_ms - static_cast<std::int64_t>(seconds * 1000)};
    };
    const domain::RecorderPort::VideoStart pending{State::Pending, 0};
    struct Case {
        const char* what;
        std::vector<std::pair<std::chrono::milliseconds, domain::RecorderPort::VideoStart>> cycles;
        double base;  // the clock reads 64.5 whenever it is read
    };
    const Case cases[] = {
        {"known at the first read", {{2000ms, frame_ago(1.5)}}, 64.5 - 1.5},
        {"pending, then known", {{2000ms, pending}, {2000ms, frame_ago(1.5)}}, 64.5 - 1.5},
        {"still pending once the wait is over", {{2000ms, pending}, {16000ms, pending}}, 64.5 - 16.0},
        {"a recorder that cannot tell", {{2000ms, {}}}, 64.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state = WatcherState{};
        recorder->running.reset();
        lcu->sessions.answers = {phase("InProgress", 42)};
        live->clock.answers = {std::optional(64.5)};
        for (std::size_t i = 0; i < c.cycles.size(); ++i) {
            recorder->video = c.cycles[i].second;
            cycle(c.cycles[i].first);
            ASSERT_TRUE(state.match());
            // Only the last cycle of a case learns the base.
            EXPECT_EQ(state.match()->game_time_base.has_value(), i + 1 == c.cycles.size()) << "cycle " << i;
        }
        EXPECT_NEAR(state.match()->game_time_base.value_or(-1e9), c.base, 0.25);
    }
}

TEST_F(Watcher, AFailedPollChangesNothingWhileAnAbsentSessionEndsTheMatch) {
    // One answer per cycle: start, a failed poll, still in progress, no session. Failure and
    // absence must not be treated alike: the first says nothing about the game, the second means
    // it is over.
    lcu->sessions.answers = {phase("InProgress", 9), domain::infra("LCU request: connection refused"),
                             phase("InProgress", 9), std::optional<GameflowSession>{}};
    cycle();
    // Taken after the first cycle, which has polled the live client already, so the comparison
    // covers the failed cycle alone.
    const int live_calls = live->calls();
    cycle();
    EXPECT_EQ(live->calls(), live_calls) << "a failed poll ends the cycle at once";
    EXPECT_TRUE(state.was_in_progress);
    EXPECT_EQ(recorder->stops, 0);
    EXPECT_EQ(logs.lines().back(), std::string("DEBUG ") + kWatcher +
                                       "gameflow poll: infrastructure failure: LCU request: connection refused "
                                       "target=\"studio.watcher\"");
    // was_in_progress stayed true through the failure, so this is no rising edge and starts no
    // second recording.
    cycle();
    EXPECT_EQ(recorder->started.size(), 1u) << "the failed poll was no falling edge";
    cycle();
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_EQ(saved("EUW1_9").game_id, 9);
    EXPECT_FALSE(state.was_in_progress);
}

// The interface's test capture holds the recorder: the watcher's start fails,
// is not retried and polls nothing live; the falling edge still stops and
// saves that capture (gameId null) and shows the end toast, without a
// timeline.
TEST_F(Watcher, AFailedStartIsNotRetriedAndItsEndStopsTheOtherCapture) {
    // Set before the first cycle, as a capture the watcher did not start. The refused start leaves
    // this id in the fake, so the stop at the end returns it and the clip is saved under it.
    recorder->running = "MANUAL-1700000000123";
    recorder->start_result = domain::infra("recording already in progress");
    lcu->sessions.answers = {phase("InProgress", 42), phase("InProgress", 42), phase("InProgress", 42),
                             phase("EndOfGame", 42)};
    for (int i = 0; i < 4; ++i) cycle();

    // The rising edge is used up even though the start failed; the two further cycles in progress
    // do not try again.
    EXPECT_EQ(recorder->started.size(), 1u);
    EXPECT_EQ(live->calls(), 0);
    EXPECT_EQ(lcu->summoner.calls, 0);
    EXPECT_EQ(recorder->stops, 1);
    // No start toast, as nothing was started, but an end toast, because the stop returned a
    // recording.
    EXPECT_EQ(overlay->toasts, std::vector<bool>{true});
    const auto clip = saved("MANUAL-1700000000123");
    EXPECT_EQ(clip.game_id, std::nullopt);
    EXPECT_TRUE(clip.events.empty());
    const auto lines = watcher_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string("WARN ") + kWatcher +
                            "start failed: infrastructure failure: recording already in progress target=\"studio.watcher\"");
    // Searches the lines of all modules, not just the watcher's, since a timeline step could log
    // from elsewhere.
    for (const auto& l : logs.lines()) EXPECT_EQ(l.find("finalized"), std::string::npos) << l;
}

// A stop that finds nothing running: no toast, no timeline.
TEST_F(Watcher, AStopWithoutClipShowsNoToast) {
    lcu->sessions.answers = {phase("InProgress", 1), phase("None")};
    cycle();
    recorder->running.reset(); // a command stopped it meanwhile
    cycle();
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_EQ(overlay->toasts, std::vector<bool>{false});
    EXPECT_FALSE(state.match());
}

TEST_F(Watcher, OnlyTheExactPhaseIsInProgress) {
    // Case, a space on either side and neighbouring phases all count as not in progress. The
    // fixture can be shared by the whole loop because no phase here may start anything.
    for (const char* p : {"inprogress", "INPROGRESS", "InProgress ", " InProgress", "ChampSelect", "Reconnect"}) {
        lcu->sessions.answers = {phase(p, 3)};
        cycle();
        EXPECT_TRUE(recorder->started.empty()) << p;
        EXPECT_FALSE(state.was_in_progress) << p;
    }
}

TEST_F(Watcher, ASessionWithoutGameIdRecordsUnderAutoAndTheUnixTime) {
    lcu->sessions.answers = {phase("InProgress")};
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    cycle();
    ASSERT_EQ(recorder->started.size(), 1u);
    const std::string& id = recorder->started[0];
    ASSERT_EQ(id.rfind("AUTO-", 0), 0u) << id;
    const long long secs = std::stoll(id.substr(5));
    EXPECT_GE(secs, before);
    EXPECT_LE(secs, before + 5);
    EXPECT_EQ(state.match()->game_id, std::nullopt);
}

// Where the local player's name comes from.
TEST_F(Watcher, TheLocalPlayerComesFromTheClientElseFromTheGame) {
    struct Case {
        const char* what;
        Result<std::optional<domain::CurrentSummonerInfo>> from_client;
        std::optional<std::string> from_game;
        std::optional<std::string> expected;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"client name, tag dropped", std::optional(summoner("Nova", "EUW")), "Other", "Nova", "local player (LCU) = Nova"},
        {"empty client name", std::optional(summoner("", "EUW")), "  Nova#EUW ", "  Nova#EUW ",
         "local player (LiveClient) =   Nova#EUW "},
        {"no summoner", std::optional<domain::CurrentSummonerInfo>{}, "Bob", "Bob", "local player (LiveClient) = Bob"},
        {"client failing", domain::infra("LCU request: refused"), "Bob", "Bob", "local player (LiveClient) = Bob"},
        {"nobody", std::optional<domain::CurrentSummonerInfo>{}, std::nullopt, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        state = {};
        recorder->running.reset();
        lcu->sessions.answers = {phase("InProgress", 1)};
        lcu->summoner.answers = {c.from_client};
        live->name.answers = {c.from_game};
        cycle();
        ASSERT_TRUE(state.match()) << c.what;
        EXPECT_EQ(state.match()->local_player, c.expected) << c.what;
        const auto lines = watcher_lines();
        if (c.line) {
            EXPECT_NE(lines.back().find(c.line), std::string::npos) << c.what << ": " << lines.back();
        }
        // Once learned, never asked again during the match.
        const int client_calls = lcu->summoner.calls;
        const int game_calls = live->name.calls;
        cycle();
        if (c.expected) {
            EXPECT_EQ(lcu->summoner.calls, client_calls) << c.what;
            EXPECT_EQ(live->name.calls, game_calls) << c.what;
        } else {
            EXPECT_EQ(live->name.calls, game_calls + 1) << c.what;
        }
    }
}

TEST_F(Watcher, AFailedEventPollKeepsTheLastIdAndIsLoggedAtDebug) {
    lcu->sessions.answers = {phase("InProgress", 2)};
    live->events.answers = {std::optional(std::vector<LiveEvent>{event(4, "Ace", 100)}),
                            domain::infra("eventdata json: bad"), std::optional<std::vector<LiveEvent>>{}};
    cycle();
    cycle();
    cycle();
    EXPECT_EQ(live->asked_after, (std::vector<std::int64_t>{-1, 4, 4}));
    EXPECT_EQ(state.match()->events.size(), 1u);
    bool logged = false;
    for (const auto& l : watcher_lines())
        logged |= l == std::string("DEBUG ") + kWatcher +
                           "live event poll: infrastructure failure: eventdata json: bad target=\"studio.watcher\"";
    EXPECT_TRUE(logged);
}

// The same game seen again after a falling edge (a client reconnect): the
// rest of the match becomes a clip of its own, EUW1_42-2, with the same game
// id, the start toast, and a timeline of the events from its own start on;
// the first clip stays as it was. A third entry makes EUW1_42-3.
TEST_F(Watcher, AReconnectRecordsTheRestOfTheMatchAsAPartOfItsOwn) {
    lcu->sessions.answers = {phase("InProgress", 42), phase("Reconnect", 42), phase("InProgress", 42),
                             phase("InProgress", 42), phase("Reconnect", 42), phase("InProgress", 42),
                             phase("EndOfGame", 42)};
    const std::vector<LiveEvent> before = {event(1, "Ace", 30)};
    std::vector<LiveEvent> all = before;
    all.push_back(event(2, "DragonKill", 250)); // after the reconnect
    all.push_back(event(3, "BaronKill", 320));
    live->events.answers = {std::optional(before), std::optional(all), std::optional(std::vector<LiveEvent>{})};
    live->clock.answers = {std::optional(0.0), std::optional(200.0)};
    cycle();
    cycle();
    const auto first = saved("EUW1_42");
    ASSERT_EQ(first.events.size(), 1u);

    cycle();
    // The game's clock reads 200 s as the part begins: its base.
    ASSERT_TRUE(state.match());
    EXPECT_DOUBLE_EQ(*state.match()->game_time_base, 200.0);
    cycle(2000ms);
    cycle();
    EXPECT_EQ(recorder->started, (std::vector<std::string>{"EUW1_42", "EUW1_42-2"}));
    const auto second = saved("EUW1_42-2");
    EXPECT_EQ(second.game_id, 42);
    EXPECT_EQ(second.match_id, "EUW1_42-2");
    ASSERT_EQ(second.events.size(), 2u) << "the ace before the part is not in its video";
    EXPECT_EQ(second.events[0].tag, "dragon");
    EXPECT_DOUBLE_EQ(second.events[0].video_offset_s, 50.0);
    EXPECT_EQ(second.events[1].tag, "baron");
    EXPECT_DOUBLE_EQ(second.events[1].video_offset_s, 120.0);
    EXPECT_EQ(saved("EUW1_42"), first);

    cycle();
    cycle();
    EXPECT_EQ(recorder->started, (std::vector<std::string>{"EUW1_42", "EUW1_42-2", "EUW1_42-3"}));
    EXPECT_EQ(saved("EUW1_42-3").game_id, 42);
    EXPECT_EQ(overlay->toasts, (std::vector<bool>{false, true, false, true, false, true}));
    for (const auto& l : watcher_lines()) EXPECT_EQ(l.find("start failed"), std::string::npos) << l;
}

// Started again during a match: the folder of the game's first clip holds
// the video of the capture cut short (with or without its description), so
// the rest goes to the next part. An empty folder (a start that failed
// before ffmpeg wrote anything) is no clip and is used.
TEST_F(Watcher, AFolderThatHoldsAnythingIsAnotherClipsFolder) {
    library.write(library.dir.path() / "EUW1_7" / "full.mp4", "video");
    library.write(library.dir.path() / "EUW1_7-2" / "bookmarks.json", R"({"bookmarks":[]})");
    std::filesystem::create_directories(library.dir.path() / "EUW1_8");
    lcu->sessions.answers = {phase("InProgress", 7), phase("None"), phase("InProgress", 8), phase("None")};
    for (int i = 0; i < 4; ++i) cycle();
    EXPECT_EQ(recorder->started, (std::vector<std::string>{"EUW1_7-3", "EUW1_8"}));
    EXPECT_EQ(library.read(library.dir.path() / "EUW1_7" / "full.mp4"), "video");
    EXPECT_FALSE(std::filesystem::exists(library.clip_json("EUW1_7")));
    EXPECT_EQ(saved("EUW1_7-3").game_id, 7);
    EXPECT_EQ(saved("EUW1_8").game_id, 8);
}

// A part's events wait for the game's clock: until it answers, nothing tells
// the events of the part from those before it.
TEST_F(Watcher, APartAsksForEventsOnlyOnceItsBaseIsKnown) {
    library.write(library.dir.path() / "EUW1_5" / "full.mp4", "video");
    lcu->sessions.answers = {phase("InProgress", 5), phase("InProgress", 5), phase("None")};
    live->clock.answers = {std::optional<double>{}, std::optional(100.0)};
    live->events.answers = {std::optional(std::vector<LiveEvent>{event(1, "Ace", 50), event(2, "Ace", 103)})};
    cycle();
    EXPECT_TRUE(live->asked_after.empty());
    cycle(3000ms);
    EXPECT_EQ(live->asked_after, std::vector<std::int64_t>{-1});
    cycle();
    const auto clip = saved("EUW1_5-2");
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_DOUBLE_EQ(clip.events[0].video_offset_s, 6.0); // base 100 - 3 s of video
}

// The program ends mid-match (window closed, SIGTERM, restart): the exit stop
// keeps the capture as the match's end would, with its game id and the
// events collected so far; the watcher's own end then finds nothing left.
TEST_F(Watcher, AnExitStopKeepsTheWatchedMatchsGameIdAndEvents) {
    two_cycles_of_game_42();
    auto kept = base::run_sync(application::stop_keeping_match(state.watched, recorder, library.store,
                                                                application::UnwatchedGameId::FromClipId));
    ASSERT_TRUE(kept && *kept);
    const auto clip = saved("EUW1_42");
    expect_game_42_kept(clip);
    EXPECT_FALSE(state.match());

    cycle();
    EXPECT_EQ(recorder->stops, 2);
    EXPECT_EQ(saved("EUW1_42"), clip);
    EXPECT_EQ(overlay->toasts, std::vector<bool>{false}) << "the watcher's stop found no capture";
}

// The match ends while an ending of the program (SIGTERM, the window closed,
// a restart) is still stopping its capture: the watcher's own stop, between
// the ending's take and its clip.json, finds no capture, and the ending keeps
// the game id and every event collected.
TEST_F(Watcher, AMatchThatEndsWhileAnEndingsStopFinishesKeepsItsTimeline) {
    two_cycles_of_game_42();
    bool ended_meanwhile = false;
    recorder->finishing = [this, &ended_meanwhile]() -> boost::asio::awaitable<void> {
        now += 2000ms;
        co_await application::watcher_cycle(ports, state, options);
        ended_meanwhile = !state.was_in_progress;
    };
    auto kept = base::run_sync(application::stop_keeping_match(state.watched, recorder, library.store,
                                                                application::UnwatchedGameId::FromClipId));
    ASSERT_TRUE(kept && *kept);
    ASSERT_TRUE(ended_meanwhile) << "the watcher's end ran inside the ending's stop";
    EXPECT_EQ(recorder->stops, 2);
    expect_game_42_kept(saved("EUW1_42"));
    EXPECT_FALSE(state.match());
    EXPECT_EQ(overlay->toasts, std::vector<bool>{false}) << "the watcher's stop found no capture";
}

// The studio page stopped the match's capture (without its timeline, as its
// stop does): nobody can claim the watched match any more, and the match's
// end drops it, so that it never passes for a later game's.
TEST_F(Watcher, AMatchWhoseCaptureWasStoppedWithoutItIsDroppedAtItsEnd) {
    lcu->sessions.answers = {phase("InProgress", 42), phase("EndOfGame", 42), phase("InProgress", 43)};
    live->events.answers = {std::optional(std::vector<LiveEvent>{event(1, "Ace", 5.0)}),
                            std::optional(std::vector<LiveEvent>{})};
    cycle();
    auto studio = base::run_sync(application::stop_match_recording(std::nullopt, recorder, library.store));
    ASSERT_TRUE(studio && *studio);
    ASSERT_TRUE(state.match()) << "not the studio stop's to claim";
    cycle();
    EXPECT_FALSE(state.match());
    EXPECT_TRUE(saved("EUW1_42").events.empty());
    cycle();
    ASSERT_TRUE(state.match());
    EXPECT_EQ(state.match()->clip_id, "EUW1_43");
    EXPECT_EQ(state.match()->game_id, 43);
}

// Every poll that learns something has the recorder keep the whole of what
// is known beside the video; a poll that learns nothing writes nothing. The
// match's end removes the kept copy once the clip.json holds the timeline.
TEST_F(Watcher, WhatThePollsLearnIsKeptBesideTheVideoUntilTheClipHoldsIt) {
    recorder->folder_of = [this](const std::string& id) { return library.store->clip_dir(id); };
    lcu->sessions.answers = {phase("InProgress", 42), phase("InProgress", 42), phase("InProgress", 42),
                             phase("InProgress", 42), phase("EndOfGame", 42)};
    lcu->summoner.answers = {summoner("Nova", "EUW")};
    live->clock.answers = {std::optional<double>{}, std::optional(64.5)};
    live->events.answers = {std::optional<std::vector<LiveEvent>>{},
                            std::optional(std::vector<LiveEvent>{event(3, "ChampionKill", 70.5, "Nova")}),
                            std::optional(std::vector<LiveEvent>{}),
                            std::optional(std::vector<LiveEvent>{event(7, "DragonKill", 80.5)})};
    const auto on_disk = [this] {
        auto read = library.store->read_live_timeline_in({}, "EUW1_42");
        if (!read) throw std::runtime_error(read.error().display());
        return *read;
    };

    cycle();
    ASSERT_EQ(recorder->kept.size(), 1u) << "the local player";
    EXPECT_EQ(recorder->kept[0].local_player, "Nova");
    EXPECT_FALSE(recorder->kept[0].game_time_base);
    EXPECT_EQ(on_disk(), recorder->kept[0]);
    cycle();
    ASSERT_EQ(recorder->kept.size(), 2u) << "the base and a kill";
    EXPECT_EQ(recorder->kept[1].game_time_base, 62.5);
    ASSERT_EQ(recorder->kept[1].events.size(), 1u);
    EXPECT_EQ(recorder->kept[1].events[0].event_id, 3);
    cycle();
    EXPECT_EQ(recorder->kept.size(), 2u) << "nothing new";
    cycle();
    ASSERT_EQ(recorder->kept.size(), 3u);
    ASSERT_EQ(recorder->kept[2].events.size(), 2u);
    EXPECT_EQ(on_disk(), recorder->kept[2]);

    cycle();
    EXPECT_EQ(saved("EUW1_42").events.size(), 2u);
    EXPECT_EQ(on_disk(), std::nullopt) << "removed once clip.json holds the timeline";
}

// A stop of another capture than the watched one (the match's capture was
// stopped and a test capture started meanwhile) leaves the watched match be.
TEST_F(Watcher, AStopClaimsOnlyTheMatchOfTheCaptureItStopped) {
    lcu->sessions.answers = {phase("InProgress", 42)};
    live->events.answers = {std::optional(std::vector<LiveEvent>{event(1, "Ace", 5.0)})};
    cycle();
    recorder->running = "MANUAL-5";
    auto kept = base::run_sync(application::stop_keeping_match(state.watched, recorder, library.store,
                                                                application::UnwatchedGameId::FromClipId));
    ASSERT_TRUE(kept && *kept);
    const auto manual = saved("MANUAL-5");
    EXPECT_EQ(manual.game_id, std::nullopt);
    EXPECT_TRUE(manual.events.empty());
    ASSERT_TRUE(state.match());
    EXPECT_EQ(state.match()->clip_id, "EUW1_42");
}

namespace {

// Game flow that takes `busy` per call and records when each call began and
// how many ran at once.
class TimedLcu final : public domain::LcuPort {
public:
    explicit TimedLcu(std::chrono::milliseconds busy) : busy_(busy) {}
    domain::Task<std::optional<domain::CurrentSummonerInfo>> current_summoner() override {
        co_return std::optional<domain::CurrentSummonerInfo>{};
    }
    domain::Task<std::optional<GameflowSession>> gameflow_session() override {
        {
            // The loop runs on the runtime's executor while the test reads these fields from its
            // own thread. The lock ends before the co_await: a coroutine may resume on another
            // thread, and a mutex has to be released by the thread that took it.
            std::lock_guard lock(mutex);
            begins.push_back(std::chrono::steady_clock::now());
            // Counts this call before taking the maximum; a second call entering during the wait
            // would raise it to 2.
            max_inside = std::max(max_inside, ++inside);
        }
        // Waits on the coroutine's own executor without blocking its thread, so an overlapping
        // cycle would have the chance to run.
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, busy_);
        co_await timer.async_wait(boost::asio::use_awaitable);
        {
            std::lock_guard lock(mutex);
            --inside;
        }
        co_return std::optional<GameflowSession>{};
    }
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> begins;
    int inside = 0, max_inside = 0;

private:
    std::chrono::milliseconds busy_;
};

} // namespace

// The loop sleeps one period before every cycle, the first included, and a
// slow cycle pushes the next one back instead of overlapping it.
TEST(WatcherLoop, SleepsBeforeEveryCycleAndNeverOverlaps) {
    // A call takes 150 ms and the loop sleeps 100 ms before the next, so two beginnings lie at
    // least 250 ms apart.
    auto lcu = std::make_shared<TimedLcu>(150ms);
    WatcherPorts ports;
    // The other ports stay unset: every poll reports no session, so no match begins that would
    // need them.
    ports.lcu = lcu;
    WatcherOptions options;
    options.period = 100ms;
    boost::asio::cancellation_signal stop;
    // Read before the spawn, so the first sleep falls entirely within the measured span.
    const auto start = std::chrono::steady_clock::now();
    boost::asio::co_spawn(base::executor(), application::run_match_recording_watcher(ports, options),
                          boost::asio::bind_cancellation_slot(stop.slot(), [](std::exception_ptr) {}));
    // At best the cycles begin at 100, 350, 600, 850 and 1100 ms, which gives the upper limit of
    // 5; the lower limit of 3 leaves room for a loaded machine.
    std::this_thread::sleep_for(1200ms);
    // The signal has no locking of its own, so emit is posted to the executor that runs the loop
    // instead of being called from this thread.
    boost::asio::post(base::executor(), [&] { stop.emit(boost::asio::cancellation_type::terminal); });
    // The posted handler refers to the local signal, so the test stays here while the emit runs
    // and a call still in its 150 ms wait comes to an end.
    std::this_thread::sleep_for(300ms);

    std::lock_guard lock(lcu->mutex);
    ASSERT_GE(lcu->begins.size(), 3u);
    EXPECT_GE(lcu->begins[0] - start, 100ms);
    for (std::size_t i = 1; i < lcu->begins.size(); ++i)
        EXPECT_GE(lcu->begins[i] - lcu->begins[i - 1], 250ms) << "cycle " << i;
    EXPECT_LE(lcu->begins.size(), 5u);
    EXPECT_EQ(lcu->max_inside, 1);
}
