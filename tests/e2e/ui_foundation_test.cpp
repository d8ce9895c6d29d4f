// The interface's foundation in the real window: installation settings handed
// to the main page only, a command filling the kit's rank tile and champion
// table, cross-origin requests from the app scheme (a direct service request,
// a CORS preflight, static JSON and images) and the static-data fallbacks.

#include "e2e_support.hpp"

using namespace e2e;

namespace {

const fs::path kStatsFixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/stats_service";
constexpr const char* kToken = "e2e-write-token-0123";

// A 1×1 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xd8, 0xf0, 0xff, 0x3f, 0x00, 0x05, 0x7f, 0x02, 0x7e,
    0x3c, 0xc5, 0x1e, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void write(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The static-data services' few files: the fake strips one ".json", hence
// the doubled extensions.
void write_static_fixtures(const fs::path& dir) {
    const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    write(dir / "api/versions.json.json", R"(["15.12.1","15.11.1"])");
    write(dir / "cdn/15.12.1/data/fr_FR/runesReforged.json.json",
          R"([{"id":8100,"name":"Domination","icon":"perk-images/Styles/7200_Domination.png",)"
          R"("slots":[{"runes":[{"id":8112,"name":"Électrocution","icon":"perk-images/e.png"}]}]}])");
    write(dir / "cdn/15.12.1/data/fr_FR/champion.json.json",
          R"({"data":{"Ahri":{"id":"Ahri","key":"103","name":"Ahri","title":"le renard","tags":["Mage"]}}})");
    for (const char* p : {"cdn/15.12.1/img/champion/Ahri.png", "cdn/15.12.1/img/champion/Kai'Sa.png",
                          "images/medals_new/diamond.png",
                          "latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/103.png"})
        write(dir / p, png);
}

void write_installation(const TempHome& home, unsigned short stats_port, unsigned short static_port) {
    const std::string stats = "http://127.0.0.1:" + std::to_string(stats_port);
    const std::string st = "http://127.0.0.1:" + std::to_string(static_port);
    json::object settings{{"serviceBaseUrl", stats},
                          {"writeToken", kToken},
                          {"staticData", {{"dataDragon", st}, {"communityDragon", st}, {"medals", st}, {"wiki", st}}}};
    write_installation_file(home, settings);
}

struct Peer {
    unsigned short port;
    std::unique_ptr<Process> process;
    Peer(const fs::path& dir, const std::string& name) : port(free_port()) {
        fs::create_directories(kOutputDir);
        process = std::make_unique<Process>(
            std::vector<std::string>{QUORVANE_FAKE_PEER, "--dir", dir.string(), "--http", "--cors", "--port",
                                     std::to_string(port)},
            std::map<std::string, std::string>{}, kOutputDir / (name + ".log"));
        for (int i = 0; i < 100; ++i) {
            try {
                if (http(port, boost::beast::http::verb::get, "/", std::nullopt, 1s).status > 0) return;
            } catch (...) {
            }
            std::this_thread::sleep_for(50ms);
        }
        throw std::runtime_error("fake peer did not start");
    }
};

// Waits in the page until `condition` (an expression) holds, then gives
// `result` (an expression); null after 20 s.
json::value wait_in_page(Session& s, const std::string& condition, const std::string& result) {
    return s.execute_async("const done = arguments[arguments.length - 1]; const t0 = Date.now();"
                           "(function poll() { if (" + condition + ") return done(" + result + ");"
                           " if (Date.now() - t0 > 20000) return done(null); setTimeout(poll, 100); })();");
}

const char* kKitRoute = "location.hash = '#/kit?riotId=Z%C3%A9phyr%23EUW&matchId=EUW1_7212345678'; return null;";

} // namespace

TEST(UiFoundation, KitPageFromCommandsServiceAndStaticData) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path static_dir = home.root / "static";
    write_static_fixtures(static_dir);
    Peer stats(kStatsFixtures, "ui-foundation-stats");
    Peer statics(static_dir, "ui-foundation-static");
    write_installation(home, stats.port, statics.port);
    Session s(home, "ui-foundation", {{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats.port)}});

    // The settings reach the main page, not the overlay, and not the DOM.
    EXPECT_EQ(s.execute("return window.__QUORVANE_INSTALLATION__.writeToken;"), json::value(kToken));
    EXPECT_EQ(s.eval_in("overlay", "return typeof window.__QUORVANE_INSTALLATION__;"), json::value("undefined"));

    s.execute(kKitRoute);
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
    EXPECT_EQ(shown.at("rank"),
              json::value("SOLO/DUO : DIAMOND II, 47 LP, 53% de victoires (150 victoires, 131 défaites)"));
    EXPECT_EQ(shown.at("rows").as_array().size(), 2u);
    EXPECT_EQ(shown.at("alerts").as_int64(), 0);
    for (const auto& img : shown.at("images").as_array()) {
        const std::string src(img.as_array()[0].as_string());
        EXPECT_EQ(src.rfind("http://127.0.0.1:" + std::to_string(statics.port) + "/", 0), 0u) << src;
        if (src.find("/15.12.1/") != std::string::npos || src.find("medals") != std::string::npos ||
            src.find("champion-icons") != std::string::npos)
            EXPECT_GT(img.as_array()[1].as_int64(), 0) << src;
    }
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
    EXPECT_EQ(refresh, json::value("Bobsleigh"));
    s.screenshot();
}

TEST(UiFoundation, StaticDataDownFallsBackWithoutError) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    Peer stats(kStatsFixtures, "ui-foundation-fallback-stats");
    const unsigned short nobody = free_port(); // nothing listens there
    write_installation(home, stats.port, nobody);
    Session s(home, "ui-foundation-fallback",
              {{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats.port)}});
    s.execute(kKitRoute);
    auto shown = wait_in_page(
        s,
        "document.querySelector('[data-testid=static]')?.dataset.runes === '0' &&"
        " document.querySelectorAll('[data-testid=champions] a[role=row] img').length === 2",
        "{version: document.querySelector('[data-testid=static]').dataset.version,"
        " srcs: [...document.querySelectorAll('[data-testid=champions] img')].map(i => i.getAttribute('src')),"
        " alerts: document.querySelectorAll('[role=alert]').length}");
    ASSERT_TRUE(shown.is_object()) << "the kit page did not fill in";
    EXPECT_EQ(shown.at("version"), json::value("15.10.1"));
    for (const auto& src : shown.at("srcs").as_array())
        EXPECT_NE(std::string(src.as_string()).find("/cdn/15.10.1/img/champion/"), std::string::npos);
    EXPECT_EQ(shown.at("alerts").as_int64(), 0);
    s.screenshot();
}
