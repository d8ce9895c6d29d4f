// The global bookmark hotkey, pressed for real through the X server: the
// default one with no capture running, and a newly saved one during a real
// capture of the test display.

#include "e2e_support.hpp"

#include <algorithm>

using namespace e2e;

TEST(Hotkey, APressReachesTheBookmarkTask) {
    E2E_REQUIRE_DISPLAY();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is needed";
    TempHome home;
    Session s(home, "hotkey");
    s.screenshot();

    // The default accelerator CmdOrCtrl+Shift+B; no capture is running.
    bool seen = false;
    for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
        ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+shift+b"), 0);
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
    Session s(home, "hotkey-saved");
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
        ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+alt+k"), 0);
        seen = s.wait_for_log("bookmark @ ", 3s);
    }
    ASSERT_TRUE(seen) << s.log();
    // The previous hotkey is gone: of these two presses only the second counts.
    const std::size_t before = logged_bookmarks(s.log()).size();
    ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+shift+b"), 0);
    ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+alt+k"), 0);
    ASSERT_TRUE(wait_until([&] { return logged_bookmarks(s.log()).size() > before; }, 10s)) << s.log();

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
