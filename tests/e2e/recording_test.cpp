// The recording commands through the page bridge of the real program, with
// Debian's ffmpeg capturing the test display, the sidebar's REC mark while a
// capture runs, and what becomes of a capture when the program ends: a normal
// exit keeps the clip, a crash leaves no ffmpeg behind.

#include "e2e_support.hpp"
#include "../fixtures/media_probe.hpp"

#include <cmath>

using namespace e2e;
using quorvane::testing::decode_errors;
using quorvane::testing::is_fragmented;
using quorvane::testing::probed_duration;

namespace {

// Each test gets its own program in a temporary home, drives it with commands sent through
// `invoke`, and compares the JSON replies with the clip directory, the log or the page. A capture
// must be running before a test can bookmark it, stop it or end the program under it. The two
// tests that signal the program take its pid from the session, and the helpers here find its
// ffmpeg child and tell when that child has ended.
bool is_ok(const json::value& reply) { return reply.as_object().contains("ok"); }

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        home_ = std::make_unique<TempHome>();
        const std::string name = std::string("recording-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        session_ = std::make_unique<Session>(*home_, name);
    }
    fs::path clip_dir(const std::string& id) const { return home_->home / ".quorvane" / "clips" / id; }
    std::string start(const std::string& id) {
        // A refused start is recorded as a failure but does not stop the test: `ASSERT_TRUE` needs
        // a function returning void, and this one returns the id.
        auto r = session_->invoke("studio_start_recording", {{"matchId", id}});
        EXPECT_TRUE(is_ok(r)) << json::serialize(r);
        return id;
    }

    // Waits until the capture's video holds at least `bytes`.
    bool wait_for_video(const std::string& id, std::uintmax_t bytes) const {
        const fs::path video = clip_dir(id) / "full.mp4";
        return wait_until([&] {
            std::error_code ec;
            return fs::file_size(video, ec) >= bytes && !ec;
        }, 20s);
    }
    // When the running capture's video began (its first frame, on the wall
    // clock), once the program knows it: a loaded machine grabs it well
    // after the start command returned.
    std::chrono::system_clock::time_point video_began() {
        EXPECT_TRUE(session_->wait_for_log("first frame ", 30s)) << session_->log();
        auto state = session_->invoke("studio_get_recording_state");
        EXPECT_TRUE(is_ok(state)) << json::serialize(state);
        const auto ms = state.at("ok").at("startedAt").to_number<std::int64_t>();
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
    }
    static double seconds_since(std::chrono::system_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::system_clock::now() - t).count();
    }
    // The program started again on the same home; its log beside the first.
    Session& start_again() {
        session_.reset();
        const std::string name = std::string("recording-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-again";
        session_ = std::make_unique<Session>(*home_, name);
        return *session_;
    }
    // The listed clip `id` once the program has adopted it (null when not).
    json::value listed_clip(const std::string& id) {
        json::value found;
        wait_until([&] {
            auto listed = session_->invoke("studio_list_clips");
            if (!is_ok(listed)) return false;
            for (const auto& c : listed.at("ok").as_array())
                if (c.at("matchId") == json::value(id)) found = c;
            return !found.is_null();
        }, 30s);
        return found;
    }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Session> session_;
};

} // namespace

