// The first screens in the real window: home (first visit and dashboard),
// "/me", and the profile overview with its live banner, role filter, season
// choice, best champions, paged history and refresh, against a statistics
// service stand-in in this process (so every request it gets can be read).

#include "road_service.hpp"

using namespace e2e;
using namespace road;

namespace {

// The page, driven through WebDriver.
struct Page {
    Session& s;

    // Waits until `condition` (a page expression) holds, then gives `result`;
    // null after 20 s.
    json::value wait(const std::string& condition, const std::string& result = "true") {
        return s.execute_async("const done = arguments[arguments.length - 1]; const t0 = Date.now();"
                               "const $ = (q) => document.querySelector(q); const $$ = (q) => [...document.querySelectorAll(q)];"
                               "const text = (q) => $(q)?.textContent ?? null;"
                               "const byText = (q, t) => $$(q).find(e => e.textContent.trim() === t);"
                               "(function poll() { try { if (" + condition + ") return done(" + result + "); } catch (e) {}"
                               " if (Date.now() - t0 > 20000) return done(null); setTimeout(poll, 100); })();");
    }
    bool until(const std::string& condition) {
        auto r = wait(condition);
        return r.is_bool() && r.as_bool();
    }
    std::string where() { return std::string(s.execute("return location.pathname + location.search;").as_string()); }
    // An in-page move, as a link would make it.
    void go(const std::string& path) {
        s.execute("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate')); return null;",
                  json::array{json::value(path)});
    }
    void click(const std::string& selector) {
        s.execute("document.querySelector(arguments[0]).click(); return null;", json::array{json::value(selector)});
    }
    void click_button(const std::string& name) {
        s.execute("[...document.querySelectorAll('button')].find(b => b.getAttribute('aria-label') === arguments[0]"
                  " || b.textContent.trim() === arguments[0]).click(); return null;",
                  json::array{json::value(name)});
    }
    // Real key presses into the element.
    void type(const std::string& selector, const std::string& text) {
        auto el = s.call(boost::beast::http::verb::post, "/element",
                         json::object{{"using", "css selector"}, {"value", selector}});
        const std::string id(el.as_object().begin()->value().as_string());
        s.call(boost::beast::http::verb::post, "/element/" + id + "/value", json::object{{"text", text}});
    }
    json::value js(const std::string& body) { return s.execute(body); }
};

// True once `check` holds, false after 20 s.
template <class F> bool eventually(F check) {
    for (int i = 0; i < 200; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

const char* kName = "input[aria-label=\"Nom d'invocateur\"]";
const char* kTag = "input[aria-label=\"Tag Riot\"]";

std::map<std::string, std::string> env_for(const Service& service) {
    return {{"QUORVANE_API_URL", service.url()}};
}

void seed_summoner(Page& page, const std::string& name, const std::string& tag) {
    auto r = page.s.invoke("save_cached_summoner",
                           json::object{{"summoner", {{"puuid", kPuuid}, {"gameName", name}, {"tagLine", tag},
                                                      {"summonerLevel", 512}, {"profileIconId", 4568}}}});
    ASSERT_TRUE(r.as_object().contains("ok")) << json::serialize(r);
    // A new load of the page reads the cached summoner afresh.
    page.js("location.assign('/'); return null;");
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        try {
            auto r = page.js("return document.readyState === 'complete' && !!window.__QUORVANE__ &&"
                             " performance.getEntriesByType('navigation')[0]?.name.endsWith('/');");
            if (r.is_bool() && r.as_bool()) return;
        } catch (...) {
        }
    }
    FAIL() << "the page did not load again";
}

} // namespace

TEST(RoadScreens, HomeFirstVisitIndexesAndReportsFailures) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    TempHome home;
    write_installation(home, service, kToken);
    Session s(home, "road-home-first", env_for(service));
    Page page{s};
    ASSERT_TRUE(page.until("byText('div', '● PREMIÈRE VISITE')"));
    ASSERT_TRUE(page.until("$$('option').length === 2 && !!byText('option', 'Saison 2025 — split 2 · en cours')"));
    s.screenshot("home");

