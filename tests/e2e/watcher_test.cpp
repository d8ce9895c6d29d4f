// One whole match recorded by the real program without being asked: a fake
// League client (found through its lockfile) whose game flow goes None →
// InProgress (game 42) → EndOfGame, a fake game API that answers only once
// the game is on screen, Debian's ffmpeg capturing the test display, a
// bookmark during the match, the overlay toast in the real overlay window,
// and the clip's event timeline placed at the right seconds of the video.
// Then the client reconnects into the same game, and the program is killed
// and started again during a match: each time the rest of the match is a
// clip of its own, and the first clip stays whole.

#include "e2e_support.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/media_probe.hpp"
#include "fixtures/lockfile_env.hpp"
#include "fixtures/media_probe.hpp"

#include <atomic>
#include <mutex>
#include <set>
#include <sstream>

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;
using quorvane::testing::RecordedRequest;

namespace {

bool is_ok(const json::value& reply) { return reply.as_object().contains("ok"); }

std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The scripted events of the game: game time, tag and label of the clip
// event each becomes for the local player "Nova" (none: not in the timeline).
struct Scripted {
    const char* json;
    double time;
    const char* tag;
    const char* label;
};
const Scripted kEvents[] = {
    {R"({"EventID":0,"EventName":"GameStart","EventTime":0.05})", 0.05, nullptr, nullptr},
    {R"({"EventID":1,"EventName":"ChampionKill","EventTime":1.0,"KillerName":"Nova","VictimName":"Foe","Assisters":[]})",
     1.0, "kill", "Élimination"},
    {R"({"EventID":2,"EventName":"ChampionKill","EventTime":2.0,"KillerName":"Foe","VictimName":"nova","Assisters":["X"]})",
     2.0, "death", "Mort"},
    {R"({"EventID":3,"EventName":"DragonKill","EventTime":3.0,"KillerName":"Foe","DragonType":"Fire","Stolen":"False"})",
     3.0, "dragon", "Dragon Infernal"},
    {R"({"EventID":4,"EventName":"BaronKill","EventTime":4.0,"KillerName":"Ally","Stolen":true})", 4.0, "baron",
     "Baron Nashor (volé)"},
    {R"({"EventID":5,"EventName":"Multikill","EventTime":4.5,"KillerName":"Nova","KillStreak":2})", 4.5, "double_kill",
     "Double kill"},
    {R"({"EventID":6,"EventName":"ChampionKill","EventTime":5.0,"KillerName":"Ally","VictimName":"Foe"})", 5.0, nullptr,
     nullptr},
};

class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        home_ = std::make_unique<TempHome>();
        const fs::path appdata = home_->root / "appdata";
        quorvane::testing::write_file_atomically(appdata / "Riot Games" / "League of Legends" / "lockfile",
                                                 quorvane::testing::lockfile_text(client_.port(), client_.password(), 4242));
        client_.on("GET", "/lol-gameflow/v1/session", [this](const RecordedRequest&) {
            ++gameflow_polls_;
            std::lock_guard lock(mutex_);
            return FakeResponse::json(phase_);
        });
        client_.on("GET", "/lol-summoner/v1/current-summoner",
                   FakeResponse::json(R"({"puuid":"p-1","gameName":"Nova","tagLine":"EUW","summonerLevel":30})"));

