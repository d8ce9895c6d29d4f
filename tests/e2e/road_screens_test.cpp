// The first screens in the real window: home (first visit and dashboard),
// "/me", and the profile overview with its live banner, role filter, season
// choice, best champions, paged history and refresh, against a statistics
// service stand-in in this process (so every request it gets can be read).

#include "service_support.hpp"

using namespace e2e;

namespace {

// Written into the installation file as writeToken, and expected back on the refresh request as
// "Bearer " followed by this text.
constexpr const char* kToken = "e2e-road-token-4242";
// The player behind the statistics routes and the live game. The id is part of the route paths, so
// a profile has to carry it for its overview to be filled.
constexpr const char* kPuuid = "cHV1aWQtcm9hZA";
// The second player has one route of its own, an empty match history, which suits a profile with
// no games.
constexpr const char* kPartialPuuid = "cGFydGllbA";
json::object rank(int wins, int losses) {
    return {{"queueType", "RANKED_SOLO_5x5"}, {"tier", "DIAMOND"}, {"division", "II"}, {"leaguePoints", 47},
            {"wins", wins}, {"losses", losses}, {"hotStreak", false}};
}

// A null `crawled` makes the profile one that was never indexed; a number makes it an indexed one.
// Losses are derived as games - wins, so wins must not exceed games. The rank entry stays at 150
// wins and 131 losses whatever the aggregate says, which lets a test tell which of the two a
// figure on screen was drawn from.
json::object profile(const std::string& puuid, const std::string& name, const std::string& tag, json::value crawled,
                     int games, int wins) {
    return {{"puuid", puuid}, {"gameName", name}, {"tagLine", tag}, {"region", "euw"}, {"summonerLevel", 512},
            {"profileIconId", 4568}, {"lastCrawledAt", crawled}, {"ranks", json::array{rank(150, 131)}},
            {"topMasteries", json::array()}, {"masteryScore", 1234}, {"championsPlayed", 61},
            {"aggregate", {{"gamesCount", games}, {"wins", wins}, {"losses", games - wins}, {"avgKda", 3.25},
                           {"avgCsPerMin", 7.25}, {"avgVisionScore", 24.4}, {"topChampions", json::array()}}}};
}

// Kills, deaths and assists are totals over the role's games, while the avg fields are already
// averages. `kp` is a fraction: 0.5 is drawn as 50.
json::object role(const char* position, int games, int wins, int kills, int deaths, int assists, double kp) {
    return {{"position", position}, {"games", games}, {"wins", wins}, {"kills", kills}, {"deaths", deaths},
            {"assists", assists}, {"avgCsPerMin", 6.5}, {"avgVisionScore", 30}, {"avgDamagePerMinute", 600},
            {"avgKillParticipation", kp}};
}

class Service : public ServiceStandIn {
public:
    // The handlers are registered once and read the members when a request arrives, so a test can
    // change the answers while the window is open. They capture `this`, which ties them to this
    // one object.
    Service() {
        json_route("GET", "/v1/seasons", [](const RecordedRequest&) {
            // Exactly one season is current and has no end. The home screen's list marks it "en
            // cours", and it is the one sent when the user chooses nothing.
            return json::value(json::array{
                json::object{{"code", "S2025_1"}, {"label", "Saison 2025 — split 1"}, {"startAt", 1}, {"endAt", 2}, {"isCurrent", false}},
                json::object{{"code", "S2025_2"}, {"label", "Saison 2025 — split 2"}, {"startAt", 2}, {"endAt", nullptr}, {"isCurrent", true}}});
        });
        // The installation file points the static-data hosts at this same peer, so their version
        // list is answered here too.
        json_route("GET", "/api/versions", [](const RecordedRequest&) { return json::value(json::array{"15.12.1"}); });
        route("GET", "/v1/recent-targets", [this](const RecordedRequest&) {
            // One player with 7 wins in 10 games, and one with no games and no rank, for whom no
            // win rate can be given.
            return ok(json::array{
                json::object{{"puuid", "cmVjZW50LTE"}, {"gameName", "Lointain"}, {"tagLine", "EUW"}, {"lastCrawledAt", 1},
                             {"gamesIndexed", 10}, {"wins", 7}, {"losses", 3}, {"soloRank", rank(7, 3)}},
                json::object{{"puuid", "cmVjZW50LTI"}, {"gameName", "Vide"}, {"tagLine", "000"}, {"lastCrawledAt", 1},
                             {"gamesIndexed", 0}, {"wins", 0}, {"losses", 0}, {"soloRank", nullptr}}});
        });
        route("GET", "/v1/profile/by-riot-id", [this](const RecordedRequest& r) {
            std::lock_guard lock(mutex_);
            // The key is the decoded "name#tag" and the match is exact, case included: a profile
            // stored as "Zéphyr#EUW" is not found under "zéphyr#EUW". An absent parameter looks up
            // the empty key, and a miss gives a 404.
            const auto found = profiles_.find(param(r, "riotId").value_or(""));
            if (found == profiles_.end()) return FakeResponse::json(R"({"error":"not found"})", 404);
            return ok(found->second);
        });
        const std::string p = std::string("/v1/players/") + kPuuid;
        route("GET", p + "/role-stats", [this](const RecordedRequest&) {
            // The second role is spelled in lower case and has zero deaths. The role filter test
            // relies on both: the button is JUNGLE, and the ratio must come out without a division
            // by zero.
            return ok(json::array{role("MIDDLE", 300, 160, 2100, 900, 2500, 0.61), role("jungle", 10, 6, 20, 0, 30, 0.5)});
        });
        route("GET", p + "/champion-stats", [this](const RecordedRequest&) {
            json::array rows;
            // Seven rows, two more than the overview shows, so the full champions screen can be
            // told apart by having more than five.
            for (int i = 0; i < 7; ++i)
                rows.push_back(json::object{{"championId", 100 + i}, {"championName", "Champ" + std::to_string(i)},
                                            {"games", 40 - i}, {"wins", 22}, {"kills", 200}, {"deaths", 100},
                                            {"assists", 300}, {"avgCsPerMin", 7.5}, {"avgDamage", 20000},
                                            {"avgVision", 20}, {"avgKillParticipation", 0.6}});
            return ok(rows);
        });
        route("GET", p + "/performance-stats", [this](const RecordedRequest&) {
            // avgKillParticipation is a fraction here as well; 0.634 becomes the 63 of the
            // overview's last figure.
            return ok(json::object{{"gamesCount", 300}, {"pentaKills", 0}, {"quadraKills", 0}, {"tripleKills", 1},
                                   {"doubleKills", 9}, {"firstBloodKills", 3}, {"firstBloodAssists", 2},
                                   {"firstTowerKills", 1}, {"avgKillParticipation", 0.634}, {"avgSoloKills", 1},
                                   {"avgDamagePerMinute", 700}, {"avgGoldPerMinute", 400}, {"magicDamageShare", 0.5},
                                   {"physicalDamageShare", 0.4}, {"trueDamageShare", 0.1}, {"avgPings", 3},
                                   {"avgControlWards", 2}});
        });
        route("GET", p + "/activity-timeline", [this](const RecordedRequest&) {
            return ok(json::object{{"heatmap", json::array()}, {"currentStreak", {{"isWinStreak", true}, {"length", 2}}},
                                   {"lpHistory", json::array()}, {"totalPlaySeconds", 0}, {"dailyPlaySeconds", json::array()}});
        });
        // No lock is taken here because history() takes it; std::mutex is not recursive, so
        // locking in both places would hang.
        route("GET", p + "/match-history", [this](const RecordedRequest& r) { return ok(history(r)); });
        route("GET", std::string("/v1/players/") + kPartialPuuid + "/match-history",
              [this](const RecordedRequest&) { return ok(json::array()); });
        route("GET", std::string("/v1/spectator/by-puuid/") + kPuuid, [this](const RecordedRequest&) {
            // The second participant has neither name nor tag, so the banner has to fall back on a
            // shortened id. Teams 100 and 200 are drawn as the blue and the red side.
            json::array players{
                json::object{{"puuid", kPuuid}, {"gameName", "Zéphyr"}, {"tagLine", "EUW"}, {"teamId", 100}, {"championId", 103}, {"lastCrawledAt", 1}},
                json::object{{"puuid", "bmFtZWxlc3MtcGxheWVy"}, {"gameName", nullptr}, {"tagLine", nullptr}, {"teamId", 200}, {"championId", 238}, {"lastCrawledAt", nullptr}}};
            // A gameLength of 754 seconds is 12 minutes and 34 seconds, the "12:34" that the
            // profile test expects.
            return ok(json::object{{"gameStartTime", 0}, {"gameLength", 754}, {"queueId", 420}, {"participants", players}});
        });
        route("POST", "/v1/profile/refresh", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            // A failing status returns before the profiles are touched, so a refused refresh makes
            // nothing appear.
            if (refresh_status_ != 200) return cors(FakeResponse::json(R"({"error":"busy"})", refresh_status_));
            // Copied under the lock before the answer leaves, so a page that reads the profile
            // again after the refresh finds the new one. The list is kept, and a repeated refresh
            // writes the same entries again.
            for (auto& [k, v] : on_refresh_) profiles_[k] = v;
            return cors(FakeResponse::json(json::serialize(refresh_answer_)));
        });
    }