    page.type(kName, "Name#euw");
    auto boxes = s.execute("return [document.querySelector(arguments[0]).value, document.querySelector(arguments[1]).value,"
                      " document.activeElement === document.querySelector(arguments[1])];",
                      json::array{json::value(kName), json::value(kTag)});
    EXPECT_EQ(boxes, json::parse(R"(["Name","EUW",true])"));

    page.type(kTag, "\xee\x80\x87"); // Enter
    ASSERT_TRUE(page.until("location.pathname === '/p/Name/EUW'")) << page.where();
    EXPECT_EQ(page.where(), "/p/Name/EUW?season=S2025_2");
    auto posts = service.requests("POST", "/v1/profile/refresh");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("authorization").value_or(""), std::string("Bearer ") + kToken);
    EXPECT_EQ(json::parse(posts[0].body), json::parse(R"({"gameName":"Name","tagLine":"EUW","seasonCode":"S2025_2"})"));

    // A busy service: the translated text, and the retry sends again.
    service.set_refresh(503, {});
    page.go("/");
    ASSERT_TRUE(page.until("!!document.querySelector(\"input[aria-label=\\\"Tag Riot\\\"]\")"));
    page.type(kName, "Other");
    page.type(kTag, "euw\xee\x80\x87");
    auto shown = page.wait("!!$('[role=alert] .loss-text')", "text('[role=alert] .loss-text')");
    EXPECT_EQ(shown, json::value("✗ Le serveur Quorvane est temporairement indisponible. Réessaie dans quelques secondes."));
    page.click_button("↻ Réessayer");
    EXPECT_TRUE(eventually([&] { return service.requests("POST", "/v1/profile/refresh").size() == 3; }));
    EXPECT_EQ(page.where(), "/");
}

TEST(RoadScreens, NoTokenNoRequestAndMeLeadsToSetup) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    TempHome home;
    write_installation(home, service, "");
    Session s(home, "road-home-notoken", env_for(service));
    Page page{s};
    ASSERT_TRUE(page.until("byText('div', '● PREMIÈRE VISITE')"));
    page.type(kName, "Name#euw\xee\x80\x87");
    auto shown = page.wait("!!$('[role=alert] .loss-text')", "text('[role=alert] .loss-text')");
    ASSERT_TRUE(shown.is_string());
    EXPECT_EQ(std::string(shown.as_string()).rfind("✗ Jeton serveur absent de ce build : ", 0), 0u) << shown;
    EXPECT_TRUE(service.requests("POST", "/v1/profile/refresh").empty());
    EXPECT_TRUE(service.requests("OPTIONS", "/v1/profile/refresh").empty());

    // No summoner: "/me" gives way to "/setup", and back skips it.
    page.go("/me");
    ASSERT_TRUE(page.until("location.pathname === '/setup' && !!byText('div', 'BIENVENUE')"));
    page.js("history.back(); return null;");
    EXPECT_TRUE(page.until("location.pathname === '/'")) << page.where();
}