        // The game's API answers only once the game is on screen; its clock
        // starts there.
        game_.on("GET", "/liveclientdata/gamestats", [this](const RecordedRequest&) {
            const auto ready = ready_ms_.load();
            if (!ready) return FakeResponse::with_status(404);
            return FakeResponse::json("{\"gameTime\":" + std::to_string((wall_ms() - ready) / 1000.0) + "}");
        });
        game_.on("GET", "/liveclientdata/eventdata", [this](const RecordedRequest&) {
            if (!ready_ms_.load()) return FakeResponse::with_status(404);
            std::string body = "{\"Events\":[";
            for (std::size_t i = 0; i < std::size(kEvents); ++i) body += (i ? "," : "") + std::string(kEvents[i].json);
            std::lock_guard lock(mutex_);
            for (const auto& later : later_events_) body += "," + later;
            return FakeResponse::json(body + "]}");
        });
        game_.on("GET", "/liveclientdata/activeplayername", FakeResponse::json(R"("Nova#EUW")"));

        env_ = {{"LOCALAPPDATA", appdata.string()},
                {"QUORVANE_TEST_LIVE_CLIENT_URL", game_.base_url()},
                {"QUORVANE_TEST_WATCHER_PERIOD_MS", "500"}};
        start_program("");
    }
    // The program (again), its log named after the test and `suffix`.
    void start_program(const std::string& suffix) {
        session_.reset();
        session_ = std::make_unique<Session>(
            *home_, "watcher-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix,
            env_, program_);
    }
    void TearDown() override {
        if (session_ && !ended_) session_->screenshot();
    }
    void set_phase(const std::string& json_text) {
        std::lock_guard lock(mutex_);
        phase_ = json_text;
    }
    json::value toasts() { return session_->eval_in("overlay", "return window.__e2e_toasts;"); }
    // Whether the running capture's video has run `seconds` (from its first
    // frame), waiting for it.
    bool video_ran(double seconds) const {
        return wait_until([&] {
            auto state = session_->invoke("studio_get_recording_state");
            return is_ok(state) && state.at("ok").at("running").as_bool() &&
                   state.at("ok").at("durationS").to_number<double>() >= seconds;
        }, 60s);
    }
    // Whether clip `id`'s description holds its timeline: the "finalized"
    // line is logged as the timeline is built, just before it is written.
    bool timeline_written(const std::string& id) const {
        return wait_until([&] {
            try {
                const auto clip = json::parse(read_file(clip_dir(id) / "clip.json"));
                return !clip.at("events").as_array().empty();
            } catch (const std::exception&) {
                return false;
            }
        }, 30s);
    }
    // A match under way when the program ends (`end` ends it), with a
    // bookmark and outputDir changed mid-match: the clip in the folder the
    // capture started in keeps the game id and the events collected so far.
    void end_during_a_match(const std::function<void(Session&)>& end, const std::string& exit_line);
    fs::path clip_dir(const std::string& id = "EUW1_42") const { return home_->home / ".quorvane" / "clips" / id; }
    // The game clock now, in seconds (0 before the game is on screen).
    double game_clock() const {
        const auto ready = ready_ms_.load();
        return ready ? (wall_ms() - ready) / 1000.0 : 0.0;
    }
    // A turret falls now: an event the game answers from then on.
    double turret_now() {
        const double at = game_clock();
        std::lock_guard lock(mutex_);
        later_events_.push_back("{\"EventID\":" + std::to_string(100 + later_events_.size()) +
                                ",\"EventName\":\"TurretKilled\",\"EventTime\":" + std::to_string(at) + "}");
        return at;
    }
    // A clip of game 42 that a user can play: listed with its description,
    // its video decoding from end to end; its probed length.
    double playable_clip(const json::value& listed, const std::string& id) {
        bool found = false;
        for (const auto& c : listed.at("ok").as_array()) found |= c.at("matchId").as_string() == id;
        EXPECT_TRUE(found) << id << " not listed: " << json::serialize(listed);
        const auto clip = json::parse(read_file(clip_dir(id) / "clip.json"));
        EXPECT_EQ(clip.at("matchId").as_string(), id);
        EXPECT_EQ(clip.at("gameId").as_int64(), 42) << id;
        const fs::path video = clip_dir(id) / "full.mp4";
        EXPECT_EQ(quorvane::testing::decode_errors(video), "") << id;
        const double length = quorvane::testing::probed_duration(video);
        EXPECT_GT(length, 1.0) << id;
        return length;
    }

    FakePeer client_;
    FakePeer game_;
    std::mutex mutex_;
    std::string phase_ = R"({"phase":"None","gameData":null})";
    std::atomic<std::int64_t> ready_ms_{0};
    // The game-flow requests answered so far: one a cycle of the watcher.
    std::atomic<int> gameflow_polls_{0};
    // The program that runs (a copy of its own, for a test that changes what
    // lies beside it).
    std::string program_ = kProgram;
    std::vector<std::string> later_events_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Session> session_;
    bool ended_ = false; // the program has ended: no window to show
};

} // namespace