TEST_F(Recording, TheFiveCommandsDriveOneCapture) {
    auto& s = *session_;
    auto idle = s.invoke("studio_get_recording_state");
    // (Key order is the native side's; the page's JSON round trip may change it.)
    EXPECT_EQ(idle, json::parse(R"({"ok":{"running":false,"matchId":null,"startedAt":null,"durationS":0,)"
                                R"("sizeBytes":0,"encoder":null}})"));
    auto caps = s.invoke("studio_get_capabilities");
    ASSERT_TRUE(is_ok(caps)) << json::serialize(caps);
    EXPECT_TRUE(caps.at("ok").at("x264").as_bool());

    const std::string id = start("MANUAL-1700000000123");
    auto again = s.invoke("studio_start_recording", {{"matchId", "MANUAL-1700000000124"}});
    EXPECT_EQ(again, json::parse(R"({"error":"infrastructure failure: recording already in progress"})"));

    std::this_thread::sleep_for(2s);
    auto state = s.invoke("studio_get_recording_state");
    ASSERT_TRUE(is_ok(state)) << json::serialize(state);
    EXPECT_TRUE(state.at("ok").at("running").as_bool());
    EXPECT_EQ(state.at("ok").at("matchId").as_string(), id);
    EXPECT_EQ(state.at("ok").at("encoder").as_string(), "x264");

    auto bookmark = s.invoke("studio_write_bookmark");
    ASSERT_TRUE(is_ok(bookmark)) << json::serialize(bookmark);
    EXPECT_TRUE(bookmark.at("ok").is_int64());

    auto stopped = s.invoke("studio_stop_recording", {{"gameId", 7301}});
    ASSERT_TRUE(is_ok(stopped)) << json::serialize(stopped);
    const auto& clip = stopped.at("ok").as_object();
    EXPECT_EQ(clip.at("matchId").as_string(), id);
    EXPECT_EQ(clip.at("gameId").as_int64(), 7301);
    EXPECT_GT(clip.at("sizeBytes").as_int64(), 0);
    EXPECT_EQ(clip.at("source").as_string(), "recorded");
    EXPECT_TRUE(fs::exists(clip_dir(id) / "bookmarks.json"));

    auto listed = s.invoke("studio_list_clips");
    ASSERT_TRUE(is_ok(listed)) << json::serialize(listed);
    ASSERT_EQ(listed.at("ok").as_array().size(), 1u);
    EXPECT_EQ(listed.at("ok").as_array()[0], stopped.at("ok"));
    // The finished video is a regular MP4 with its index, whole and as long
    // as the capture; the clip's size is that file's.
    const fs::path video = clip_dir(id) / "full.mp4";
    EXPECT_FALSE(is_fragmented(video));
    EXPECT_EQ(decode_errors(video), "");
    EXPECT_NEAR(probed_duration(video), clip.at("durationS").to_number<double>(), 1.5);
    EXPECT_EQ(clip.at("sizeBytes").to_number<std::uintmax_t>(), fs::file_size(video));
    EXPECT_EQ(s.invoke("studio_stop_recording"), json::parse(R"({"ok":null})"));
    EXPECT_EQ(s.invoke("studio_write_bookmark"), json::parse(R"({"ok":null})"));
}

TEST_F(Recording, TerminatingTheProgramKeepsTheClip) {
    const std::string id = start("MANUAL-1700000000200");
    std::this_thread::sleep_for(2s);
    const pid_t program = session_->program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    // The clip is finished during the exit, so its files are read only once the process is gone.
    ASSERT_TRUE(session_->wait_for_exit(30s));
    ASSERT_TRUE(fs::exists(clip_dir(id) / "clip.json")) << session_->log();
    EXPECT_NE(read_file(clip_dir(id) / "clip.json").find("\"matchId\": \"" + id + "\""), std::string::npos);
    EXPECT_TRUE(session_->wait_for_log("recording " + id + " stopped at exit", 5s));
}

TEST_F(Recording, KillingTheProgramLeavesNoFfmpegRunning) {
    start("MANUAL-1700000000300");
    const pid_t program = session_->program_pid();
    ASSERT_GT(program, 0);
    pid_t ffmpeg = 0;
    // The pid has to be taken while the program lives, since the lookup goes by parent and an
    // orphan gets a new one.
    ASSERT_TRUE(wait_until([&] { return (ffmpeg = ffmpeg_of(program)) > 0; }, 10s));
    // Killed once ffmpeg has written something (on a loaded machine its first
    // fragment can take longer than a second).
    const fs::path video = clip_dir("MANUAL-1700000000300") / "full.mp4";
    ASSERT_TRUE(wait_until([&] {
        std::error_code ec;
        // For a file not there yet `file_size` returns the largest `uintmax_t`, which is above 0,
        // so `ec` must be checked as well.
        return fs::file_size(video, ec) > 0 && !ec;
    }, 20s));
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    EXPECT_TRUE(wait_until([&] { return ended(ffmpeg); }, 20s)) << "ffmpeg " << ffmpeg << " outlived the program";
    // What it had written is still a video.
    EXPECT_GT(fs::file_size(video), 0u);
}

