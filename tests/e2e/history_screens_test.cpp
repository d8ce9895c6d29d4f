// The rest of a profile in the real window: the match history with its
// activity heatmap (day filter, role and champion filters, pages, seasons,
// comparison, PNG copy to the X clipboard), the co-player screens and the
// champion screens, against a statistics service stand-in in this process.

#include "service_support.hpp"

#include <ctime>

using namespace e2e;

namespace {

constexpr const char* kToken = "e2e-history-token-4242";
constexpr const char* kPuuid = "cHV1aWQtaGlzdG9yeQ";
// Milliseconds, as is everything this constant is added to or taken from: game times, season
// bounds and the day window sent as fromMs and toMs.
constexpr std::int64_t kDay = 24 * kHour;

// Read once per test through Fixture, so the seasons, the heatmap days and the expected counts all
// start from the same instant even if the test runs for a while.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The local calendar date of an instant, as the heatmap writes it.
std::string local_date(std::int64_t ms) {
    // time_t counts seconds, so the milliseconds are dropped before the conversion to the
    // process's time zone.
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // The format gives ten characters plus the terminator, which fits in sixteen for a four-digit
    // year.
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
    return out;
}

// 00:00 UTC of a "YYYY-MM-DD" date, in epoch milliseconds.
std::int64_t utc_midnight(const std::string& date) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0: "2025-03-09" becomes 125, 2 and 9.
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    // timegm reads the fields as UTC whatever the local time zone; mktime would shift the result
    // by the local offset, and the fromMs and toMs checks would then depend on the machine.
    return static_cast<std::int64_t>(::timegm(&tm)) * 1000;
}

// Rows are a pure function of the index, so the co-player test can work out its pages, sort order
// and search hits by hand. For i = 10: co-1010-puuid, Ally10#KR1, 40 games in total, 4 together
// and 2 of them won.
json::object coplayer(int i) {
    // Every fifth one has no Riot ID; the first ten were never met as allies.
    const bool named = i % 5 != 4;
    // Zero games together leaves no win rate to compute, which gives the sort on that column ten
    // rows to put last.
    const int with = i < 10 ? 0 : i % 7 + 1;
    return {{"puuid", "co-" + std::to_string(1000 + i) + "-puuid"},
            {"gameName", named ? json::value("Ally" + std::to_string(i)) : json::value(nullptr)},
            {"tagLine", named ? json::value(i % 2 ? "EUW" : "KR1") : json::value(nullptr)},
            {"totalGames", 50 - i}, {"gamesWith", with}, {"winsWith", with / 2}, {"gamesVs", 3}, {"winsVs", 1},
            {"lastMatchId", "EUW1_1"}, {"lastPlayedAt", kNewest}, {"lastCrawledAt", nullptr}};
}

