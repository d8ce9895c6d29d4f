// The interface's foundation in the real window: installation settings handed
// to the main page only, a command filling the kit's rank tile and champion
// table, cross-origin requests from the app scheme (a direct service request,
// a CORS preflight, static JSON and images) and the static-data fallbacks.

#include "interface_peers.hpp"

using namespace e2e;

namespace {

// Opens the kit page twice against local peers that serve folders of files, once with static data
// available and once with a port where nothing answers. In both tests the fixtures and the
// installation file come first, then the session, then the route change, and a single page script
// gathers what the checks need. The first test also follows the write token: present in the main
// page, absent from the overlay and the DOM, and accepted in a cross-origin request.
const fs::path kStatsFixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/stats_service";
constexpr const char* kToken = "e2e-write-token-0123";

// The static-data services' few files: the fake strips one ".json", hence
// the doubled extensions.
void write_static_fixtures(const fs::path& dir) {
    const std::string& png = kOnePixelPng;
    // The first version listed is also the folder name under cdn below; keep the two the same, or
    // the page's requests won't find their files.
    write_text(dir / "api/versions.json.json", R"(["15.12.1","15.11.1"])");
    // Two ids in all, the style 8100 and its rune 8112, matching the data-runes of 2 that the page
    // test waits for.
    write_text(dir / "cdn/15.12.1/data/fr_FR/runesReforged.json.json",
          R"([{"id":8100,"name":"Domination","icon":"perk-images/Styles/7200_Domination.png",)"
          R"("slots":[{"runes":[{"id":8112,"name":"Électrocution","icon":"perk-images/e.png"}]}]}])");
    write_text(dir / "cdn/15.12.1/data/fr_FR/champion.json.json",
          R"({"data":{"Ahri":{"id":"Ahri","key":"103","name":"Ahri","title":"le renard","tags":["Mage"]}}})");
    for (const char* p : {"cdn/15.12.1/img/champion/Ahri.png", "cdn/15.12.1/img/champion/Kai'Sa.png",
                          "images/medals_new/diamond.png",
                          "latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/103.png"})
        write_text(dir / p, png);
}

// Only the part after # changes, so the page isn't loaded again. %23 is the # inside the Riot ID,
// and %C3%A9 its é.
const char* kKitRoute = "location.hash = '#/kit?riotId=Z%C3%A9phyr%23EUW&matchId=EUW1_7212345678'; return null;";

} // namespace

TEST(UiFoundation, KitPageFromCommandsServiceAndStaticData) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path static_dir = home.root / "static";
    write_static_fixtures(static_dir);
    FolderPeer stats(kStatsFixtures, "ui-foundation-stats");
    FolderPeer statics(static_dir, "ui-foundation-static");
    write_installation(home, stats.port, statics.port, kToken);
    Session s(home, "ui-foundation", {{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats.port)}});

    // The settings reach the main page, not the overlay, and not the DOM.
    EXPECT_EQ(s.execute("return window.__QUORVANE_INSTALLATION__.writeToken;"), json::value(kToken));
    EXPECT_EQ(s.eval_in("overlay", "return typeof window.__QUORVANE_INSTALLATION__;"), json::value("undefined"));

    s.execute(kKitRoute);
    // `complete` is also true for an image that failed, so this only waits until loading is over;
    // the widths are checked further down.
    auto shown = wait_in_page(
        s,
        "document.querySelector('[data-testid=timeline]')?.dataset.events === '2' &&"
        " document.querySelector('[data-testid=static]')?.dataset.runes === '2' &&"
        " [...document.images].length >= 4 && [...document.images].every(i => i.complete)",
        "{rank: document.querySelector('[data-testid=rank] [role=group]').getAttribute('aria-label'),"
        " rows: [...document.querySelectorAll('[data-testid=champions] a[role=row]')].map(r => r.getAttribute('aria-label')),"
        " images: [...document.images].map(i => [i.getAttribute('src'), i.naturalWidth]),"
        " alerts: document.querySelectorAll('[role=alert]').length,"
        " html: document.documentElement.outerHTML}");
    ASSERT_TRUE(shown.is_object()) << "the kit page did not fill in";
    // 150 wins out of 281 games is 53.4%, shown as 53%.
    EXPECT_EQ(shown.at("rank"),
              json::value("SOLO/DUO : DIAMOND II, 47 LP, 53% de victoires (150 victoires, 131 défaites)"));
    EXPECT_EQ(shown.at("rows").as_array().size(), 2u);
    EXPECT_EQ(shown.at("alerts").as_int64(), 0);
    for (const auto& img : shown.at("images").as_array()) {
        const std::string src(img.as_array()[0].as_string());
        // rfind at position 0 tests for a prefix: an image from any other host fails. A width
        // above zero is asked only of the paths named below.
        EXPECT_EQ(src.rfind("http://127.0.0.1:" + std::to_string(statics.port) + "/", 0), 0u) << src;
        if (src.find("/15.12.1/") != std::string::npos || src.find("medals") != std::string::npos ||
            src.find("champion-icons") != std::string::npos) {
            EXPECT_GT(img.as_array()[1].as_int64(), 0) << src;
        }
    }
    // This is the markup as it stood once the page had filled in, so a token in an attribute would
    // be found as well as one in the text.
    EXPECT_EQ(std::string(shown.at("html").as_string()).find(kToken), std::string::npos);

    // The profile refresh's preflight (Authorization, Content-Type) passes.
    auto refresh = s.execute_async(R"JS(
const done = arguments[arguments.length - 1];
const s = window.__QUORVANE_INSTALLATION__;
fetch(s.serviceBaseUrl + "/v1/profile/refresh", {method: "POST",
  headers: {"Content-Type": "application/json", Authorization: "Bearer " + s.writeToken},
  body: JSON.stringify({gameName: "Zéphyr", tagLine: "EUW", seasonCode: null})})
  .then(r => r.json()).then(j => done(j.gameName), e => done("failed: " + e));
)JS");
    // The name comes from the peer's reply, not from the "Zéphyr" sent. A refused preflight would
    // give a text starting with "failed: ".
    EXPECT_EQ(refresh, json::value("Bobsleigh"));
    s.screenshot();
}

TEST(UiFoundation, StaticDataDownFallsBackWithoutError) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    FolderPeer stats(kStatsFixtures, "ui-foundation-fallback-stats");
    const unsigned short nobody = free_port(); // nothing listens there
    write_installation(home, stats.port, nobody, kToken);
    Session s(home, "ui-foundation-fallback",
              {{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats.port)}});
    s.execute(kKitRoute);
    // Waits for the img elements, not for their loading, as nothing can answer for them here.
    auto shown = wait_in_page(
        s,
        "document.querySelector('[data-testid=static]')?.dataset.runes === '0' &&"
        " document.querySelectorAll('[data-testid=champions] a[role=row] img').length === 2",
        "{version: document.querySelector('[data-testid=static]').dataset.version,"
        " srcs: [...document.querySelectorAll('[data-testid=champions] img')].map(i => i.getAttribute('src')),"
        " alerts: document.querySelectorAll('[role=alert]').length}");
    ASSERT_TRUE(shown.is_object()) << "the kit page did not fill in";
    // With no host to ask, the version has to come from the program itself; the fixtures above
    // name only 15.12.1 and 15.11.1.
    EXPECT_EQ(shown.at("version"), json::value("15.10.1"));
    for (const auto& src : shown.at("srcs").as_array())
        EXPECT_NE(std::string(src.as_string()).find("/cdn/15.10.1/img/champion/"), std::string::npos);
    EXPECT_EQ(shown.at("alerts").as_int64(), 0);
    s.screenshot();
}