TEST_F(Recording, TheSidebarShowsRecOnlyWhileACaptureRuns) {
    auto& s = *session_;
    const std::string entry = "document.querySelector('nav a[href=\"/me/studio\"]')";
    // A missing element becomes the text `undefined` through `?.` and the joining, so one
    // comparison covers both the label and the dot's title.
    const std::string marks = entry + ".querySelector('.qv-rec')?.textContent + '|' + " + entry +
                              ".querySelector('.qv-rec-dot')?.title";
    // Until the link itself exists, `marks` would throw on null instead of giving a value.
    ASSERT_EQ(wait_in_page(s, "!!" + entry, marks), json::value("undefined|undefined"));

    start("MANUAL-1700000000500");
    EXPECT_EQ(wait_in_page(s, entry + ".querySelector('.qv-rec')", marks), json::value("REC|Enregistrement en cours"));
    // Shown in the window, not merely present in the page.
    auto el = s.call(boost::beast::http::verb::post, "/element",
                     json::object{{"using", "css selector"}, {"value", "nav a[href=\"/me/studio\"] .qv-rec"}});
    // WebDriver answers with an object whose only value is the element id, so it is read without
    // spelling out the key.
    const std::string rec(el.as_object().begin()->value().as_string());
    EXPECT_EQ(s.call(boost::beast::http::verb::get, "/element/" + rec + "/displayed"), json::value(true));
    s.screenshot("rec");

    auto stopped = session_->invoke("studio_stop_recording");
    ASSERT_TRUE(is_ok(stopped)) << json::serialize(stopped);
    EXPECT_EQ(wait_in_page(s, "!" + entry + ".querySelector('.qv-rec')", marks), json::value("undefined|undefined"));
}

// outputDir changed while a capture runs: the capture's video, bookmarks and
// clip.json stay in one folder, the one it started in; the new folder gets
// nothing, and the clip is listed once outputDir points there again.
TEST_F(Recording, ChangingTheOutputFolderMidCaptureKeepsOneFolder) {
    auto& s = *session_;
    const fs::path first = home_->root / "first-clips";
    const fs::path moved = home_->root / "moved-clips";
    auto settings = s.invoke("studio_get_settings");
    ASSERT_TRUE(is_ok(settings)) << json::serialize(settings);
    json::object changed = settings.at("ok").as_object();
    changed["outputDir"] = first.string();
    ASSERT_TRUE(is_ok(s.invoke("studio_set_settings", {{"settings", changed}})));

    const std::string id = start("MANUAL-1700000000600");
    std::this_thread::sleep_for(2s);
    changed["outputDir"] = moved.string();
    ASSERT_TRUE(is_ok(s.invoke("studio_set_settings", {{"settings", changed}})));
    ASSERT_TRUE(is_ok(s.invoke("studio_write_bookmark")));
    std::this_thread::sleep_for(1s);
    auto stopped = s.invoke("studio_stop_recording");
    ASSERT_TRUE(is_ok(stopped)) << json::serialize(stopped);

    for (const char* f : {"full.mp4", "bookmarks.json", "clip.json"}) EXPECT_TRUE(fs::exists(first / id / f)) << f;
    EXPECT_FALSE(fs::exists(moved / id));
    EXPECT_EQ(static_cast<std::uint64_t>(stopped.at("ok").at("sizeBytes").as_int64()), fs::file_size(first / id / "full.mp4"));
    EXPECT_EQ(s.invoke("studio_list_clips"), json::parse(R"({"ok":[]})"));

    changed["outputDir"] = first.string();
    ASSERT_TRUE(is_ok(s.invoke("studio_set_settings", {{"settings", changed}})));
    auto listed = s.invoke("studio_list_clips");
    ASSERT_TRUE(is_ok(listed)) << json::serialize(listed);
    ASSERT_EQ(listed.at("ok").as_array().size(), 1u);
    EXPECT_EQ(listed.at("ok").as_array()[0], stopped.at("ok"));
}