    void set_profile(const std::string& riot_id, json::object p) {
        std::lock_guard lock(mutex_);
        profiles_[riot_id] = std::move(p);
    }
    // The answer of the next refreshes, and the profiles that appear with them.
    void set_refresh(unsigned status, json::object answer, std::map<std::string, json::object> appear = {}) {
        std::lock_guard lock(mutex_);
        refresh_status_ = status;
        refresh_answer_ = std::move(answer);
        // Replaced, not merged: a call without `appear` empties the list. Profiles that an earlier
        // refresh already copied into profiles_ stay there.
        on_refresh_ = std::move(appear);
    }
    void set_history_size(int n) {
        std::lock_guard lock(mutex_);
        history_size_ = n;
    }

private:
    // Takes the lock itself, so callers must not hold it. The size is read at request time; paging
    // by `limit` and `beforeMs` is left to hourly_history_page.
    json::array history(const RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        return hourly_history_page(r, history_size_);
    }

    // Guards the members below, which the test changes while requests from the page may be in
    // progress.
    mutable std::mutex mutex_;
    std::map<std::string, json::object> profiles_;
    unsigned refresh_status_ = 200;
    json::object refresh_answer_{{"gameName", "Name"}, {"tagLine", "EUW"}};
    std::map<std::string, json::object> on_refresh_;
    int history_size_ = 0;
};