TEST_F(Watcher, AWholeMatchBecomesAClipWithItsTimelineAndAReconnectRecordsTheRest) {
    auto& s = *session_;
    s.wait_for_page("overlay");
    const std::string recorder =
        "const prev = window.__QUORVANE_EVENT__;"
        "window.__e2e_toasts = [];"
        "window.__QUORVANE_EVENT__ = (n, p) => { if (n === 'studio://recording-toast') window.__e2e_toasts.push(p);"
        "  if (prev) prev(n, p); };"
        "return JSON.parse(await window.webkit.messageHandlers.quorvane.postMessage("
        "  {cmd: 'plugin:event|listen', args: {event: 'studio://recording-toast', handler: 4545}}));";
    auto listening = s.eval_in("overlay", recorder);
    ASSERT_TRUE(is_ok(listening)) << json::serialize(listening);
    // Idle cycles poll the client and start nothing.
    ASSERT_TRUE(client_.wait_for_requests(2, 30s));
    EXPECT_FALSE(fs::exists(clip_dir()));

    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    // The start toast, sent from the watcher's worker thread, in the real
    // overlay window at the top centre of the 1920-pixel screen.
    ASSERT_TRUE(wait_until([&] { return toasts().as_array().size() >= 1; }, 60s)) << s.log();
    EXPECT_EQ(json::parse(toasts().as_array()[0].as_string()), json::parse(R"({"state":"started"})"));
    const auto info = s.window_info("overlay");
    EXPECT_TRUE(info.at("visible").as_bool());
    EXPECT_EQ(info.at("x").to_number<int>(), 700);
    EXPECT_EQ(info.at("y").to_number<int>(), 24);

    // Loading screen: 3 s of video before the game's API answers.
    ASSERT_TRUE(video_ran(3)) << s.log();
    ready_ms_ = wall_ms();
    ASSERT_TRUE(s.wait_for_log("game_time_base = ", 20s)) << s.log();
    std::this_thread::sleep_for(1500ms);
    auto bookmark = s.invoke("studio_write_bookmark");
    ASSERT_TRUE(is_ok(bookmark)) << json::serialize(bookmark);
    const double bookmark_at = bookmark.at("ok").to_number<double>();
    std::this_thread::sleep_for(4s);
    set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":42}})");

    ASSERT_TRUE(s.wait_for_log("finalized ", 60s)) << s.log();
    ASSERT_TRUE(timeline_written("EUW1_42"));
    ASSERT_TRUE(wait_until([&] { return toasts().as_array().size() >= 2; }, 10s));
    EXPECT_EQ(json::parse(toasts().as_array()[1].as_string()), json::parse(R"({"state":"stopped"})"));
    EXPECT_NE(s.log().find("local player (LCU) = Nova"), std::string::npos);

    ASSERT_TRUE(fs::exists(clip_dir() / "full.mp4"));
    const auto video_size = fs::file_size(clip_dir() / "full.mp4");
    EXPECT_GT(video_size, 0u);
    const std::string clip_text = read_file(clip_dir() / "clip.json");
    const auto clip = json::parse(clip_text);
    EXPECT_EQ(clip.at("gameId").as_int64(), 42);
    EXPECT_EQ(clip.at("matchId").as_string(), "EUW1_42");

    // Where each event belongs in the video: its game time plus the seconds
    // the video ran before the game's clock started.
    const double lead = (ready_ms_.load() - clip.at("startedAt").as_int64()) / 1000.0;
    ASSERT_GT(lead, 2.0) << "the loading screen is part of the video";
    std::multiset<std::string> expected_tags{"bookmark"};
    for (const auto& e : kEvents)
        if (e.tag) expected_tags.insert(e.tag);
    std::multiset<std::string> tags;
    double previous = 0;
    for (const auto& ev : clip.at("events").as_array()) {
        const std::string tag(ev.at("tag").as_string());
        const double offset = ev.at("videoOffsetS").to_number<double>();
        tags.insert(tag);
        EXPECT_GE(offset, previous) << "sorted by offset";
        previous = offset;
        EXPECT_EQ(ev.at("kind").as_string(), tag);
        if (tag == "bookmark") {
            EXPECT_EQ(offset, bookmark_at);
            EXPECT_EQ(ev.at("label").as_string(), "Marqueur");
            continue;
        }
        for (const auto& e : kEvents) {
            if (!e.tag || tag != e.tag) continue;
            EXPECT_NEAR(offset, e.time + lead, 1.0) << tag;
            EXPECT_EQ(ev.at("label").as_string(), e.label);
        }
    }
    EXPECT_EQ(tags, expected_tags) << clip_text;

    // The client reconnects into the same game: the rest of the match is a
    // clip of its own, with the toast of any start and a timeline of what
    // happened after its start; the first clip keeps its video and
    // description.
    set_phase(R"({"phase":"Reconnect","gameData":{"gameId":42}})");
    std::this_thread::sleep_for(1500ms);
    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log("match started → EUW1_42-2", 30s)) << s.log();
    ASSERT_TRUE(wait_until([&] { return toasts().as_array().size() >= 3; }, 10s));
    EXPECT_EQ(json::parse(toasts().as_array()[2].as_string()), json::parse(R"({"state":"started"})"));
    std::this_thread::sleep_for(2s);
    const double turret_at = turret_now();
    std::this_thread::sleep_for(3s);
    set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":42}})");
    const std::int64_t second_ended = wall_ms();
    ASSERT_TRUE(wait_until([&] { return count_of(s.log(), "finalized ") >= 2; }, 60s)) << s.log();
    ASSERT_TRUE(timeline_written("EUW1_42-2"));
    ASSERT_TRUE(wait_until([&] { return toasts().as_array().size() >= 4; }, 10s));

    EXPECT_EQ(read_file(clip_dir() / "clip.json"), clip_text);
    EXPECT_EQ(fs::file_size(clip_dir() / "full.mp4"), video_size);
    const auto second = json::parse(read_file(clip_dir("EUW1_42-2") / "clip.json"));
    const auto& events = second.at("events").as_array();
    ASSERT_EQ(events.size(), 1u) << "only what happened after the part began: " << json::serialize(second);
    EXPECT_EQ(events[0].at("tag").as_string(), "turret");
    const double part_clock = (second.at("startedAt").as_int64() - ready_ms_.load()) / 1000.0;
    EXPECT_NEAR(events[0].at("videoOffsetS").to_number<double>(), turret_at - part_clock, 1.0);

    const auto listed = s.invoke("studio_list_clips");
    ASSERT_TRUE(is_ok(listed)) << json::serialize(listed);
    const double first_length = playable_clip(listed, "EUW1_42");
    const double second_length = playable_clip(listed, "EUW1_42-2");
    // The second part covers its time in game from its first frame to the
    // end, and the poll period it took the watcher to see that end.
    const double second_ran = (second_ended - second.at("startedAt").as_int64()) / 1000.0;
    EXPECT_GT(second_length, second_ran - 1.0);
    EXPECT_LT(second_length, second_ran + 3.0);
    EXPECT_NEAR(first_length + second_length,
                clip.at("durationS").to_number<double>() + second.at("durationS").to_number<double>(), 3.0);

    // The page's own start still refuses an id whose video exists.
    EXPECT_EQ(s.invoke("studio_start_recording", {{"matchId", "EUW1_42"}}),
              json::parse(R"({"error":"infrastructure failure: clip already exists"})"));
}