// Two monitors side by side, the left one red and the right one blue, and
// the right one chosen as the game screen: the video shows the blue one
// alone, at the chosen size. Xvfb cannot place two monitors side by side (its
// Xinerama stacks its screens at one origin, and it has one output), so the
// desktop is Xorg's dummy driver: one wide screen with two outputs.
namespace {

const char* const kWideScreen = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750
EndSection
Section "Screen"
  Identifier "wide"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x720"
    Virtual 2560 720
  EndSubSection
EndSection
)";

} // namespace

TEST(RecordingMonitors, OnlyTheGameMonitorIsCaptured) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path conf = home.root / "wide-screen.conf";
    std::ofstream(conf) << kWideScreen;
    XServer x("recording-monitors", {"/usr/bin/Xorg", "-config", conf.string(), "-logfile",
                                     (home.root / "xorg.log").string(), "-nolisten", "tcp", "-noreset"});
    // The second output, right of the first.
    ASSERT_EQ(x.run("xrandr --addmode DUMMY1 1280x720"), 0);
    ASSERT_EQ(x.run("xrandr --output DUMMY1 --mode 1280x720 --pos 1280x0"), 0);
    // A probe of the outputs, after which the server reports the second one
    // connected (and so the shell lists it).
    ASSERT_EQ(x.run("xrandr -q >/dev/null"), 0);

    const fs::path settings = home.data / "gg.quorvane.app" / "settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"studio_settings":{"encoder":"x264","resolution":"p720","bitrate":"low",)"
                               R"("fps":"fps30","outputDir":"","hotkeyBookmark":"","storageCapGb":50,"gameMonitor":1}})";
    Session s(home, "recording-monitors", {{"DISPLAY", x.display()}});
    auto monitors = s.invoke("studio_list_monitors");
    ASSERT_TRUE(is_ok(monitors)) << json::serialize(monitors);
    ASSERT_EQ(monitors.at("ok").as_array().size(), 2u) << json::serialize(monitors);
    EXPECT_EQ(monitors.at("ok").as_array()[1].at("x").to_number<int>(), 1280);

    // Each monitor filled with its colour, above the program's windows.
    auto fill = [&](const char* colour, int x_pos) {
        return std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi",
                                     "-i", std::string("color=c=") + colour + ":s=1280x720:r=10", "-pix_fmt",
                                     "yuv420p", "-f", "sdl", "-window_x", std::to_string(x_pos), "-window_y", "0",
                                     "-window_borderless", "1", colour},
            std::map<std::string, std::string>{{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}},
            kOutputDir / (std::string("recording-monitors-") + colour + ".log"));
    };
    auto red = fill("red", 0);
    auto blue = fill("blue", 1280);
    std::this_thread::sleep_for(2s);

    const std::string id = "MANUAL-1700000000600";
    auto started = s.invoke("studio_start_recording", {{"matchId", id}});
    ASSERT_TRUE(is_ok(started)) << json::serialize(started) << s.log();
    std::this_thread::sleep_for(3s);
    auto stopped = s.invoke("studio_stop_recording");
    ASSERT_TRUE(is_ok(stopped)) << json::serialize(stopped);
    EXPECT_EQ(stopped.at("ok").at("resolution").as_string(), "p720");

    const fs::path video = home.home / ".quorvane" / "clips" / id / "full.mp4";
    EXPECT_EQ(quorvane::testing::command_output("ffprobe -v error -select_streams v:0 -show_entries "
                                                "stream=width,height -of csv=p=0 '" + video.string() + "'"),
              "1280,720\n");
    const auto strips = quorvane::testing::frame_strips(video, 1.0, 4);
    ASSERT_EQ(strips.size(), 12u) << quorvane::testing::decode_errors(video);
    for (std::size_t i = 0; i < strips.size(); i += 3) {
        EXPECT_LT(strips[i], 60) << "red in strip " << i / 3;
        EXPECT_GT(strips[i + 2], 190) << "blue in strip " << i / 3;
    }
}