void write_installation(const TempHome& home, const Service& service, const std::string& token) {
    // The qualified name picks the header's function, which takes the address as text. An empty
    // token is passed on as it is, which gives an installation without one.
    e2e::write_installation(home, service.url(), token);
}

const char* kName = "input[aria-label=\"Nom d'invocateur\"]";
const char* kTag = "input[aria-label=\"Tag Riot\"]";

std::map<std::string, std::string> env_for(const Service& service) {
    return {{"QUORVANE_API_URL", service.url()}};
}

// Stores a summoner through the program's own command and reloads the page. The id is kPuuid
// whatever the name. An ASSERT or FAIL in here ends this helper, not the test that called it, so
// the caller's next wait is what stops the test.
void seed_summoner(Page& page, const std::string& name, const std::string& tag) {
    auto r = page.s.invoke("save_cached_summoner",
                           json::object{{"summoner", {{"puuid", kPuuid}, {"gameName", name}, {"tagLine", tag},
                                                      {"summonerLevel", 512}, {"profileIconId", 4568}}}});
    ASSERT_TRUE(r.as_object().contains("ok")) << json::serialize(r);
    // A new load of the page reads the cached summoner afresh.
    page.js("location.assign('/'); return null;");
    // A hundred tries with a 100 ms pause before each, so it gives up after ten seconds or a
    // little more.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        try {
            // The document must be complete, the program's bridge object present, and the load
            // itself one of "/". Without a navigation entry the expression is undefined and not a
            // boolean, hence the is_bool test below.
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
    // Declared before the session, so it is destroyed after it: the window is gone before the
    // service it talks to.
    Service service;
    TempHome home;
    write_installation(home, service, kToken);
    Session s(home, "road-home-first", env_for(service));
    Page page{s};
    ASSERT_TRUE(page.until("byText('div', '● PREMIÈRE VISITE')"));
    ASSERT_TRUE(page.until("$$('option').length === 2 && !!byText('option', 'Saison 2025 — split 2 · en cours')"));
    s.screenshot("home");

    // The whole Riot ID goes into the name field. The '#' is expected to split it: "Name" stays,
    // "euw" becomes "EUW" in the tag field, and the focus moves there.
    page.type(kName, "Name#euw");
    // The three values are read in one script, so they describe the same moment.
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
    // One request from the first entry, one for "Other" and one from the retry make three. The
    // click returns before the request arrives, hence the polling.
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
    // rfind with position 0 tests for a prefix; what follows the colon is left open.
    EXPECT_EQ(std::string(shown.as_string()).rfind("✗ Jeton serveur absent de ce build : ", 0), 0u) << shown;
    EXPECT_TRUE(service.requests("POST", "/v1/profile/refresh").empty());
    // A cross-origin POST with an Authorization header is preceded by an OPTIONS request, so this
    // also catches an attempt that got no further than the preflight.
    EXPECT_TRUE(service.requests("OPTIONS", "/v1/profile/refresh").empty());

    // No summoner: "/me" gives way to "/setup", and back skips it.
    page.go("/me");
    ASSERT_TRUE(page.until("location.pathname === '/setup' && !!byText('div', 'BIENVENUE')"));
    // One step back must reach "/". Had "/setup" been pushed on top of "/me", the step would land
    // on "/me" and be sent to "/setup" again.
    page.js("history.back(); return null;");
    EXPECT_TRUE(page.until("location.pathname === '/'")) << page.where();
}