TEST(RoadScreens, DashboardIndexesOwnProfileAndForgetsRecents) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    TempHome home;
    write_installation(home, service, kToken);
    {
        Session s(home, "road-dashboard", env_for(service));
        Page page{s};
        seed_summoner(page, "Zéphyr", "euw");
        ASSERT_TRUE(page.until("!!byText('p', 'Profil pas encore indexé sur cette saison. Une seule action pour récupérer ton rang, ta WR et tes dernières parties.')"));
        EXPECT_TRUE(page.until("!!byText('div', 'AUCUNE PARTIE INDEXÉE')"));
        ASSERT_TRUE(page.until("$$('.qv-home-recent').length === 2"));
        EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-home-recent [data-tone]')].map(e => e.textContent + ' ' + e.dataset.tone);"),
                  json::parse(R"(["70% WR cyan"])"));

        // The service knows the player in another case: stay, and read again.
        service.set_refresh(200, {{"gameName", "zéphyr"}, {"tagLine", "EUW"}},
                            {{"Zéphyr#EUW", profile(kPuuid, "Zéphyr", "EUW", json::value(1), 10, 7)}});
        page.click_button("Indexer mon profil maintenant");
        auto summary = page.wait("!!$('[data-testid=rank-record]')", "text('[data-testid=rank-record]')");
        EXPECT_EQ(summary, json::value("7V 3D · 70% WR · 10 parties"));
        EXPECT_EQ(page.where(), "/");
        EXPECT_EQ(service.requests("POST", "/v1/profile/refresh").size(), 1u);
        EXPECT_GE(service.requests("GET", "/v1/profile/by-riot-id").size(), 2u);
        EXPECT_TRUE(page.until("!!$('a[aria-label=\"Ouvrir le profil complet de Zéphyr\"]')"));
        s.screenshot("home");

        page.click_button("Effacer l'historique des profils récents");
        EXPECT_TRUE(page.until("$$('.qv-home-recent').length === 0"));

        // "/me" with a summoner: its profile, in upper case.
        page.go("/me");
        EXPECT_TRUE(page.until("location.pathname === '/p/Z%C3%A9phyr/EUW'")) << page.where();
        EXPECT_EQ(page.js("return localStorage.getItem('quorvane.dismissed-recents');"),
                  json::value(R"(["cmVjZW50LTE","cmVjZW50LTI"])"));
        // Closing the window ends the program the normal way, storage written.
        s.execute("setTimeout(() => window.webkit.messageHandlers.quorvane.postMessage("
                  "{cmd: 'plugin:window|close', args: {}}), 50); return null;");
        EXPECT_TRUE(s.wait_for_exit(20s));
    }
    // A new run on the same data folder keeps them hidden.
    Session s(home, "road-dashboard-again", env_for(service));
    Page page{s};
    ASSERT_TRUE(page.until("!!$('[data-testid=rank-record]') && $$('.qv-home-tool').length === 3"));
    EXPECT_TRUE(eventually([&] { return !service.requests("GET", "/v1/recent-targets").empty(); }));
    std::this_thread::sleep_for(1s); // its answer drawn
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-home-recent').length;"), json::value(0));
}

