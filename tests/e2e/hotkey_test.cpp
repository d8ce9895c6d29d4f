// The global bookmark hotkey, pressed for real through the X server.

#include "e2e_support.hpp"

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