TEST(RoadScreens, DashboardIndexesOwnProfileAndForgetsRecents) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    TempHome home;
    write_installation(home, service, kToken);
    {
        // The inner block ends this session before the second one opens the same data folder.
        Session s(home, "road-dashboard", env_for(service));
        Page page{s};
        seed_summoner(page, "Zéphyr", "euw");
        ASSERT_TRUE(page.until("!!byText('p', 'Profil pas encore indexé sur cette saison. Une seule action pour récupérer ton rang, ta WR et tes dernières parties.')"));
        EXPECT_TRUE(page.until("!!byText('div', 'AUCUNE PARTIE INDEXÉE')"));
        ASSERT_TRUE(page.until("$$('.qv-home-recent').length === 2"));
        // Two cards but a single badge: 7 wins in 10 games give 70%, and the player without games
        // gets none.
        EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-home-recent [data-tone]')].map(e => e.textContent + ' ' + e.dataset.tone);"),
                  json::parse(R"(["70% WR cyan"])"));

        // The service knows the player in another case: stay, and read again.
        service.set_refresh(200, {{"gameName", "zéphyr"}, {"tagLine", "EUW"}},
                            {{"Zéphyr#EUW", profile(kPuuid, "Zéphyr", "EUW", json::value(1), 10, 7)}});
        page.click_button("Indexer mon profil maintenant");
        auto summary = page.wait("!!$('[data-testid=rank-record]')", "text('[data-testid=rank-record]')");
        // These are the aggregate's 7 wins and 3 losses, not the 150 and 131 of the rank entry.
        EXPECT_EQ(summary, json::value("7V 3D · 70% WR · 10 parties"));
        EXPECT_EQ(page.where(), "/");
        EXPECT_EQ(service.requests("POST", "/v1/profile/refresh").size(), 1u);
        // At least two reads: the one that found nothing, and the one after the refresh that found
        // the profile.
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
    // A count of zero also holds before anything is drawn, so checking at once would prove
    // nothing.
    std::this_thread::sleep_for(1s); // its answer drawn
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-home-recent').length;"), json::value(0));
}

