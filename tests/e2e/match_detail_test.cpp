// The match screen in the real window against the canned statistics service
// and static data: the skeleton while the detail is delayed, the header,
// result row and overview, the charts, one player's build, the timeline's
// events and graphs, history replacement and the not-found page.

#include "interface_peers.hpp"

using namespace e2e;

namespace {

// The folder is found from the source tree through QUORVANE_SOURCE_DIR, so the tests do not depend
// on the directory they are run from. The macro has to expand to a string, since fs::path is built
// from it directly.
const fs::path kMatchFixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/match_detail";

// Fills the folder that the static peer serves. The one version listed, 15.12.1, is repeated in
// each cdn path below, so a change of version has to be made in all of them together.
void write_static_fixtures(const fs::path& dir) {
    const std::string& png = kOnePixelPng;
    write_text(dir / "api/versions.json.json", R"(["15.12.1"])");
    write_text(dir / "cdn/15.12.1/data/fr_FR/runesReforged.json.json",
          R"([{"id":8100,"name":"Domination","icon":"perk-images/d.png",)"
          R"("slots":[{"runes":[{"id":8112,"name":"Électrocution","icon":"perk-images/e.png"}]}]}])");
    // All ten portraits are the same one-pixel image: the tests compare text, attributes and
    // sizes, not the drawing itself. A champion newly used in the match fixtures needs its name
    // added here to have a portrait.
    for (const char* c : {"Ahri", "LeeSin", "Garen", "Jinx", "Thresh", "Kayn", "Darius", "Lux", "Caitlyn", "Leona"})
        write_text(dir / ("cdn/15.12.1/img/champion/" + std::string(c) + ".png"), png);
    write_text(dir / "cdn/15.12.1/img/map/map11.png", png);
}

// Builds a player id from a single digit: puuid(5) gives "puuid-05-" followed by twenty x. The ids
// have to match those in the match fixtures, and the length matters too, as the overview test
// expects an id cut after twelve characters.
std::string puuid(int i) {
    return "puuid-0" + std::to_string(i) + "-" + std::string(20, 'x');
}

// In-app navigation as the router sees it (browser-style history).
void go(Session& s, const std::string& path) {
    // pushState changes the address without firing popstate, so the event is sent by hand to let
    // the router notice. The path travels as a script argument and needs no quoting. Nothing here
    // waits for the new screen; callers poll for something that only the new screen shows.
    s.execute("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate')); return null;",
              json::array{json::value(path)});
}

// Clicks the element once it is there (a loaded machine may draw it late).
void click(Session& s, const std::string& selector_js) {
    // selector_js is a JavaScript expression, not a CSS selector. It is evaluated afresh every 50
    // ms, so an element that is drawn late or replaced is still found. The last argument is the
    // callback that ends an async script, and it is called on both paths: true after the click,
    // false after 20 seconds.
    const auto clicked = s.execute_async(
        "const done = arguments[arguments.length - 1]; const t0 = Date.now();"
        "(function poll() { const el = " + selector_js + ";"
        " if (el) { el.scrollIntoView({block: 'center'}); el.click(); return done(true); }"
        " if (Date.now() - t0 > 20000) return done(false); setTimeout(poll, 50); })();");
    // Throwing ends the test at the missing element, with the expression in the message, instead
    // of letting later checks fail for a reason that is harder to trace.
    if (clicked != json::value(true)) throw std::runtime_error("nothing to click: " + selector_js);
}

// Returns the driver's reference to the element. Passed back as a script argument it becomes the
// DOM node again, which is how hover() uses it. There is no polling here, so the element should
// already have been waited for.
json::value element(Session& s, const std::string& css) {
    return s.call(boost::beast::http::verb::post, "/element", json::object{{"using", "css selector"}, {"value", css}});
}

// A real pointer move onto the element's centre (in the viewport), then
// one pixel further so that the page sees a move over it.
void hover(Session& s, const json::value& el) {
    // "nearest" leaves the page still when the element is already in view, which the timeline test
    // relies on. The rounding matters for the reads below, as as_int64() throws on a fraction: a
    // left edge of 100 and a width of 51 give 125.5, sent as 126.
    auto centre = s.execute("arguments[0].scrollIntoView({block: 'nearest'}); const r = arguments[0].getBoundingClientRect();"
                            " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
                            json::array{el});
    const auto x = centre.as_array()[0].as_int64();
    const auto y = centre.as_array()[1].as_int64();
    // getBoundingClientRect() measures from the viewport, hence the same origin here. If the
    // pointer already rests on the centre, the first move changes nothing, and the second still
    // gives the page a movement to react to.
    json::array moves{json::object{{"type", "pointerMove"}, {"duration", 0}, {"origin", "viewport"}, {"x", x}, {"y", y}},
                      json::object{{"type", "pointerMove"}, {"duration", 50}, {"origin", "viewport"}, {"x", x + 1}, {"y", y}}};
    // The actions are not released afterwards, so the pointer stays where it is and the hover
    // outlasts this call. A test that wants the hover to end has to move the pointer elsewhere.
    s.call(boost::beast::http::verb::post, "/actions",
           json::object{{"actions", json::array{json::object{{"type", "pointer"},
                                                             {"id", "mouse"},
                                                             {"parameters", {{"pointerType", "mouse"}}},
                                                             {"actions", moves}}}}});
}

// Sends text to an element through the driver as real typing. An element reference is an object
// with one member whose value is the id, so the first member is read without spelling out its key.
// el therefore has to be a reference from element(), not an empty object.
void keys(Session& s, const json::value& el, const std::string& text) {
    s.call(boost::beast::http::verb::post,
           "/element/" + std::string(el.as_object().begin()->value().as_string()) + "/value",
           json::object{{"text", text}});
}

// Gives a JavaScript expression for click(), not an element. A non-empty aria-label wins over the
// text, and the match is exact, so button("aucun") does not find a longer label containing that
// word. Serializing the name as JSON quotes and escapes it. With no match, find() yields
// undefined, which click() takes as not there yet.
std::string button(const std::string& name) {
    return "[...document.querySelectorAll('button')].find(b => (b.getAttribute('aria-label') || b.textContent.trim()) === " +
           json::serialize(json::value(name)) + ")";
}

// Gives a JavaScript expression that counts the timeline requests the page has made for one match.
// The count runs on across in-app navigation, since the document stays the same, so a test
// interested in new requests compares two readings. The address must end in "/timeline"; one with
// a query string would not be counted.
std::string timeline_requests(const std::string& match) {
    return "performance.getEntriesByType('resource').filter(e => e.name.endsWith('/v1/matches/" + match +
           "/timeline')).length";
}

// Starts the two peers, writes an installation that points at them, then opens the window. Members
// are destroyed in reverse order, so the session ends before the peers it talks to, and the home
// folder, which holds the static files, goes last. The same order applies to members already built
// if the constructor throws.
struct Fixture {
    TempHome home;
    std::unique_ptr<FolderPeer> stats, statics;
    std::unique_ptr<Session> s;
    explicit Fixture(const std::string& name) {
        const fs::path static_dir = home.root / "static";
        write_static_fixtures(static_dir);
        stats = std::make_unique<FolderPeer>(kMatchFixtures, name + "-stats");
        statics = std::make_unique<FolderPeer>(static_dir, name + "-static");
        // The ports are known only once both peers exist, and the installation has to be written
        // before the session below starts the program.
        write_installation(home, stats->port, statics->port, "e2e-token");
        // TZ is pinned because the match header shows a local date and time: the expected "13:25"
        // would shift with the zone of the machine running the test.
        s = std::make_unique<Session>(
            home, name, std::map<std::string, std::string>{{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats->port)}, {"TZ", "UTC"}});
        // The shell first moves from the page's own address to "/"; an
        // address pushed before that would be replaced.
        if (wait_in_page(*s, "location.pathname === '/' && document.querySelector('[data-screen]')", "true") != json::value(true))
            throw std::runtime_error("the shell did not come up");
    }
};

} // namespace