TEST_F(Recording, AProgramKilledMidCaptureLeavesAWholeVideoAdoptedAtTheNextStart) {
    const std::string id = start("MANUAL-1700000000600");
    const pid_t program = session_->program_pid();
    pid_t ffmpeg = 0;
    ASSERT_TRUE(wait_until([&] { return (ffmpeg = ffmpeg_of(program)) > 0; }, 10s));
    ASSERT_TRUE(wait_for_video(id, 1));
    const auto began = video_began();
    std::this_thread::sleep_for(6s);
    const double recorded = seconds_since(began);
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    ASSERT_TRUE(wait_until([&] { return ended(ffmpeg); }, 20s)) << "ffmpeg " << ffmpeg << " outlived the program";

    const fs::path video = clip_dir(id) / "full.mp4";
    EXPECT_EQ(decode_errors(video), "");
    const double duration = probed_duration(video);
    EXPECT_NEAR(duration, recorded, 2.5);
    EXPECT_FALSE(fs::exists(clip_dir(id) / "clip.json"));

    start_again();
    const json::value clip = listed_clip(id);
    ASSERT_FALSE(clip.is_null()) << session_->log();
    EXPECT_TRUE(session_->wait_for_log("adopted interrupted capture " + id, 5s)) << session_->log();
    EXPECT_EQ(clip.at("durationS").to_number<double>(), std::floor(probed_duration(video)));
    EXPECT_NEAR(clip.at("durationS").to_number<double>(), duration, 1.0);
    EXPECT_EQ(clip.at("sizeBytes").to_number<std::uintmax_t>(), fs::file_size(video));
    EXPECT_EQ(clip.at("source"), json::value("recorded"));
    EXPECT_EQ(clip.at("encoder"), json::value("x264"));
    EXPECT_FALSE(is_fragmented(video));
    EXPECT_EQ(decode_errors(video), "");
}

TEST_F(Recording, APowerLossKeepsEveryWholeFragmentAndItsBookmarks) {
    const std::string id = start("EUW1_4242");
    const pid_t program = session_->program_pid();
    pid_t ffmpeg = 0;
    ASSERT_TRUE(wait_until([&] { return (ffmpeg = ffmpeg_of(program)) > 0; }, 10s));
    ASSERT_TRUE(wait_for_video(id, 1));
    const auto began = video_began();
    std::this_thread::sleep_for(2s);
    auto bookmark = session_->invoke("studio_write_bookmark");
    ASSERT_TRUE(is_ok(bookmark)) << json::serialize(bookmark);
    // Until 5 s of video have reached the disk: ffmpeg holds its header back
    // until its first fragment, and a loaded machine encodes behind the
    // screen, keeping seconds of video in memory that a power loss takes.
    const fs::path video = clip_dir(id) / "full.mp4";
    double on_disk = 0;
    ASSERT_TRUE(wait_until([&] { return (on_disk = probed_duration(video)) >= 5.0; }, 120s));
    const double recorded = seconds_since(began);
    // Both at once, as when the power goes: nobody finishes anything.
    ASSERT_EQ(::kill(ffmpeg, SIGKILL), 0);
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    ASSERT_TRUE(wait_until([&] { return ended(ffmpeg); }, 20s));

    // What reached the disk plays up to its last whole fragment (a key frame
    // every 2 s): the complete fragments, read alone (a cut that falls in a
    // fragment's header makes a player refuse the rest), hold what was on
    // disk before, but for the fragment being written then.
    std::uint64_t whole_end = 0;
    for (const auto& b : quorvane::testing::top_level_box_list(video))
        if (b.type == "mdat" && b.offset + b.size <= fs::file_size(video)) whole_end = b.offset + b.size;
    ASSERT_GT(whole_end, 0u);
    const fs::path fragments = home_->root / "complete-fragments.mp4";
    fs::copy_file(video, fragments);
    fs::resize_file(fragments, whole_end);
    const double duration = probed_duration(fragments);
    EXPECT_GT(duration, on_disk - 2.5);
    EXPECT_LE(duration, recorded + 0.5);

    start_again();
    const json::value clip = listed_clip(id);
    ASSERT_FALSE(clip.is_null()) << session_->log();
    EXPECT_EQ(clip.at("gameId"), json::value(4242));
    // Made whole: every complete fragment, and the whole frames of one cut
    // in its data.
    EXPECT_EQ(clip.at("durationS").to_number<double>(), std::floor(probed_duration(video)));
    EXPECT_GE(probed_duration(video), duration - 0.05);
    EXPECT_EQ(clip.at("sizeBytes").to_number<std::uintmax_t>(), fs::file_size(video));
    ASSERT_EQ(clip.at("events").as_array().size(), 1u) << json::serialize(clip);
    EXPECT_EQ(clip.at("events").as_array()[0].at("kind"), json::value("bookmark"));
    EXPECT_EQ(clip.at("events").as_array()[0].at("videoOffsetS").to_number<double>(),
              bookmark.at("ok").to_number<double>());
    EXPECT_FALSE(is_fragmented(video));
    EXPECT_EQ(decode_errors(video), "");
}