TEST(RoadScreens, ProfileOverview) {
    E2E_REQUIRE_DISPLAY();
    Service service;
    // Enough for two full pages of 50 with 20 matches left over.
    service.set_history_size(120);
    service.set_profile("Zéphyr#EUW", profile(kPuuid, "Zéphyr", "EUW", json::value(kNewest), 300, 160));
    service.set_profile("Partiel#EUW", profile(kPartialPuuid, "Partiel", "EUW", json::value(nullptr), 0, 0));
    TempHome home;
    write_installation(home, service, kToken);
    Session s(home, "road-profile", env_for(service));
    Page page{s};
    page.go("/p/Z%C3%A9phyr/EUW?season=S2025_2");

    // The matches, the live banner and the champion rows come from separate requests. The checks
    // below mostly read the page once without waiting, so all three must be there first.
    ASSERT_TRUE(page.until("$$('article').length === 50 && !!$('[data-testid=live-elapsed]') && $$('.qv-cst a[role=row]').length === 5"));
    // The condition is trivially true; wait() is used for its `text` helper, which a plain js()
    // call does not have.
    EXPECT_EQ(page.wait("true", "text('[data-testid=profile-caption]')"),
              json::value("SAISON 2025 — SPLIT 2 · EUW · INDEXÉ EN DIRECT"));
    // 150 wins in 281 games are 53.4%, shown as 53%.
    EXPECT_EQ(page.js("return document.querySelector('.qv-rank-tile').getAttribute('aria-label');"),
              json::value("SOLO/DUO : DIAMOND II, 47 LP, 53% de victoires (150 victoires, 131 défaites)"));
    const std::string kpis = "return [...document.querySelectorAll('.qv-kpi')].map(k => k.querySelector('[data-value]').textContent + '|' + (k.querySelector('.qv-kpi-hint')?.textContent ?? ''));";
    // Games with wins and losses, win rate (160 of 300 is 53.3), KDA, CS per minute (7.25 shown as
    // 7.3), vision (24.4 shown as 24) and kill participation. A tile without a hint leaves nothing
    // after the bar.
    EXPECT_EQ(page.js(kpis), json::parse(R"(["300|160V 140D","53|","3.25|","7.3|","24|","63|"])"));

    // Best champions: five rows and the way to all of them, season kept.
    EXPECT_EQ(page.js("const a = document.querySelector('.qv-cst-see-all'); return [a.textContent, a.getAttribute('href')];"),
              json::parse(R"(["VOIR TOUT 61 →","/p/Z%C3%A9phyr/EUW/champions?season=S2025_2"])"));

    // A titled cell of a row is what the pointer meets there, so its title
    // shows; a press on the row's lines still opens the match (checked below).
    EXPECT_EQ(page.js("const c = document.querySelector('article [title=\"Trinket (ward)\"]'); c.scrollIntoView({block: 'center'});"
                      " const r = c.getBoundingClientRect();"
                      " return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)?.closest('[title]')?.getAttribute('title') ?? null;"),
              json::value("Trinket (ward)"));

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
    // The fiftieth match, at index 49, is the oldest one shown. The service returns matches
    // strictly before that time, so the next page starts at index 50 with no repeat and no gap.
    EXPECT_EQ(param(pages.back(), "beforeMs"), std::to_string(kNewest - 49 * kHour));
    EXPECT_EQ(param(pages.back(), "limit"), "50");
    EXPECT_EQ(param(pages.back(), "queueId"), "420");
    s.screenshot("profile");

    // The role filter: other KPIs, the URL replaced, the history untouched.
    service.clear();
    const auto length = page.js("return history.length;");
    page.click("button[data-role=JUNGLE]");
    // The address changes before the screen draws the role's figures.
    ASSERT_TRUE(page.until("new URLSearchParams(location.search).get('role') === 'JUNGLE'"
                           " && $('button[data-role=JUNGLE]').getAttribute('aria-pressed') === 'true'"));
    // From the "jungle" row: 6 wins in 10 games are 60%, and 20 kills plus 30 assists over zero
    // deaths, counted as one, give 50.00.
    EXPECT_EQ(page.js(kpis), json::parse(R"(["10|6V 4D","60|","50.00|","6.5|","30|","50|"])"));
    // An unchanged length shows that the address was replaced; a pushed entry would have made it
    // one longer.
    EXPECT_EQ(page.js("return history.length;"), length);
    EXPECT_EQ(page.js("return document.querySelector('button[data-role=JUNGLE]').getAttribute('aria-pressed');"), json::value("true"));
    EXPECT_EQ(page.js("return document.querySelectorAll('article').length;"), json::value(100));
    for (const auto& r : service.requests("GET", "/match-history")) EXPECT_FALSE(param(r, "position")) << r.target;

    // Another season reaches the statistics requests.
    service.clear();
    page.choose("select[aria-label=Saison]", "S2025_1");
    // The list had grown to 100 matches, so a count of 50 means it was started again for the new
    // season.
    ASSERT_TRUE(page.until("new URLSearchParams(location.search).get('season') === 'S2025_1' && $$('article').length === 50"));
    for (const char* part : {"/role-stats", "/champion-stats", "/performance-stats", "/match-history", "/v1/profile/by-riot-id"}) {
        auto got = service.requests("GET", part);
        ASSERT_FALSE(got.empty()) << part;
        // The last request of each kind is compared, as earlier ones may still carry the previous
        // season.
        EXPECT_EQ(param(got.back(), "season"), "S2025_1") << got.back().target;
    }

    // "ACTUALISER" sends the refresh and reads the profile again.
    service.clear();
    service.set_refresh(200, {{"gameName", "Zéphyr"}, {"tagLine", "EUW"}});
    page.click_button("Rafraîchir les données");
    EXPECT_TRUE(eventually([&] { return service.requests("POST", "/v1/profile/refresh").size() == 1; }));
    EXPECT_TRUE(eventually([&] { return !service.requests("GET", "/v1/profile/by-riot-id").empty(); }));
    // The button shows its resting label again, so the refresh has ended before the next step
    // clears the record.
    ASSERT_TRUE(page.until("!!byText('button', '↻ ACTUALISER')"));
    EXPECT_EQ(page.where().find("/p/Z%C3%A9phyr/EUW?"), 0u);

    // Never indexed: the partial notice and no live request.
    service.clear();
    page.go("/p/Partiel/EUW");
    ASSERT_TRUE(page.until("!!byText('div', 'PROFIL PARTIEL') && !!byText('button', '▶ INDEXATION COMPLÈTE')"));
    // The absence of a request cannot be waited for, so the page gets a fixed half second in which
    // to send one.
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

    // The best champions' "VOIR TOUT" and a row of the champions screen move
    // inside the page: a mark left on the window outlives both clicks, as
    // no load of the document would.
    page.go("/p/Z%C3%A9phyr/EUW?season=S2025_2");
    ASSERT_TRUE(page.until("$$('.qv-cst a[role=row]').length === 5 && !!$('.qv-cst-see-all')"));
    page.js("window.__stillThisPage = true; return null;");
    page.press(".qv-cst-see-all");
    // More than five rows can only be the full list, as the overview stops at five.
    ASSERT_TRUE(page.until("location.pathname === '/p/Z%C3%A9phyr/EUW/champions' && $$('.qv-cst a[role=row]').length > 5")) << page.where();
    const auto row = page.js("return document.querySelector('.qv-cst a[role=row]').getAttribute('href');");
    ASSERT_TRUE(row.is_string());
    page.press(".qv-cst a[role=row]");
    // json::serialize turns the address into a quoted script literal, so it can be placed in the
    // condition as it is.
    EXPECT_TRUE(page.until("location.pathname + location.search === " + json::serialize(row))) << page.where();
    EXPECT_EQ(page.js("return window.__stillThisPage === true;"), json::value(true));

    // A real press on a match row's figures opens the match, in the page too.
    page.go("/p/Z%C3%A9phyr/EUW?season=S2025_2");
    ASSERT_TRUE(page.until("$$('article').length >= 50"));
    const auto match = page.js("return document.querySelector('article').dataset.matchId;");
    // The driver clicks in the middle of the element and whatever lies on top there receives it,
    // so this fails if something covers the line and swallows the press.
    page.press("article .qv-mr-kda-line");
    EXPECT_TRUE(page.until("location.pathname === '/m/' + " + json::serialize(match))) << page.where();
    EXPECT_EQ(page.js("return window.__stillThisPage === true;"), json::value(true));
}