// Answers the requests of the profile, co-player and champion screens with fixed data. Season and
// heatmap dates are relative to the instant given at construction, while game times count back
// from kNewest. Most handlers ignore the filters they are sent, so the tests check a filter by the
// recorded request and not by the rows that come back.
class Service : public ServiceStandIn {
public:
    explicit Service(std::int64_t now) : now_(now) {
        json_route("GET", "/v1/seasons", [now](const RecordedRequest&) {
            // A null end goes with the current season; the two finished ones carry a real end
            // time.
            auto season = [](const char* code, std::int64_t start, json::value end, bool current) {
                return json::object{{"code", code}, {"label", std::string("Saison ") + code}, {"startAt", start},
                                    {"endAt", end}, {"isCurrent", current}};
            };
            // Season A starts an hour inside the 80-day mark, so the span up to today stays just
            // under 80 days while the test runs and the header can read 80. Season B lasts from
            // day -50 to day -21, which is the 29 days shown once it is chosen.
            return json::value(json::array{season("A", now - 80 * kDay + kHour, json::value(now - 51 * kDay), false),
                                           season("B", now - 50 * kDay, json::value(now - 21 * kDay), false),
                                           season("C", now - 20 * kDay, nullptr, true)});
        });
        json_route("GET", "/api/versions.json", [](const RecordedRequest&) { return json::value(json::array{"15.12.1"}); });
        route("GET", "/cdn/15.12.1/data/fr_FR/champion.json", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            // Answering 503 here is what puts the codex in its error state; the flag is read on
            // each request, under the lock that set_static_data also takes.
            if (!static_data_) return FakeResponse::with_status(503);
            auto champion = [](const char* id, const char* key, const char* name) {
                return json::object{{"id", id}, {"key", key}, {"name", name}, {"title", ""}, {"tags", json::array{"Mage"}}};
            };
            // Served out of alphabetical order, and with one champion whose id, MonkeyKing,
            // differs from its shown name, Wukong, so the codex checks can tell sorting by name
            // from sorting by id, and a link by id from a link by name.
            return ok(json::object{{"data", {{"Shaco", champion("Shaco", "35", "Shaco")},
                                             {"Ahri", champion("Ahri", "103", "Ahri")},
                                             {"MonkeyKing", champion("MonkeyKing", "62", "Wukong")},
                                             {"Ashe", champion("Ashe", "22", "Ashe")}}}});
        });
        route("GET", "/v1/profile/by-riot-id", [this](const RecordedRequest& r) {
            // A missing riotId also ends here, since an empty optional differs from any string.
            // The error text in the body is what the unknown-player check expects to see in the
            // alert.
            if (param(r, "riotId") != "Zéphyr#EUW") return FakeResponse::json(R"({"error":"not found"})", 404);
            return ok(json::object{
                {"puuid", kPuuid}, {"gameName", "Zéphyr"}, {"tagLine", "EUW"}, {"region", "euw"}, {"summonerLevel", 100},
                {"profileIconId", 1}, {"lastCrawledAt", kNewest}, {"ranks", json::array()}, {"topMasteries", json::array()},
                {"masteryScore", 123456}, {"championsPlayed", 61},
                {"aggregate", {{"gamesCount", 99}, {"wins", 66}, {"losses", 33}, {"avgKda", 8}, {"avgCsPerMin", 7},
                               {"avgVisionScore", 24}, {"topChampions", json::array()}}}});
        });
        const std::string p = std::string("/v1/players/") + kPuuid;
        route("GET", p + "/activity-timeline", [this](const RecordedRequest&) {
            // The two days add up to the heatmap totals: 6 games, 9000 seconds or 2h30min, and 3
            // wins out of 6, so 50%. The first day alone gives 3W 1L and 75%.
            json::array days{json::object{{"date", played_day()}, {"seconds", 5400}, {"games", 4}, {"wins", 3}},
                             json::object{{"date", local_date(now_ - 10 * kDay)}, {"seconds", 3600}, {"games", 2}, {"wins", 0}}};
            return ok(json::object{{"heatmap", json::array()}, {"currentStreak", {{"isWinStreak", true}, {"length", 2}}},
                                   {"lpHistory", json::array()}, {"totalPlaySeconds", 9000}, {"dailyPlaySeconds", days}});
        });
        route("GET", p + "/champion-stats", [this](const RecordedRequest&) {
            auto row = [](int id, const char* name, int games, int wins) {
                return json::object{{"championId", id}, {"championName", name}, {"games", games}, {"wins", wins},
                                    {"kills", 700}, {"deaths", 200}, {"assists", 900}, {"avgCsPerMin", 7},
                                    {"avgDamage", 25000}, {"avgVision", 24}, {"avgKillParticipation", 0.53}};
            };
            // The rates shown are rounded: 66 of 99 gives 67%, 1 of 5 gives 20%. Shaco has no
            // games at all, so the screens must show 0% without dividing by zero.
            return ok(json::array{row(103, "Ahri", 99, 66), row(238, "Zed", 5, 1), row(35, "Shaco", 0, 0)});
        });
        route("GET", p + "/match-history", [this](const RecordedRequest& r) {
            const int limit = std::stoi(param(r, "limit").value_or("50"));
            const auto before = param(r, "beforeMs");
            json::array out;
            // 99 games one hour apart, newest first: a first page of 50 leaves 49, one short of a
            // full page. Position, champion and day window are not applied here, so a filtered
            // request still gets Ahri games.
            for (int i = 0; i < 99 && static_cast<int>(out.size()) < limit; ++i) {
                const std::int64_t at = kNewest - i * kHour;
                // The bound is exclusive. With beforeMs equal to the time of game 49, the answer
                // starts at game 50 and nothing is repeated.
                if (before && at >= std::stoll(*before)) continue;
                // Every third game from the first is lost, which makes 33 losses and 66 wins, the
                // same as the profile's aggregate and Ahri's row.
                out.push_back(match_entry("EUW1_" + std::to_string(7300000000 - i), at, "Ahri", i % 3 != 0));
            }
            return ok(out);
        });
        route("GET", p + "/coplayers", [](const RecordedRequest&) {
            json::array out;
            // At 20 rows a page, 41 rows make two full pages and a third with a single row.
            for (int i = 0; i < 41; ++i) out.push_back(coplayer(i));
            return ok(out);
        });
        route("GET", p + "/coplayer-matches", [](const RecordedRequest& r) {
            json::array out;
            // Other co-players get an empty list. This one gets three games a day apart: the
            // second is lost, and in the third the two players are on opposite sides, hence 2 with
            // and 1 against.
            if (param(r, "other") == "co-1010-puuid")
                for (int i = 0; i < 3; ++i)
                    out.push_back(json::object{{"entry", match_entry("EUW1_" + std::to_string(7200000000 - i), kNewest - i * kDay, "Ahri", i != 1)},
                                               {"playedWith", i != 2}, {"otherChampionName", "Lux"}});
            return ok(out);
        });
    }

    // The local date of three days ago, used both in the timeline answer and in the test's
    // selector, so the two name the same square.
    std::string played_day() const { return local_date(now_ - 3 * kDay); }
    void set_static_data(bool up) {
        std::lock_guard lock(mutex_);
        static_data_ = up;
    }

