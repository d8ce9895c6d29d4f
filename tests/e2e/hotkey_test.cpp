// The global bookmark hotkey, pressed for real through the X server: the
// default one with no capture running, and a newly saved one during a real
// capture of the test display. Each test has an X server of its own: a key
// grab is one program's per display, and the other end-to-end tests' copies
// of the program, running beside, grab the default key on the shared one.

#include "e2e_support.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"
#include "fixtures/media_probe.hpp"

#include <algorithm>
#include <mutex>

using namespace e2e;

TEST(Hotkey, APressReachesTheBookmarkTask) {
    E2E_REQUIRE_DISPLAY();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is needed";
    TempHome home;
    XServer x("hotkey", {"/usr/bin/Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    Session s(home, "hotkey", {{"DISPLAY", x.display()}});
    s.screenshot();

    // The default accelerator CmdOrCtrl+Shift+B; no capture is running.
    bool seen = false;
    for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
        ASSERT_EQ(x.run("xdotool key --clearmodifiers ctrl+shift+b"), 0);
        seen = s.wait_for_log("no active recording", 3s);
    }
    ASSERT_TRUE(seen) << s.log();
    // One line per press, DEBUG, under the library's root module.
    const std::string log = s.log();
    const auto at = log.find("no active recording");
    const auto line_start = log.rfind('\n', at) + 1;
    const std::string line = log.substr(line_start, log.find('\n', at) - line_start);
    EXPECT_NE(line.find("DEBUG"), std::string::npos) << line;
    EXPECT_NE(line.find("quorvane_lib"), std::string::npos) << line;
    EXPECT_EQ(line.find("quorvane_lib::"), std::string::npos) << line;
    EXPECT_NE(line.find("studio.bookmark"), std::string::npos) << line;
}

namespace {

// The offsets of the "bookmark @ Ns" lines, in the order written.
std::vector<std::int64_t> logged_bookmarks(const std::string& log) {
    std::vector<std::int64_t> out;
    const std::string needle = "bookmark @ ";
    for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
        out.push_back(std::stoll(log.substr(at + needle.size())));
    return out;
}

} // namespace

TEST(Hotkey, TheSavedHotkeyMarksTheRunningCaptureAndTheOldOneNoLonger) {
    E2E_REQUIRE_DISPLAY();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is needed";
    TempHome home;
    XServer x("hotkey-saved", {"/usr/bin/Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    Session s(home, "hotkey-saved", {{"DISPLAY", x.display()}});
    auto settings = s.invoke("studio_get_settings");
    ASSERT_TRUE(settings.as_object().contains("ok")) << json::serialize(settings);
    json::object saved = settings.at("ok").as_object();
    saved["hotkeyBookmark"] = "CmdOrCtrl+Alt+K";
    auto stored = s.invoke("studio_set_settings", {{"settings", saved}});
    ASSERT_TRUE(stored.as_object().contains("ok")) << json::serialize(stored);

    const std::string id = "MANUAL-1700000000400";
    auto started = s.invoke("studio_start_recording", {{"matchId", id}});
    ASSERT_TRUE(started.as_object().contains("ok")) << json::serialize(started);
    const fs::path dir = home.home / ".quorvane" / "clips" / id;
    // A few seconds in, so that the offsets are the capture's own.
    ASSERT_TRUE(wait_until([&] {
        auto state = s.invoke("studio_get_recording_state");
        return state.as_object().contains("ok") && state.at("ok").at("durationS").to_number<std::int64_t>() >= 2;
    }, 30s));

    // The new grab takes effect on the interface thread: press until a press lands.
    bool seen = false;
    for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
        ASSERT_EQ(x.run("xdotool key --clearmodifiers ctrl+alt+k"), 0);
        seen = s.wait_for_log("bookmark @ ", 3s);
    }
    ASSERT_TRUE(seen) << s.log();
    // The previous hotkey is gone: of these two presses only the second counts.
    const std::size_t before = logged_bookmarks(s.log()).size();
    ASSERT_EQ(x.run("xdotool key --clearmodifiers ctrl+shift+b"), 0);
    ASSERT_EQ(x.run("xdotool key --clearmodifiers ctrl+alt+k"), 0);
    ASSERT_TRUE(wait_until([&] { return logged_bookmarks(s.log()).size() > before; }, 10s)) << s.log();
    // Stopped once the video holds the moment of the last press: a starved
    // X server answers x11grab late, and the video ends at its last frame.
    const auto pressed = logged_bookmarks(s.log());
    const double last_press = static_cast<double>(*std::max_element(pressed.begin(), pressed.end()));
    ASSERT_TRUE(wait_until([&] { return quorvane::testing::probed_duration(dir / "full.mp4") >= last_press + 1.0; },
                           120s));

    auto stopped = s.invoke("studio_stop_recording");
    ASSERT_TRUE(stopped.as_object().contains("ok")) << json::serialize(stopped);
    const std::string log = s.log();
    EXPECT_EQ(log.find("no active recording"), std::string::npos);
    auto offsets = logged_bookmarks(log);
    ASSERT_EQ(offsets.size(), before + 1) << log;
    std::sort(offsets.begin(), offsets.end());
    EXPECT_GE(offsets.front(), 2);
    EXPECT_LE(offsets.back(), stopped.at("ok").at("durationS").as_int64());

    // What the presses left in the clip's folder.
    const auto file = json::parse(read_file(dir / "bookmarks.json"));
    std::vector<std::int64_t> written;
    for (const auto& b : file.at("bookmarks").as_array()) written.push_back(b.at("offsetS").to_number<std::int64_t>());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, offsets) << json::serialize(file);
    EXPECT_TRUE(fs::exists(dir / "clip.json"));
}

namespace {

// Whether the X server has a window of process `pid` (GTK sets _NET_WM_PID).
bool has_window(const XServer& x, int pid) {
    return x.run("xdotool search --pid " + std::to_string(pid) + " >/dev/null 2>&1") == 0;
}

// Running, not merely a zombie that its parent has yet to reap.
bool running(int pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

std::size_t presses_seen(const std::string& log) {
    std::size_t n = 0;
    for (auto at = log.find("no active recording"); at != std::string::npos; at = log.find("no active recording", at + 1))
        ++n;
    return n;
}

} // namespace

// A restart starts the new copy while the old one still runs (here for 4 s):
// the new copy sets nothing up (no window, no key grab, no recording watcher)
// until the old one has ended, and then the hotkey is its own. The watchers
// are counted by their game-flow polls of a fake League client: one watcher
// polls at most once per period.
TEST(Hotkey, AfterARestartTheNewCopyAloneRunsAndTakesTheHotkey) {
    E2E_REQUIRE_DISPLAY();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is needed";
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = 200ms;
    quorvane::testing::FakePeer client;
    std::mutex mutex;
    std::vector<Clock::time_point> polls;
    client.on("GET", "/lol-gameflow/v1/session", [&](const quorvane::testing::RecordedRequest&) {
        std::lock_guard lock(mutex);
        polls.push_back(Clock::now());
        return quorvane::testing::FakeResponse::json(R"({"phase":"None","gameData":null})");
    });
    auto polls_between = [&](Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(mutex);
        return std::count_if(polls.begin(), polls.end(), [&](auto t) { return t >= from && t < to; });
    };
    TempHome home;
    const fs::path appdata = home.root / "appdata";
    quorvane::testing::write_file_atomically(appdata / "Riot Games" / "League of Legends" / "lockfile",
                                             quorvane::testing::lockfile_text(client.port(), client.password(), 4242));
    XServer x("hotkey-restart", {"/usr/bin/Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    Session s(home, "hotkey-restart",
              {{"DISPLAY", x.display()},
               {"QUORVANE_TEST_RESTART_OVERLAP_MS", "4000"},
               {"LOCALAPPDATA", appdata.string()},
               {"QUORVANE_TEST_WATCHER_PERIOD_MS", std::to_string(kPeriod.count())}});
    const auto before = s.program_pids();
    ASSERT_EQ(before.size(), 1u);
    const int old_pid = before[0];
    ASSERT_TRUE(has_window(x, old_pid));
    ASSERT_TRUE(wait_until([&] { return polls_between(Clock::time_point{}, Clock::now()) > 0; }, 30s))
        << "the watcher does not poll";

    const auto restart_at = Clock::now();
    EXPECT_EQ(json::serialize(s.invoke("plugin:process|restart")), R"({"ok":null})");
    // While both run, the new copy has no window of its own.
    int new_pid = 0;
    bool overlapped = false;
    bool new_window_during_overlap = false;
    auto old_gone_at = Clock::now();
    for (int i = 0; i < 300; ++i) {
        const auto pids = s.program_pids();
        old_gone_at = Clock::now();
        for (int p : pids)
            if (p != old_pid && running(p)) new_pid = p;
        const bool old_alive = running(old_pid);
        if (!old_alive) break;
        if (new_pid != 0) {
            overlapped = true;
            new_window_during_overlap = new_window_during_overlap || has_window(x, new_pid);
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(overlapped) << "the old copy did not outlive the start of the new one";
    EXPECT_FALSE(new_window_during_overlap) << "the new copy set up while the old one ran";
    ASSERT_TRUE(wait_until([&] { return s.program_pids() == std::vector<int>{new_pid}; }, 15s))
        << "not exactly the new copy left";
    ASSERT_TRUE(s.wait_for_log("the previous copy (pid " + std::to_string(old_pid) + ") ended after", 15s)) << s.log();
    ASSERT_TRUE(wait_until([&] { return has_window(x, new_pid); }, 30s)) << "the new copy shows no window";

    // During the overlap only the old copy's watcher polled.
    const auto overlap = old_gone_at - restart_at;
    const auto one_watcher = overlap / kPeriod + 2;
    EXPECT_LE(polls_between(restart_at, old_gone_at), one_watcher)
        << "two watchers polled during " << std::chrono::duration_cast<std::chrono::milliseconds>(overlap).count()
        << " ms";
    // Afterwards the new copy's watcher polls, alone.
    const auto from = Clock::now();
    ASSERT_TRUE(wait_until([&] { return polls_between(from, Clock::now()) > 0; }, 30s)) << "no watcher in the new copy";
    std::this_thread::sleep_for(3s);
    const auto to = Clock::now();
    EXPECT_LE(polls_between(from, to), (to - from) / kPeriod + 2);

    // The key press lands in the new copy (the old one is gone).
    const std::size_t seen_before = presses_seen(s.log());
    bool seen = false;
    for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
        ASSERT_EQ(x.run("xdotool key --clearmodifiers ctrl+shift+b"), 0);
        seen = wait_until([&] { return presses_seen(s.log()) > seen_before; }, 3s);
    }
    EXPECT_TRUE(seen) << s.log();
    const std::string log = s.log();
    EXPECT_EQ(log.find("failed to register bookmark hotkey"), std::string::npos) << log;
    EXPECT_EQ(s.program_pids(), std::vector<int>{new_pid});
}