// The program is killed during a match and started again while the game
// still runs: the capture cut short is a clip at the next start, and the rest
// of the match is a second clip of the same game.
TEST_F(Watcher, AProgramStartedAgainDuringAMatchRecordsTheRest) {
    session_->wait_for_page("overlay");
    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    ready_ms_ = wall_ms();
    ASSERT_TRUE(session_->wait_for_log("match started → EUW1_42", 30s)) << session_->log();
    ASSERT_TRUE(wait_until([&] {
        std::error_code ec;
        return fs::file_size(clip_dir() / "full.mp4", ec) > 0 && !ec;
    }, 20s));
    std::this_thread::sleep_for(3s);
    // Past the last scripted event's game time, and a poll after it: the
    // program dies with all of them collected.
    ASSERT_TRUE(session_->wait_for_log("game_time_base = ", 20s)) << session_->log();
    ASSERT_TRUE(wait_until([&] { return game_clock() > 6.0; }, 20s));
    std::this_thread::sleep_for(1s);
    const pid_t program = session_->program_pid();
    ASSERT_GT(program, 0);
    pid_t ffmpeg = 0;
    ASSERT_TRUE(wait_until([&] { return (ffmpeg = ffmpeg_of(program)) > 0; }, 10s));
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    // The capture's ffmpeg finishes its file by itself; the test's driver,
    // ended with the program's session, would cut it short.
    ASSERT_TRUE(wait_until([&] { return ended(ffmpeg); }, 20s));

    start_program("-again");
    auto& s = *session_;
    ASSERT_TRUE(s.wait_for_log("match started → EUW1_42-2", 30s)) << s.log();
    std::this_thread::sleep_for(4s);
    set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log(" events for EUW1_42-2 ", 60s)) << s.log();

    const auto listed = s.invoke("studio_list_clips");
    ASSERT_TRUE(is_ok(listed)) << json::serialize(listed);
    ASSERT_EQ(listed.at("ok").as_array().size(), 2u) << json::serialize(listed);
    const double first_length = playable_clip(listed, "EUW1_42");
    const double second_length = playable_clip(listed, "EUW1_42-2");
    const auto first = json::parse(read_file(clip_dir() / "clip.json"));
    const auto second = json::parse(read_file(clip_dir("EUW1_42-2") / "clip.json"));
    // Together the two videos cover the match but for the time the program
    // took to start again.
    const double covered = (first.at("endedAt").as_int64() - first.at("startedAt").as_int64() +
                            second.at("endedAt").as_int64() - second.at("startedAt").as_int64()) /
                           1000.0;
    EXPECT_NEAR(first_length + second_length, covered, 4.0);
    EXPECT_LE(first.at("endedAt").as_int64(), second.at("startedAt").as_int64()) << "one after the other";
    // The first clip's timeline is what the watcher had collected before the
    // program died, placed as at a match's normal end.
    std::multiset<std::string> expected_tags;
    for (const auto& e : kEvents)
        if (e.tag) expected_tags.insert(e.tag);
    std::multiset<std::string> tags;
    for (const auto& ev : first.at("events").as_array()) tags.insert(std::string(ev.at("tag").as_string()));
    EXPECT_EQ(tags, expected_tags) << json::serialize(first);
    // One base for all: the double kill came half a second of game time after
    // the baron (both after the video's first frame).
    std::map<std::string, double> offset_of;
    for (const auto& ev : first.at("events").as_array())
        offset_of[std::string(ev.at("tag").as_string())] = ev.at("videoOffsetS").to_number<double>();
    EXPECT_NEAR(offset_of["double_kill"] - offset_of["baron"], 0.5, 0.01) << json::serialize(first);
    EXPECT_FALSE(fs::exists(clip_dir() / "live-events.json"));
}