// Twenty minutes at 60 fps (72,000 frames, a fragment every 2 s), cut as a
// power loss or a kill cuts it: each is listed at the next start with every
// frame written whole, and nothing of its complete fragments is lost.
TEST_F(Recording, LongCapturesCutShortAreListedWithEveryWholeFrame) {
    const fs::path source = home_->home / "long-capture.mp4";
    ASSERT_TRUE(quorvane::testing::write_long_capture(source, 72'000));
    const auto ends = quorvane::testing::frame_data_ends(source);
    ASSERT_EQ(ends.size(), 72'000u);
    const std::uint64_t last_moof = quorvane::testing::last_box_offset(source, "moof");
    const std::uint64_t index = quorvane::testing::last_box_offset(source, "mfra");
    ASSERT_GT(index, last_moof);
    struct Case {
        const char* id;
        std::uint64_t cut;
    };
    const Case cases[] = {
        {"EUW1_9001", ends[71'880 + 50] + 7},  // inside the last fragment's data
        {"EUW1_9002", last_moof + 40},         // inside the last fragment's header
        {"EUW1_9003", index},                  // at a fragment's end, as a killed ffmpeg leaves it
    };
    for (const auto& c : cases) {
        fs::create_directories(clip_dir(c.id));
        fs::copy_file(source, clip_dir(c.id) / "full.mp4");
        fs::resize_file(clip_dir(c.id) / "full.mp4", c.cut);
    }

    start_again();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::uint64_t whole = quorvane::testing::frames_within(ends, c.cut);
        const json::value clip = listed_clip(c.id);
        ASSERT_FALSE(clip.is_null()) << session_->log();
        const fs::path video = clip_dir(c.id) / "full.mp4";
        EXPECT_EQ(quorvane::testing::counted_frames(video), static_cast<long long>(whole));
        EXPECT_EQ(clip.at("durationS").to_number<double>(), std::floor(whole / 60.0));
        EXPECT_EQ(clip.at("sizeBytes").to_number<std::uintmax_t>(), fs::file_size(video));
        EXPECT_FALSE(is_fragmented(video));
        EXPECT_EQ(decode_errors(video), "");
    }
    EXPECT_EQ(quorvane::testing::frames_within(ends, cases[0].cut), 71'931u);
    EXPECT_EQ(quorvane::testing::frames_within(ends, cases[1].cut), 71'880u);
    EXPECT_EQ(session_->log().find("unreadable video"), std::string::npos) << session_->log();
}