private:
    std::int64_t now_;
    mutable std::mutex mutex_;
    bool static_data_ = true;
};

// Asks the X server from a separate process which formats the clipboard owner offers, so the check
// does not rely on what the page reports about itself. Returns an empty string if xclip is absent
// or nothing is copied, because its error output is discarded.
std::string x_clipboard_targets() {
    std::string out;
    if (FILE* f = ::popen("xclip -selection clipboard -t TARGETS -o 2>/dev/null", "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}

// Members are initialised in the order they are declared: now has to precede service, and home has
// to precede opened. Each test declares its Fixture before its Session, so the session is
// destroyed first, while the service and the home directory still exist.
struct Fixture {
    std::int64_t now = now_ms();
    Service service{now};
    TempHome home;
    fs::path opened = home.root / "opened.txt";
    Fixture() {
        // Needs the service's address, and has to run before a Session starts on this home.
        write_installation(home, service.url(), kToken);
        install_url_recorder(home, opened);
    }
};

// The é is percent-encoded as its two UTF-8 bytes; the service compares the decoded name.
const std::string kZephyr = "/p/Z%C3%A9phyr/EUW";


} // namespace

// The steps build on each other in one window: each filter is undone before the next part, because
// the later counts of 50 and 99 articles assume an unfiltered list.
TEST(HistoryScreens, HeatmapFiltersPagesSeasonsComparisonAndCopy) {
    E2E_REQUIRE_DISPLAY();
    Fixture f;
    Session s(f.home, "history-lp-gains", {{"QUORVANE_API_URL", f.service.url()}});
    Page page{s};
    page.go(kZephyr + "/lp-gains");
    const std::string day = f.service.played_day();
    const std::string square = "[data-date=\"" + day + "\"]";

    // The list and the heatmap come from two separate requests, so both are awaited before
    // anything is read.
    ASSERT_TRUE(page.until("$$('article').length === 50 && !!$('" + square + "[aria-label*=\"4 games\"]')")) << page.text();
    EXPECT_EQ(page.wait("true", "$$('.qv-section-head .faint-text').map(e => e.textContent)"),
              json::parse(R"(["// 80 JOURS","// GROUPÉES PAR JOUR"])"));
    auto label = page.js("return document.querySelector('" + square + "').getAttribute('aria-label');");
    // Only the end of the label is compared; what precedes the first separator is left open.
    EXPECT_TRUE(std::string(label.as_string()).ends_with(" · 4 games · 3W 1L · 75% WR")) << label;
    // From the local day of the first season's start up to today.
    const int squares = local_date(f.now - 80 * kDay + kHour) == local_date(f.now - 80 * kDay) ? 81 : 80;
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-hm-day').length;"), json::value(squares));
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-hm-totals dd')].map(e => e.textContent);"),
              json::parse(R"(["6","2h30min","50%"])"));
    s.screenshot("lp-gains");

    // A day: its UTC window, up to 500 games; again: the pages come back.
    f.service.clear();
    page.click(square);
    ASSERT_TRUE(eventually([&] { return !f.service.requests("GET", "/match-history").empty(); }));
    auto dayAsk = f.service.requests("GET", "/match-history").back();
    // The square carries a date without a zone, and the request must cover that date from 00:00
    // UTC to the next 00:00 UTC, whatever the local zone is.
    EXPECT_EQ(param(dayAsk, "fromMs"), std::to_string(utc_midnight(day)));
    EXPECT_EQ(param(dayAsk, "toMs"), std::to_string(utc_midnight(day) + kDay));
    EXPECT_EQ(param(dayAsk, "limit"), "500");
    EXPECT_EQ(page.js("return document.querySelector('" + square + "').getAttribute('aria-pressed');"), json::value("true"));
    EXPECT_TRUE(page.until("!!byText('span', '// GROUPÉES PAR JOUR · FILTRÉ " + day + "')"));
    page.click(square);
    // The day view asked for up to 500 games and the service ignores the window, so a return to 50
    // articles shows that the paged list was loaded again.
    EXPECT_TRUE(page.until("$$('article').length === 50 && $('" + square + "').getAttribute('aria-pressed') === 'false'"));

    // A role, then a champion, then the reset.
    f.service.clear();
    page.click_button("SUP");
    // The last request is the one that counts: the button's label SUP has to be sent as UTILITY.
    EXPECT_TRUE(eventually([&] {
        auto r = f.service.requests("GET", "/match-history");
        return !r.empty() && param(r.back(), "position") == "UTILITY";
    }));
    page.click_button("Filtrer par champion : tous les champions");
    // Three champions from the statistics plus the entry that clears the choice.
    ASSERT_TRUE(page.until("$$('[role=option]').length === 4"));
    // The raw string needs its own delimiter j, since the text holds a parenthesis followed by a
    // quote, which would end a plain raw string early. Name and figures run together because
    // textContent joins neighbouring elements without a space.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('[role=option]')].map(o => o.textContent);"),
              json::parse(R"j(["Tous champions (3)","Ahri99G · 67%","Zed5G · 20%","Shaco0G · 0%"])j"));
    page.js("[...document.querySelectorAll('[role=option]')].find(o => o.textContent.startsWith('Zed')).click(); return null;");
    // The role chosen before must still be sent along with the champion: the two filters combine.
    EXPECT_TRUE(eventually([&] {
        auto r = f.service.requests("GET", "/match-history");
        return !r.empty() && param(r.back(), "championId") == "238" && param(r.back(), "position") == "UTILITY";
    }));
    page.click_button("Réinitialiser tous les filtres");
    // The reset button disappears once no filter is left, so its absence is part of the check.
    ASSERT_TRUE(page.until("$$('article').length === 50 && !$('button[aria-label=\"Réinitialiser tous les filtres\"]')"));
    EXPECT_TRUE(page.until("byText('button', 'TOUS').getAttribute('aria-pressed') === 'true'"
                           " && !!$('button[aria-label=\"Filtrer par champion : tous les champions\"]')"));

    // The next page starts before the last game shown; after 49 there is no more.
    f.service.clear();
    page.click_button("Charger 50 parties supplémentaires");
    ASSERT_TRUE(page.until("$$('article').length === 99 && !$('button[aria-label=\"Charger 50 parties supplémentaires\"]')"));
    auto pages = f.service.requests("GET", "/match-history");
    ASSERT_FALSE(pages.empty());
    // The fiftieth game shown has index 49, so its time is 49 hours before the newest one.
    EXPECT_EQ(param(pages.back(), "beforeMs"), std::to_string(kNewest - 49 * kHour));

    // The copy: announced, and an image on the X clipboard.
    page.js("window.__errors = []; const e = console.error; console.error = (...a) => { __errors.push(a.map(String).join(' ')); e(...a); }; return null;");
    page.press("button[aria-label=\"Copier la heatmap en PNG dans le presse-papier\"]");
    EXPECT_TRUE(page.until("!!byText('div', 'Heatmap copiée dans le presse-papier')")) << json::serialize(page.js("return window.__errors;"));
    EXPECT_NE(x_clipboard_targets().find("image/png"), std::string::npos) << x_clipboard_targets();

    // Another season: in the address, in place of the current entry.
    const auto length = page.js("return history.length;");
    page.choose(".qv-history-row select", "B");
    ASSERT_TRUE(page.until("new URLSearchParams(location.search).get('season') === 'B'"));
    EXPECT_EQ(page.js("return history.length;"), length);
    EXPECT_TRUE(page.until("byText('span', '// 29 JOURS') !== undefined"));

    // Two seasons side by side, the list gone.
    page.click_button("Activer la comparaison de deux saisons");
    ASSERT_TRUE(page.until("$$('.qv-compare-col .qv-hm').length === 2"));
    // The left column keeps the season just chosen, B, and the right one starts on A.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-compare-col select')].map(s => s.value);"),
              json::parse(R"(["B","A"])"));
    EXPECT_EQ(page.js("return document.querySelectorAll('article').length;"), json::value(0));
    s.screenshot("lp-gains-compare");

    // An unknown player.
    page.go("/p/Nobody/EUW/lp-gains");
    EXPECT_EQ(page.wait("!!$('[role=alert]')", "text('[role=alert]')"), json::value("✗ not found"));
}

TEST(HistoryScreens, CoplayersTableAndSharedMatches) {
    E2E_REQUIRE_DISPLAY();
    Fixture f;
    Session s(f.home, "history-coplayers", {{"QUORVANE_API_URL", f.service.url()}});
    Page page{s};
    page.go(kZephyr + "/coplayers");
    ASSERT_TRUE(page.until("$$('.qv-coplayers tbody tr').length === 20")) << page.text();
    // The page indicator follows from 41 rows at 20 a page.
    EXPECT_EQ(page.wait("true", "text('nav[aria-label=\"Pagination des co-joueurs\"] [aria-live]')"), json::value("page 1 / 3"));
    s.screenshot("coplayers");

    page.click_button("Page suivante");
    page.click_button("Page suivante");
    EXPECT_TRUE(page.until("$$('.qv-coplayers tbody tr').length === 1"));
    // A sort goes back to the first page; players never met as allies come last.
    page.click("th[aria-label=\"Trier par WR avec\"]");
    ASSERT_TRUE(page.until("$$('.qv-coplayers tbody tr').length === 20 && !!$('th[aria-label=\"Trier par WR avec (actif)\"]')"));
    page.click_button("Page suivante");
    page.click_button("Page suivante");
    ASSERT_TRUE(page.until("$$('.qv-coplayers tbody tr').length === 1"));
    // The ten never met as allies, 1000 to 1009, fill the last ten places. The last of them is
    // also the one with the fewest total games in that group, 41.
    EXPECT_EQ(page.js("return document.querySelector('.qv-coplayers tbody tr').dataset.puuid;"), json::value("co-1009-puuid"));

    page.type("input[name=\"Rechercher un co-joueur\"]", "kr1");
    ASSERT_TRUE(page.until("!$('nav[aria-label=\"Pagination des co-joueurs\"]')"));
    // Even indexes carry the tag KR1: 21 of them from 0 to 40, less 4, 14, 24 and 34, which have
    // no Riot ID. The 17 left fit on one page, which is why the pagination is gone.
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-coplayers tbody tr').length;"), json::value(17));
    page.type("input[name=\"Rechercher un co-joueur\"]", "zzz");
    EXPECT_TRUE(page.until("!!byText('td', 'Aucun résultat pour cette recherche.')"));

    // One co-player's shared matches, by side.
    page.go(kZephyr + "/coplayers/co-1010-puuid?season=all");
    // The address asks for all seasons, so the three games are not narrowed to one of them.
    ASSERT_TRUE(page.until("$$('.qv-shared-row').length === 3"));
    EXPECT_EQ(page.js("return document.querySelector('[data-testid=shared-counts]').textContent;"),
              json::value("Parties communes avec Ally10#KR1 · 3 au total · 2 avec · 1 contre"));
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-side-badge')].map(b => b.textContent + ':' + b.title);"),
              json::parse(R"(["AVEC:Même équipe","AVEC:Même équipe","CONTRE:Équipe adverse"])"));
    page.click_button("Contre (1)");
    ASSERT_TRUE(page.until("$$('.qv-shared-row').length === 1 && new URLSearchParams(location.search).get('side') === 'vs'"));
    s.screenshot("coplayer-matches");
}