void Watcher::end_during_a_match(const std::function<void(Session&)>& end, const std::string& exit_line) {
    auto& s = *session_;
    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log("starting ffmpeg sidecar", 60s)) << s.log();
    ready_ms_ = wall_ms();
    ASSERT_TRUE(s.wait_for_log("game_time_base = ", 20s)) << s.log();
    // Past the last scripted event's game time (5 s), so that all of them
    // lie within the video.
    std::this_thread::sleep_for(4s);
    auto bookmark = s.invoke("studio_write_bookmark");
    ASSERT_TRUE(is_ok(bookmark)) << json::serialize(bookmark);

    const fs::path moved = home_->root / "moved-clips";
    auto settings = s.invoke("studio_get_settings");
    ASSERT_TRUE(is_ok(settings)) << json::serialize(settings);
    json::object changed = settings.at("ok").as_object();
    changed["outputDir"] = moved.string();
    ASSERT_TRUE(is_ok(s.invoke("studio_set_settings", {{"settings", changed}})));
    std::this_thread::sleep_for(2s);

    end(s);
    ended_ = true;
    ASSERT_TRUE(s.wait_for_exit(60s)) << s.log();
    EXPECT_NE(s.log().find(exit_line), std::string::npos) << s.log();

    for (const char* f : {"full.mp4", "bookmarks.json", "clip.json"}) EXPECT_TRUE(fs::exists(clip_dir() / f)) << f;
    EXPECT_FALSE(fs::exists(moved / "EUW1_42"));
    EXPECT_GT(quorvane::testing::probed_duration(clip_dir() / "full.mp4"), 2.0);
    const std::string clip_text = read_file(clip_dir() / "clip.json");
    const auto clip = json::parse(clip_text);
    EXPECT_EQ(clip.at("gameId").as_int64(), 42);
    std::multiset<std::string> expected_tags{"bookmark"};
    for (const auto& e : kEvents)
        if (e.tag) expected_tags.insert(e.tag);
    std::multiset<std::string> tags;
    for (const auto& ev : clip.at("events").as_array()) tags.insert(std::string(ev.at("tag").as_string()));
    EXPECT_EQ(tags, expected_tags) << clip_text;
}

