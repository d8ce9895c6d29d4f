// The web views keep their data in the user's folders: local storage written
// in one run is there in the next.

#include "e2e_support.hpp"

using namespace e2e;

TEST(LocalStorage, SurvivesARestart) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const std::string value = "kept-" + std::to_string(::getpid());
    {
        Session first(home, "local-storage-first");
        EXPECT_TRUE(first.execute("return localStorage.getItem('e2e-key');").is_null());
        first.execute("localStorage.setItem('e2e-key', arguments[0]); return null;", json::array{json::value(value)});
        first.screenshot();
        // Closing the main window ends the program the normal way (the
        // call answers, then the window goes; the driver loses its page).
        first.execute(
            "setTimeout(() => window.webkit.messageHandlers.quorvane.postMessage("
            "{cmd: 'plugin:window|close', args: {}}), 50); return null;");
        EXPECT_TRUE(first.wait_for_exit(20s));
    }
    Session second(home, "local-storage-second");
    EXPECT_EQ(second.execute("return localStorage.getItem('e2e-key');"), json::value(value));
    second.screenshot();
    // The data lives under the identifier's folder in XDG_DATA_HOME.
    bool found = false;
    for (const auto& entry : fs::directory_iterator(home.data)) found = found || entry.is_directory();
    EXPECT_TRUE(found);
}