// One session walks through the loaded match, the charts, the history, a failing timeline and an
// unknown match. The steps build on each other: the history check needs "/before" to be the entry
// just under the match page.
TEST(MatchDetail, HeaderOverviewAndCharts) {
    E2E_REQUIRE_DISPLAY();
    Fixture f("match-detail-overview");
    Session& s = *f.s;

    // The browser stops recording resources once its timing buffer is full. The buffer is enlarged
    // before the match loads so that the timeline requests counted near the end are still
    // recorded.
    s.execute("performance.setResourceTimingBufferSize(10000); return null;");
    // Leaves a known entry in the history, which the single step back further down has to reach.
    go(s, "/before");
    go(s, "/m/EUW1_1?root=" + puuid(0));
    auto skeleton = wait_in_page(s, "document.querySelector('[aria-label=\"Chargement du match\"]')", "true");
    EXPECT_EQ(skeleton, json::value(true)) << "no skeleton while the detail is delayed";

    // The badge depends on the timeline and the ten cards on the overview, so waiting for both
    // means the page is read when complete. Everything is collected in one script, which gives the
    // checks below a single consistent state.
    auto page = wait_in_page(
        s, "document.querySelector('.qv-md-dragon-badge') && document.querySelectorAll('.qv-md-card').length === 10",
        "{crumbs: document.querySelector('.qv-md-crumbs').innerText.trim(),"
        " result: !!document.querySelector('[data-testid=result-row]'),"
        " cards: [...document.querySelectorAll('.qv-md-card')].map(c => [c.dataset.label,"
        "   c.querySelector('.qv-md-card-value').textContent, c.querySelector('.qv-md-card-player')?.textContent || 'aucun']),"
        " root: [...document.querySelectorAll('[data-root=true]')].map(r => r.dataset.puuid),"
        " rootBg: getComputedStyle(document.querySelector('[data-root=true]')).backgroundColor,"
        " stars: [...document.querySelectorAll('section.qv-md-objectives')].map(c => [c.getAttribute('aria-label'),"
        "   c.querySelectorAll('[aria-label=\"en tête\"]').length]),"
        " badge: document.querySelector('.qv-md-dragon-badge').textContent,"
        " kayn: [...document.querySelectorAll('.qv-md-prow-sub')].map(r => r.textContent).find(t => t.startsWith('Kayn')),"
        " anon: [document.querySelector('[data-puuid=\"" + puuid(5) + "\"] .qv-md-anon').textContent,"
        "   !!document.querySelector('[data-puuid=\"" + puuid(5) + "\"] a')]}");
    // A fatal check, because page.at() below would throw on anything but an object.
    ASSERT_TRUE(page.is_object()) << "the match page did not fill in";
    EXPECT_EQ(page.at("crumbs"), json::value("← RETOUR au profil racine\n·\nSOLO/DUO\n·\njeudi 22 mai 2025 · 13:25\n·\nPATCH 15.10"));
    EXPECT_TRUE(page.at("result").as_bool());
    // Each entry holds the label, the value and the player shown on a card, in page order. A card
    // without a player element would read "aucun" in the third place.
    const json::array expected_cards{
        json::array{"MVP", "MVP", "Grêle"},          json::array{"Meilleurs DGT", "31.2k", "Zéphyr"},
        json::array{"Meilleur KDA", "7.5", "Grêle"}, json::array{"Meilleur CS", "266", "Flèche"},
        json::array{"Meilleur Or", "13.5k", "Aube"}, json::array{"Premier sang", "FB", "Grêle"},
        json::array{"Première tour", "FT", "Orage"}, json::array{"Plus longue spree", "5", "Zéphyr"},
        json::array{"Plus gros multi", "TRIPLE", "Zéphyr"}, json::array{"Plus gros crit", "900", "Grêle"}};
    EXPECT_EQ(page.at("cards"), json::value(expected_cards));
    EXPECT_EQ(page.at("root"), json::value(json::array{json::value(puuid(0))}));
    EXPECT_EQ(page.at("rootBg"), json::value("rgba(0, 217, 255, 0.06)"));
    EXPECT_EQ(page.at("stars"), json::value(json::array{json::array{"Équipe bleue — Victoire", 5},
                                                        json::array{"Équipe rouge — Défaite", 0}}));
    EXPECT_EQ(page.at("badge"), json::value("ÂME OCÉANS"));
    EXPECT_EQ(page.at("kayn"), json::value("Kayn · RHAAST · Mid"));
    // The id stands in for the missing name, cut to twelve characters and an ellipsis. The false
    // says that the row holds no link.
    EXPECT_EQ(page.at("anon"), json::value(json::array{json::value("puuid-05-xxx…"), json::value(false)}));
    s.screenshot("overview");

    // Charts: pick "CS / min"; leaving and coming back starts again.
    click(s, "[...document.querySelectorAll('[role=tab]')].find(t => t.textContent === 'GRAPHIQUES')");
    click(s, button("CS / min"));
    // The chosen chart has to be on screen before its bars are measured; otherwise the scale and
    // widths could be those of the chart shown first.
    ASSERT_EQ(wait_in_page(s, "document.querySelector('.qv-md-chart h3')?.textContent === 'CS / MIN'", "true"),
              json::value(true));
    // The bars widen over a transition: they are measured once none runs.
    auto chart = wait_in_page(
        s, "[...document.querySelectorAll('.qv-md-bar-fill')].every(f => f.getAnimations().length === 0)",
        "{scale: document.querySelector('.qv-md-scale').textContent,"
        " widest: [...document.querySelectorAll('.qv-md-bar-row')].map(r => [r.dataset.puuid,"
        "   r.querySelector('.qv-md-bar-fill').getBoundingClientRect().width]).sort((a, b) => b[1] - a[1])[0][0],"
        " where: location.search}");
    ASSERT_TRUE(chart.is_object());
    EXPECT_EQ(chart.at("scale"), json::value("échelle 0 → 11.1"));
    // The rows were sorted by drawn width, widest first, so this ties the longest bar to the
    // player expected to lead in CS per minute.
    EXPECT_EQ(chart.at("widest"), json::value(puuid(8)));
    EXPECT_EQ(chart.at("where"), json::value("?root=" + puuid(0) + "&tab=graphiques"));
    s.screenshot("charts");
    click(s, "[...document.querySelectorAll('[role=tab]')].find(t => t.textContent === 'APERÇU')");
    // The overview is shown (the charts left) before coming back.
    ASSERT_EQ(wait_in_page(s, "!document.querySelector('.qv-md-chart')", "true"), json::value(true));
    click(s, "[...document.querySelectorAll('[role=tab]')].find(t => t.textContent === 'GRAPHIQUES')");
    // The default heading, and not "CS / MIN", shows that the earlier choice was dropped when the
    // charts were left.
    EXPECT_EQ(wait_in_page(s, "document.querySelector('.qv-md-chart h3')", "document.querySelector('.qv-md-chart h3').textContent"),
              json::value("DÉGÂTS TOTAUX"));

    // Tab switches replaced the entry: one step back leaves the page.
    s.execute("history.back(); return null;");
    // There were three tab switches since the match was opened. Had any of them added an entry,
    // one step back would land on the match address again.
    EXPECT_EQ(wait_in_page(s, "location.pathname === '/before'", "location.pathname"), json::value("/before"));

    // Timeline failing with 500: no dragon badge once both tries are over.
    go(s, "/m/EUW1_2");
    // Waiting for two finished requests gives the zero its meaning: before the timeline has been
    // answered there is no badge either, and the check would pass too early.
    auto failed = wait_in_page(s, timeline_requests("EUW1_2") + " >= 2 && document.querySelectorAll('.qv-md-card').length === 10",
                               "document.querySelectorAll('.qv-md-dragon-badge').length");
    EXPECT_EQ(failed, json::value(0));

    go(s, "/m/EUW1_404");
    auto missing = wait_in_page(s, "document.querySelector('[role=alert]')", "document.querySelector('[role=alert]').innerText");
    EXPECT_EQ(missing, json::value("MATCH INTROUVABLE.\nMatch introuvable. Il n'a peut-être jamais été indexé."));
    s.screenshot("not-found");
}