TEST_F(Watcher, TerminatingTheProgramDuringAMatchKeepsItsGameIdAndTimeline) {
    end_during_a_match([](Session& s) { ASSERT_EQ(::kill(s.program_pid(), SIGTERM), 0); },
                       "recording EUW1_42 stopped at exit");
}

TEST_F(Watcher, ClosingTheWindowDuringAMatchKeepsItsGameIdAndTimeline) {
    end_during_a_match(
        [](Session& s) {
            s.execute("setTimeout(() => window.webkit.messageHandlers.quorvane.postMessage("
                      "{cmd: 'plugin:window|close', args: {}}), 50); return null;");
        },
        "recording EUW1_42 saved before closing");
}

// On a loaded machine ffmpeg grabs its first frame seconds after it was
// started. A marker still lands on the moment it names: the screen turns red
// when a turret falls, and the clip's turret marker is within half a second
// of the first red frame of its video.
TEST_F(Watcher, AMarkerLandsOnItsMomentInTheVideo) {
    XServer x("watcher-marker", {"/usr/bin/Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    // The program ends before its screen does.
    struct EndsFirst {
        std::unique_ptr<Session>& session;
        ~EndsFirst() { session.reset(); }
    } ends_first{session_};
    ASSERT_EQ(x.run("xsetroot -solid black"), 0);
    const fs::path settings = home_->data / "gg.quorvane.app" / "settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"studio_settings":{"encoder":"x264","resolution":"p720","bitrate":"low",)"
                               R"("fps":"fps30","outputDir":"","hotkeyBookmark":"","storageCapGb":50,"gameMonitor":0}})";
    env_["DISPLAY"] = x.display();
    start_program("-own-screen");
    auto& s = *session_;

    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    ready_ms_ = wall_ms();
    ASSERT_TRUE(s.wait_for_log("game_time_base = ", 60s)) << s.log();
    ASSERT_TRUE(video_ran(3)) << s.log();
    // The turret falls as the screen turns red (the event's time is taken
    // once the screen has changed: at most that late).
    ASSERT_EQ(x.run("xsetroot -solid red"), 0);
    const double turret_at = turret_now();
    ASSERT_TRUE(video_ran(6)) << s.log();
    set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log("finalized ", 60s)) << s.log();
    ASSERT_TRUE(timeline_written("EUW1_42"));

    const auto clip = json::parse(read_file(clip_dir() / "clip.json"));
    std::optional<double> marker;
    for (const auto& ev : clip.at("events").as_array())
        if (ev.at("tag") == json::value("turret")) marker = ev.at("videoOffsetS").to_number<double>();
    ASSERT_TRUE(marker) << json::serialize(clip) << " (turret at " << turret_at << ")";

    // The first frame in which the red root shows: each frame shrunk to 16x9
    // pixels, red where the root shows around the program's windows.
    const fs::path video = clip_dir() / "full.mp4";
    const std::string pixels = quorvane::testing::command_output(
        "ffmpeg -nostdin -v error -i '" + video.string() +
        "' -vf scale=16:9:flags=area -f rawvideo -pix_fmt rgb24 -");
    const std::string times = quorvane::testing::command_output(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of default=noprint_wrappers=1:nokey=1 '" +
        video.string() + "'");
    std::vector<double> pts;
    std::istringstream lines(times);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) pts.push_back(std::stod(line));
    constexpr std::size_t kFrameBytes = 16 * 9 * 3;
    ASSERT_EQ(pixels.size(), pts.size() * kFrameBytes);
    const auto red_pixels = [&](std::size_t frame) {
        int n = 0;
        for (std::size_t p = frame * kFrameBytes; p < (frame + 1) * kFrameBytes; p += 3) {
            const auto r = static_cast<unsigned char>(pixels[p]), g = static_cast<unsigned char>(pixels[p + 1]),
                       b = static_cast<unsigned char>(pixels[p + 2]);
            n += r > 150 && g < 90 && b < 90;
        }
        return n;
    };
    const int red_at_end = red_pixels(pts.size() - 1);
    ASSERT_GT(red_at_end, 0) << "no root shows in the video";
    EXPECT_EQ(red_pixels(0), 0);
    std::optional<double> turned_red;
    for (std::size_t f = 0; f < pts.size() && !turned_red; ++f)
        if (red_pixels(f) * 2 >= red_at_end) turned_red = pts[f];
    ASSERT_TRUE(turned_red);
    EXPECT_NEAR(*marker, *turned_red, 0.5) << "the marker is not where the video shows its moment";
    // And the clip is as long as its video.
    EXPECT_NEAR(clip.at("durationS").to_number<double>(), quorvane::testing::probed_duration(video), 1.0);
}