TEST(RoadScreens, ProfileOverview) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    service.set_history_size(120);
    service.set_profile("Zéphyr#EUW", profile(kPuuid, "Zéphyr", "EUW", json::value(kNewest), 300, 160));
    service.set_profile("Partiel#EUW", profile(kPartialPuuid, "Partiel", "EUW", json::value(nullptr), 0, 0));
    TempHome home;
    write_installation(home, service, kToken);
    Session s(home, "road-profile", env_for(service));
    Page page{s};
    page.go("/p/Z%C3%A9phyr/EUW?season=S2025_2");

    ASSERT_TRUE(page.until("$$('article').length === 50 && !!$('[data-testid=live-elapsed]') && $$('.qv-cst a[role=row]').length === 5"));
    EXPECT_EQ(page.wait("true", "text('[data-testid=profile-caption]')"),
              json::value("SAISON 2025 — SPLIT 2 · EUW · INDEXÉ EN DIRECT"));
    EXPECT_EQ(page.js("return document.querySelector('.qv-rank-tile').getAttribute('aria-label');"),
              json::value("SOLO/DUO : DIAMOND II, 47 LP, 53% de victoires (150 victoires, 131 défaites)"));
    const std::string kpis = "return [...document.querySelectorAll('.qv-kpi')].map(k => k.querySelector('[data-value]').textContent + '|' + (k.querySelector('.qv-kpi-hint')?.textContent ?? ''));";
    EXPECT_EQ(page.js(kpis), json::parse(R"(["300|160V 140D","53|","3.25|","7.3|","24|","63|"])"));

    // Best champions: five rows and the way to all of them, season kept.
    EXPECT_EQ(page.js("const a = document.querySelector('.qv-cst-see-all'); return [a.textContent, a.getAttribute('href')];"),
              json::parse(R"(["VOIR TOUT 61 →","/p/Z%C3%A9phyr/EUW/champions?season=S2025_2"])"));

    // The live banner.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-live .eyebrow, .qv-live .mono.dim-text, [data-testid=live-elapsed], .qv-live-own a, .qv-live-puuid')].map(e => e.textContent);"),
              json::parse(R"(["En partie","Solo/Duo· #103","12:34","Équipe bleue","Zéphyr#EUW","Équipe rouge","bmFtZWxlc3…"])"));
    auto live = service.requests("GET", "/v1/spectator/by-puuid/");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live[0].target, std::string("/v1/spectator/by-puuid/") + kPuuid + "?root=" + kPuuid);

    // The match list: grouped by day, 50 more on demand.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('section[data-day]')].map(d => d.dataset.day + ':' + d.querySelectorAll('article').length);"),
              json::parse(R"(["2025-06-03:24","2025-06-02:24","2025-06-01:2"])"));
    page.click_button("Charger 50 parties supplémentaires");
    ASSERT_TRUE(page.until("$$('article').length === 100"));
    auto pages = service.requests("GET", "/match-history");
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(param(pages.back(), "beforeMs"), std::to_string(kNewest - 49 * kHour));
    EXPECT_EQ(param(pages.back(), "limit"), "50");
    EXPECT_EQ(param(pages.back(), "queueId"), "420");
    s.screenshot("profile");

    // The role filter: other KPIs, the URL replaced, the history untouched.
    service.clear();
    const auto length = page.js("return history.length;");
    page.click("button[data-role=JUNGLE]");
    // The address changes before the screen has drawn the new role.
    ASSERT_TRUE(page.until("new URLSearchParams(location.search).get('role') === 'JUNGLE' &&"
                           " $('button[data-role=JUNGLE]')?.getAttribute('aria-pressed') === 'true'"));
    EXPECT_EQ(page.js(kpis), json::parse(R"(["10|6V 4D","60|","50.00|","6.5|","30|","50|"])"));
    EXPECT_EQ(page.js("return history.length;"), length);
    EXPECT_EQ(page.js("return document.querySelector('button[data-role=JUNGLE]').getAttribute('aria-pressed');"), json::value("true"));
    EXPECT_EQ(page.js("return document.querySelectorAll('article').length;"), json::value(100));
    for (const auto& r : service.requests("GET", "/match-history")) EXPECT_FALSE(param(r, "position")) << r.target;

    // Another season reaches the statistics requests.
    service.clear();
    page.js("const s = document.querySelector('select[aria-label=Saison]');"
            "Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, 'S2025_1');"
            "s.dispatchEvent(new Event('change', {bubbles: true})); return null;");
    ASSERT_TRUE(page.until("new URLSearchParams(location.search).get('season') === 'S2025_1' && $$('article').length === 50"));
    for (const char* part : {"/role-stats", "/champion-stats", "/performance-stats", "/match-history", "/v1/profile/by-riot-id"}) {
        auto got = service.requests("GET", part);
        ASSERT_FALSE(got.empty()) << part;
        EXPECT_EQ(param(got.back(), "season"), "S2025_1") << got.back().target;
    }

    // "ACTUALISER" sends the refresh and reads the profile again.
    service.clear();
    service.set_refresh(200, {{"gameName", "Zéphyr"}, {"tagLine", "EUW"}});
    page.click_button("Rafraîchir les données");
    EXPECT_TRUE(eventually([&] { return service.requests("POST", "/v1/profile/refresh").size() == 1; }));
    EXPECT_TRUE(eventually([&] { return !service.requests("GET", "/v1/profile/by-riot-id").empty(); }));
    ASSERT_TRUE(page.until("!!byText('button', '↻ ACTUALISER')"));
    EXPECT_EQ(page.where().find("/p/Z%C3%A9phyr/EUW?"), 0u);

    // Never indexed: the partial notice and no live request.
    service.clear();
    page.go("/p/Partiel/EUW");
    ASSERT_TRUE(page.until("!!byText('div', 'PROFIL PARTIEL') && !!byText('button', '▶ INDEXATION COMPLÈTE')"));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(service.requests("GET", "/v1/spectator/").empty());

    // Unknown: the error box; a refresh that answers another spelling moves
    // to it, query kept, in place of the current entry.
    page.go("/p/Nobody/EUW?season=all");
    auto error = page.wait("!!byText('div', 'ERREUR.')", "text('[role=alert] p')");
    EXPECT_EQ(error, json::value("Ce joueur n'a pas été trouvé. Vérifie le pseudo ou utilise « Fusionner » si le compte a été renommé."));
    service.set_refresh(200, {{"gameName", "NoBody"}, {"tagLine", "EUW"}});
    const auto before = page.js("return history.length;");
    page.click_button("Lancer une indexation complète");
    EXPECT_TRUE(page.until("location.pathname === '/p/NoBody/EUW'")) << page.where();
    EXPECT_EQ(page.where(), "/p/NoBody/EUW?season=all");
    EXPECT_EQ(page.js("return history.length;"), before);
}
