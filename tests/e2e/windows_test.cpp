// The two windows of the configuration as the real program creates them.

#include "e2e_support.hpp"

using namespace e2e;

TEST(Windows, MainOpensUndecoratedAtItsSizeAndTheOverlayExistsHidden) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    Session s(home, "windows");

    // The first size reaches the window shortly after it is mapped.
    json::value rect;
    for (int i = 0; i < 30; ++i) {
        rect = s.call(boost::beast::http::verb::get, "/window/rect");
        if (rect.at("width").to_number<int>() == 1280 && rect.at("height").to_number<int>() == 800) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(rect.at("width").to_number<int>(), 1280);
    EXPECT_EQ(rect.at("height").to_number<int>(), 800);

    auto main = s.window_info("main");
    EXPECT_TRUE(main.at("exists").as_bool());
    EXPECT_TRUE(main.at("visible").as_bool());
    EXPECT_FALSE(main.at("decorated").as_bool());
    EXPECT_TRUE(main.at("resizable").as_bool());
    EXPECT_EQ(main.at("title").as_string(), "Quorvane");
    EXPECT_EQ(main.at("width").to_number<int>(), 1280);
    EXPECT_EQ(main.at("height").to_number<int>(), 800);
    EXPECT_EQ(main.at("iconSize").to_number<int>(), 32);

    auto overlay = s.window_info("overlay");
    EXPECT_TRUE(overlay.at("exists").as_bool());
    EXPECT_FALSE(overlay.at("visible").as_bool());
    EXPECT_FALSE(overlay.at("decorated").as_bool());
    EXPECT_FALSE(overlay.at("resizable").as_bool());
    EXPECT_TRUE(overlay.at("skipTaskbar").as_bool());
    EXPECT_TRUE(overlay.at("keepAbove").as_bool());
    EXPECT_FALSE(overlay.at("focusOnMap").as_bool());
    EXPECT_TRUE(overlay.at("rgbaVisual").as_bool());
    EXPECT_EQ(overlay.at("title").as_string(), "Quorvane Overlay");
    EXPECT_EQ(overlay.at("width").to_number<int>(), 520);
    EXPECT_EQ(overlay.at("height").to_number<int>(), 96);
    EXPECT_EQ(overlay.at("iconSize").to_number<int>(), 32);

    // Each page knows its own window, and only from the shell.
    EXPECT_EQ(s.execute("return window.__QUORVANE__.label;").as_string(), "main");
    s.wait_for_page("overlay");
    EXPECT_EQ(s.eval_in("overlay", "return window.__QUORVANE__.label;").as_string(), "overlay");

    // A route of the interface is answered with the page (route fallback),
    // and navigation away from the application's pages is refused.
    s.execute("setTimeout(() => { window.location.href = 'https://example.invalid/'; }, 0); return null;");
    std::this_thread::sleep_for(700ms);
    const std::string url(s.call(boost::beast::http::verb::get, "/url").as_string());
    EXPECT_EQ(url.rfind("quorvane://", 0), 0u) << url;

    s.screenshot();
}