namespace {

// The program run from a copy of its own, beside an ffmpeg that holds the
// indexed copy of a stopped capture until the test lets it go: a stop stays
// between its take of the capture and its clip.json as long as the test
// needs. Every other run of ffmpeg is Debian's, unchanged.
class WatcherWithHeldIndex : public Watcher {
protected:
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        const fs::path bin = bin_.path();
        program_ = (bin / "quorvane").string();
        fs::copy_file(kProgram, program_);
        const fs::path ffmpeg = bin / "ffmpeg";
        // The wait has a bound of its own (30 s), under the copy's deadline.
        std::ofstream(ffmpeg) << "#!/bin/sh\ncase \"$*\" in *full.indexing.mp4*)\n  : > '" << began_.string()
                              << "'\n  n=0\n  while [ ! -e '" << go_.string()
                              << "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done;;\nesac\n"
                                 "exec /usr/bin/ffmpeg \"$@\"\n";
        fs::permissions(ffmpeg, fs::perms::owner_all);
        fs::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
        Watcher::SetUp();
    }
    // Whether a stop has reached the indexed copy (and so taken the capture,
    // and seen its ffmpeg end).
    bool index_began() const { return fs::exists(began_); }
    void let_index_go() { std::ofstream{go_}; }

    quorvane::testing::TempDir bin_{"quorvane-e2e-bin-"};
    const fs::path began_ = bin_.path() / "index-began";
    const fs::path go_ = bin_.path() / "index-go";
};

} // namespace