// Opens the build tab straight from the address, then covers keyboard movement, fallback for an
// unknown player, a player without runes, and a timeline that fails and is asked for again.
TEST(MatchDetail, BuildTab) {
    E2E_REQUIRE_DISPLAY();
    Fixture f("match-detail-build");
    Session& s = *f.s;

    go(s, "/m/EUW1_1?tab=build&player=" + puuid(6));
    // The grid cell with tabindex 0 is the one that the Tab key would reach, so its label tells
    // where keyboard movement starts.
    auto build = wait_in_page(
        s, "document.querySelectorAll('.qv-md-build-group').length > 0",
        "{pressed: [...document.querySelectorAll('.qv-md-pick[aria-pressed=true]')].map(b => b.getAttribute('aria-label')),"
        " card: document.querySelector('.qv-md-buildcard').dataset.puuid,"
        " groups: [...document.querySelectorAll('.qv-md-build-group')].map(g => g.dataset.first),"
        " arrows: document.querySelectorAll('.qv-md-build-arrow').length,"
        " cell: document.querySelector('[role=gridcell][tabindex=\"0\"]').getAttribute('aria-label')}");
    ASSERT_TRUE(build.is_object()) << "the build tab did not fill in";
    EXPECT_EQ(build.at("pressed"), json::value(json::array{"Sélectionner Roc (Darius)"}));
    EXPECT_EQ(build.at("card"), json::value(puuid(6)));
    // Two purchase groups need one arrow between them, which the next check counts.
    EXPECT_EQ(build.at("groups"), json::value(json::array{"0:10", "10:00"}));
    EXPECT_EQ(build.at("arrows"), json::value(1));
    EXPECT_EQ(build.at("cell"), json::value("Niveau 1, Q appris (rang 1)"));
    s.screenshot("build");

    // Real key presses move the focus through the grid.
    auto cell = element(s, "[role=gridcell][tabindex='0']");
    s.execute("document.querySelector('[role=gridcell][tabindex=\"0\"]').focus(); return null;");
    keys(s, cell, "\xEE\x80\x94\xEE\x80\x94\xEE\x80\x95"); // right, right, down
    // From level 1 on the Q row, two steps right lead to level 3 and one step down to the W row.
    // The label is read from the focused element, so it proves that the focus itself moved.
    EXPECT_EQ(s.execute("return document.activeElement.getAttribute('aria-label');"),
              json::value("Niveau 3, W non appris"));

    // An unknown player shows the first participant; no rune page reads so.
    go(s, "/m/EUW1_1?tab=build&player=nobody");
    // The card of the previous player may still be on screen, so the wait names the player
    // expected. Waiting for just any card could read the old one.
    EXPECT_EQ(wait_in_page(s, "document.querySelector('.qv-md-buildcard')?.dataset.puuid === '" + puuid(0) + "'",
                           "document.querySelector('.qv-md-pick[aria-pressed=true]').getAttribute('aria-label')"),
              json::value("Sélectionner Zéphyr (Ahri)"));
    go(s, "/m/EUW1_1?tab=build&player=" + puuid(7));
    EXPECT_EQ(wait_in_page(s, "document.querySelector('.qv-md-buildcard')?.dataset.puuid === '" + puuid(7) + "'",
                           "document.querySelector('.qv-md-section-note').textContent"),
              json::value("Runes indisponibles (perks vides dans Match-V5)."));

    // A failing timeline: its text in both sections; opening the tab again
    // asks once more (the request and the cache's one retry).
    go(s, "/m/EUW1_2?tab=build");
    const std::string error_shown =
        "[...document.querySelectorAll('.qv-md-section p.loss-text')].map(p => p.textContent)";
    auto error = wait_in_page(s, error_shown + ".length === 2", error_shown + "[0]");
    EXPECT_EQ(error, json::value("Erreur timeline : Error: API returned 500: {\"error\":\"boom\"}\n"));
    // Taken once both sections show the error, when the first round of tries is over. A reading
    // made earlier could miss the retry and spoil the difference checked at the end.
    const auto before = s.execute("return " + timeline_requests("EUW1_2") + ";").as_int64();
    click(s, "[...document.querySelectorAll('[role=tab]')].find(t => t.textContent === 'APERÇU')");
    // The overview is shown before coming back: a switch not yet drawn when
    // the next click lands leaves the build tab mounted, and nothing new asks.
    ASSERT_EQ(wait_in_page(s, "document.querySelector('.qv-md-card') && !document.querySelector('.qv-md-buildcard')", "true"),
              json::value(true));
    click(s, "[...document.querySelectorAll('[role=tab]')].find(t => t.textContent === 'BUILD & RUNES')");
    // Seeing the loading line in both sections also proves that the old error texts are gone, so
    // the next wait cannot be satisfied by them.
    EXPECT_EQ(wait_in_page(s, "document.querySelectorAll('.qv-md-section p.faint-text').length === 2", "true"),
              json::value(true)) << "no loading line while the timeline is asked again";
    auto again = wait_in_page(s, error_shown + ".length === 2", timeline_requests("EUW1_2"));
    ASSERT_TRUE(again.is_int64());
    // The count is cumulative, hence the difference: with 2 requests before, the page must now
    // report 4.
    EXPECT_EQ(again.as_int64() - before, 2);
}