TEST(HistoryScreens, ChampionScreens) {
    E2E_REQUIRE_DISPLAY();
    Fixture f;
    Session s(f.home, "history-champions", {{"QUORVANE_API_URL", f.service.url()}});
    Page page{s};
    page.go(kZephyr + "/champions?season=C");
    // Shaco is listed too, although his row has no games.
    ASSERT_TRUE(page.until("$$('.qv-cst a[role=row]').length === 3"));
    // The score is grouped in the web view's own locale.
    auto count = page.js("return document.querySelector('[data-testid=champions-count]').textContent;");
    // The 3 comes from the statistics rows and the 61 from the profile, so the line needs both
    // answers. The comparison stops after 123, before any grouping separator.
    EXPECT_TRUE(std::string(count.as_string()).starts_with("3 champions joués · 61 au global (toutes saisons) · score de maîtrise 123"))
        << count;
    EXPECT_EQ(page.js("return document.querySelector('.qv-cst a[role=row]').getAttribute('href');"),
              json::value(kZephyr + "/champions/103?season=C"));
    auto stats = f.service.requests("GET", "/champion-stats");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(param(stats.back(), "limit"), "200");
    page.type("input[name=\"Rechercher un champion\"]", "xyz");
    EXPECT_TRUE(page.until("!!byText('p', 'Aucun champion ne correspond à « xyz ».')"));
    s.screenshot("profile-champions");

    // One champion: 500 games of it at once, then its figures.
    f.service.clear();
    page.go(kZephyr + "/champions/103?season=C");
    ASSERT_TRUE(page.until("$$('.qv-derived-tile[data-tile]').length === 11"));
    auto asks = f.service.requests("GET", "/match-history");
    // The screen may ask for the match history more than once, so the request is picked by its
    // limit and not by its place in the list.
    auto all = std::find_if(asks.begin(), asks.end(), [](auto& r) { return param(r, "limit") == "500"; });
    ASSERT_NE(all, asks.end());
    EXPECT_EQ(param(*all, "queueId"), "420");
    EXPECT_EQ(param(*all, "championId"), "103");
    // The parameter must be absent altogether, not sent empty.
    EXPECT_FALSE(param(*all, "position"));
    // The 67% is 66 wins out of 99 and the 8.00 is (7 + 9) / 2. The kills read 7.0, whereas the
    // statistics row's 700 over 99 games would round to 7.1, so the average is not taken from that
    // row.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-derived-grid .qv-derived-value')].map(e => e.textContent);"),
              json::parse(R"(["99","67%","8.00","7.0 / 2.0 / 9.0","53%","7.0","25k","12k","24","30 min"])"));
    s.screenshot("profile-champion");

    // The codex with the static data, then the champion page and its wiki link
    // (the page of the shown name).
    page.go("/champions");
    ASSERT_TRUE(page.until("$$('.qv-codex-tile').length === 4"));
    // Sorted by shown name: Wukong comes last, though his id would put him before Shaco, and his
    // link still uses the id.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-codex-tile')].map(a => a.textContent + '>' + a.getAttribute('href'));"),
              json::parse(R"(["Ahri>/champions/Ahri","Ashe>/champions/Ashe","Shaco>/champions/Shaco","Wukong>/champions/MonkeyKing"])"));
    page.type("input[name=\"Rechercher un champion\"]", "sh");
    // The search ignores case and matches inside the name: "sh" finds both Ashe and Shaco.
    EXPECT_TRUE(page.until("$$('.qv-codex-tile').length === 2"));
    s.screenshot("codex");
    page.go("/champions/MonkeyKing");
    ASSERT_TRUE(page.until("!!$('.qv-wiki')"));
    EXPECT_EQ(page.js("return document.querySelector('.qv-wiki .mono').textContent;"),
              json::value(f.service.url() + "/en-us/Wukong"));
    s.screenshot("champion");
    page.click(".qv-wiki");
    // The link is opened outside the page and recorded in a file, so its content is polled until
    // the whole line, newline included, is there.
    EXPECT_TRUE(eventually([&] { return read_file(f.opened) == f.service.url() + "/en-us/Wukong\n"; })) << read_file(f.opened);
    page.go("/champions/Xyz");
    EXPECT_EQ(page.wait("!!$('[role=alert]')", "text('[role=alert]')"), json::value("✗ Champion introuvable (Xyz)."));
}

TEST(HistoryScreens, CodexWithoutStaticData) {
    E2E_REQUIRE_DISPLAY();
    Fixture f;
    // Has to come before the Session starts, so that the very first request for the champion list
    // already fails.
    f.service.set_static_data(false);
    Session s(f.home, "history-codex-offline", {{"QUORVANE_API_URL", f.service.url()}});
    Page page{s};
    page.go("/champions");
    EXPECT_EQ(page.wait("!!$('[role=alert]')", "text('[role=alert]')"),
              json::value("✗ Impossible de charger la liste des champions."));
    // Read after the alert is on screen, so the retry has already been made by the time the
    // requests are counted.
    EXPECT_EQ(f.service.requests("GET", "/champion.json").size(), 2u); // once, and its one retry
}