// A system shutdown during a game: the League client leaves InProgress as
// the program gets SIGTERM. The phase changes once the program's stop has
// taken the capture and while it is still making the indexed copy, so the
// watcher's end of the match runs in the middle of that stop: the clip.json
// that the stop writes still has the game id and every event collected.
TEST_F(WatcherWithHeldIndex, AMatchThatEndsWhileTheProgramIsTerminatedKeepsItsTimeline) {
    auto& s = *session_;
    set_phase(R"({"phase":"InProgress","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log("starting ffmpeg sidecar", 60s)) << s.log();
    ready_ms_ = wall_ms();
    // Every scripted event collected and kept beside the video.
    const fs::path kept = clip_dir() / "live-events.json";
    ASSERT_TRUE(wait_until([&] {
        std::error_code ec;
        if (!fs::exists(kept, ec)) return false;
        boost::system::error_code bad;
        const auto timeline = json::parse(read_file(kept), bad);
        return !bad && timeline.is_object() && timeline.as_object().contains("events") &&
               timeline.at("events").as_array().size() == std::size(kEvents);
    }, 60s)) << s.log();
    // Past the last event's game time, so that all of them lie within the video.
    ASSERT_TRUE(wait_until([&] { return game_clock() > 6.0; }, 20s));

    ASSERT_EQ(::kill(s.program_pid(), SIGTERM), 0);
    ended_ = true;
    ASSERT_TRUE(wait_until([&] { return index_began(); }, 60s)) << s.log();
    set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":42}})");
    ASSERT_TRUE(s.wait_for_log("match ended, stopping", 60s)) << s.log();
    // A poll after that line: the cycle of the match's end is over.
    const int polls = gameflow_polls_.load();
    ASSERT_TRUE(wait_until([&] { return gameflow_polls_.load() > polls; }, 60s)) << s.log();
    EXPECT_FALSE(fs::exists(clip_dir() / "clip.json")) << "the stop was still making the indexed copy";
    let_index_go();

    ASSERT_TRUE(s.wait_for_exit(60s)) << s.log();
    EXPECT_NE(s.log().find("recording EUW1_42 stopped at exit"), std::string::npos) << s.log();
    const std::string clip_text = read_file(clip_dir() / "clip.json");
    ASSERT_FALSE(clip_text.empty()) << s.log();
    const auto clip = json::parse(clip_text);
    EXPECT_EQ(clip.at("gameId").as_int64(), 42);
    std::multiset<std::string> expected_tags;
    for (const auto& e : kEvents)
        if (e.tag) expected_tags.insert(e.tag);
    std::multiset<std::string> tags;
    for (const auto& ev : clip.at("events").as_array()) tags.insert(std::string(ev.at("tag").as_string()));
    EXPECT_EQ(tags, expected_tags) << clip_text;
    EXPECT_FALSE(fs::exists(kept)) << "removed once clip.json holds the timeline";
    EXPECT_EQ(quorvane::testing::decode_errors(clip_dir() / "full.mp4"), "");
}