// Covers the event list with its player filter, the link between rows and map markers in both
// directions, the graphs, and a match without frames.
TEST(MatchDetail, TimelineTab) {
    E2E_REQUIRE_DISPLAY();
    Fixture f("match-detail-timeline");
    Session& s = *f.s;

    go(s, "/m/EUW1_1?tab=timeline");
    auto events = wait_in_page(s, "document.querySelector('.qv-md-events-head')",
                               "document.querySelector('.qv-md-events-head').textContent");
    EXPECT_EQ(events, json::value("15 événements"));
    click(s, button("Givre"));
    EXPECT_EQ(s.execute("return document.querySelector('.qv-md-events-head').textContent;"), json::value("4 événements"));
    // Clears the filter, so that the rows and markers looked up below are not limited to the four
    // events of Givre.
    click(s, button("× reset"));

    // Pointing at a row enlarges its marker with an amber outline.
    hover(s, element(s, ".qv-md-event[data-event-key^='CHAMPION_KILL|300000|']"));
    // Only the first circle of the marker is compared. Attributes are read as text, hence "448" in
    // quotes.
    auto marker = wait_in_page(s, "document.querySelector('.qv-md-marker[data-hovered=true]')",
                               "[...document.querySelector('.qv-md-marker[data-hovered=true]').querySelectorAll('circle')]"
                               ".map(c => [c.getAttribute('r'), c.getAttribute('stroke')])[0]");
    EXPECT_EQ(marker, json::value(json::array{"448", "var(--amber)"}));
    s.screenshot("timeline-events");

    // Pointing at a marker brings its row into the list's view. The pointer
    // leaves the row first: the enlarged marker of the row it was on could
    // otherwise be the one under the pointer's next position.
    hover(s, element(s, ".qv-md-events-head"));
    // The hover has to be over before the next marker is located, or its enlarged shape could
    // still cover the spot.
    ASSERT_EQ(wait_in_page(s, "!document.querySelector('.qv-md-marker[data-hovered=true]')", "true"), json::value(true));
    // Only the list scrolls: were the page to move, the map would slide under
    // the pointer and the marker's hover would end.
    const auto marker_1420 = element(s, ".qv-md-marker[data-event-key^='CHAMPION_KILL|1420000|']");
    // The marker is scrolled into view first and the position noted afterwards. hover() then finds
    // it in view and has nothing to scroll, so a later difference can only come from the page
    // reacting to the hover.
    const auto page_top = s.execute("arguments[0].scrollIntoView({block: 'nearest'}); return document.querySelector('main').scrollTop;",
                                    json::array{marker_1420});
    hover(s, marker_1420);
    // The row must be marked as hovered and lie wholly inside the list's box, with one pixel of
    // slack for fractional layout. The value returned is the page's scroll position, compared with
    // the one noted before.
    auto row = wait_in_page(
        s,
        "(() => { const r = document.querySelector('.qv-md-event[data-event-key^=\"CHAMPION_KILL|1420000|\"]');"
        " const box = document.querySelector('.qv-md-events-scroll').getBoundingClientRect(); const b = r.getBoundingClientRect();"
        " return r.classList.contains('is-hovered') && b.top >= box.top - 1 && b.bottom <= box.bottom + 1; })()",
        "document.querySelector('main').scrollTop");
    EXPECT_EQ(row, page_top) << "the hovered marker's row was not scrolled into view with the page kept still";

    // Graphs.
    click(s, button("Graphiques"));
    // Searching the whole markup for "NaN" catches a failed calculation in any coordinate or label
    // of the graph, even where nothing visible gives it away.
    auto graphs = wait_in_page(s, "document.querySelector('.qv-md-gap-value')",
                               "{gap: document.querySelector('.qv-md-gap-value').textContent,"
                               " labels: [...document.querySelectorAll('.qv-md-time-label')].map(t => t.textContent),"
                               " nan: document.querySelector('.qv-md-graph').outerHTML.includes('NaN')}");
    ASSERT_TRUE(graphs.is_object());
    EXPECT_EQ(graphs.at("gap"), json::value("+4.6k pour Équipe bleue"));
    EXPECT_EQ(graphs.at("labels"), json::value(json::array{"0'", "5'", "10'", "15'", "20'"}));
    EXPECT_FALSE(graphs.at("nan").as_bool());
    hover(s, element(s, ".qv-md-graph"));
    // Only the presence of the tooltip is checked; its text depends on where the graph's centre
    // falls.
    EXPECT_NE(wait_in_page(s, "document.querySelector('.qv-md-graph-tip')", "document.querySelector('.qv-md-graph-tip').textContent"),
              json::value(nullptr));
    s.screenshot("timeline-graphs");
    click(s, button("Par joueur"));
    click(s, button("aucun"));
    EXPECT_EQ(wait_in_page(s, "document.querySelector('.qv-md-visibility-head .eyebrow')",
                           "document.querySelector('.qv-md-visibility-head .eyebrow').textContent"),
              json::value("AFFICHAGE — 0/10 JOUEURS"));

    // This match has an events list but no frames to draw, so the graphs view must show its
    // message instead.
    go(s, "/m/EUW1_3?tab=timeline");
    ASSERT_EQ(wait_in_page(s, "document.querySelector('.qv-md-events-head')", "true"), json::value(true));
    click(s, button("Graphiques"));
    EXPECT_EQ(wait_in_page(s, "[...document.querySelectorAll('p')].some(p => p.textContent === 'Pas de frames disponibles.')", "true"),
              json::value(true));
}
