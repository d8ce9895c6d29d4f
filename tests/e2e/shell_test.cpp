// The interface's frame in the real window, on a display of its own with a
// window manager (openbox): the sidebar's identity, the Riot ID search, the
// routes after a reload, the title bar's window buttons, double-click and
// drag, and the overlay's recording notice.

#include "e2e_support.hpp"
#include "fixtures/fake_peer.hpp"

#include <regex>

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;

namespace {

namespace http = boost::beast::http;

// Runs the program in three scenarios and checks its frame through the page's DOM over WebDriver,
// the windows' native properties and the requests a local peer received. The first scenario has an
// X server and window manager of its own from Desktop, where xdotool drags and double-clicks,
// while NoPlayers stands in for the services. The second replaces a cached identity with one from
// a fake League client, and the third drives the overlay page with emitted events. The wait
// helpers defined here poll and return a value that the test must still check, since a timeout
// doesn't throw.
const fs::path kLcuFixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/lcu";

// An X server with a window manager, for this test alone: maximising,
// iconifying and moving go through a window manager, and the other tests'
// windows on the shared display must not meet one.
class Desktop {
public:
    // Starts the server first and waits for its number, as the window manager needs a display to
    // connect to. Throws when none turns up; the destructor body doesn't run then, and the
    // unique_ptr members release what was started.
    explicit Desktop(const std::string& name) {
        fs::create_directories(kOutputDir);
        const fs::path xvfb_log = kOutputDir / (name + "-xvfb.log");
        // -displayfd: the server picks a free display and writes its number.
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
                                     "tcp"},
            std::map<std::string, std::string>{}, xvfb_log);
        // The number counts only once its line end is there, so a partly written one is not taken:
        // "1" waits, "12\n" gives ":12". It must also start its line, which skips digits within
        // other messages.
        const std::regex number("(^|\n)([0-9]+)\n");
        for (int i = 0; i < 100 && display_.empty(); ++i) {
            std::smatch m;
            const std::string text = read_file(xvfb_log);
            if (std::regex_search(text, m, number)) display_ = ":" + m[2].str();
            else std::this_thread::sleep_for(100ms);
        }
        if (display_.empty()) throw std::runtime_error("Xvfb did not start");
        wm_ = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                                        std::map<std::string, std::string>{{"DISPLAY", display_}},
                                        kOutputDir / (name + "-openbox.log"));
        // Time for the window manager to take the screen over.
        std::this_thread::sleep_for(1500ms);
    }
    // The window manager is a client of the server, so it goes first; ending the server under it
    // would cut its connection.
    ~Desktop() {
        wm_.reset();
        xvfb_.reset();
    }
    const std::string& display() const { return display_; }
    // Goes through the shell, which splits `args` into words, so one call can chain commands as in
    // "mousemove 240 20 click 1". Returns what std::system gives, not a plain exit code.
    int xdotool(const std::string& args) const {
        return std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str());
    }

private:
    std::unique_ptr<Process> xvfb_, wm_;
    std::string display_;
};

// The polling runs inside the page, in a single eval_in call. Both strings are pasted in as
// JavaScript expressions, and an exception from either, such as a property read on an element not
// there yet, counts as "not yet". Null means the time ran out, so `result` should be something
// other than null.
json::value wait_in_overlay(Session& s, const std::string& condition, const std::string& result, int seconds = 20) {
    return s.eval_in("overlay", "const t0 = Date.now(); while (Date.now() - t0 < " + std::to_string(seconds * 1000) +
                                    ") { try { if (" + condition + ") return " + result +
                                    "; } catch (e) {} await new Promise(r => setTimeout(r, 100)); } return null;");
}

// Polls the main window's native properties until `ok` holds.
template <class Pred>
json::value wait_window(Session& s, const std::string& label, Pred ok, std::chrono::milliseconds limit = 10s) {
    // On a timeout the last properties read are returned although `ok` did not hold, so callers
    // test the returned value again.
    const auto end = std::chrono::steady_clock::now() + limit;
    json::value info;
    while (std::chrono::steady_clock::now() < end) {
        info = s.window_info(label);
        if (ok(info)) return info;
        std::this_thread::sleep_for(100ms);
    }
    return info;
}

int num(const json::value& info, const char* key) { return info.at(key).to_number<int>(); }

// WebDriver answers with an object whose one member maps a fixed key to the element's id, so the
// first value is taken without naming the key. The id belongs to the current document; after a
// reload the element must be looked up again.
std::string element(Session& s, const std::string& css) {
    auto v = s.call(http::verb::post, "/element", json::object{{"using", "css selector"}, {"value", css}});
    return std::string(v.as_object().begin()->value().as_string());
}

// Clears first, as the value command adds to the text already in the box. The driver sends key
// presses, so an Enter at the end of `text` acts as it would from the keyboard.
void type_into(Session& s, const std::string& id, const std::string& text) {
    s.call(http::verb::post, "/element/" + id + "/clear");
    s.call(http::verb::post, "/element/" + id + "/value", json::object{{"text", text}});
}

constexpr const char* kEnter = "\xee\x80\x87"; // WebDriver's Enter key, U+E007

// An expression to paste into larger conditions. It throws while the nav isn't there, so use it in
// a polled condition or after one.
const char* kSidebarText = "document.querySelector('nav[aria-label=\"Navigation principale\"]').innerText";

// Serialising the selector as JSON gives a quoted and escaped JavaScript string. The click is made
// by script, not by the pointer, so it also works on an iconified window; it throws when nothing
// matches.
void click(Session& s, const std::string& css) {
    s.execute("document.querySelector(" + json::serialize(json::value(css)) + ").click(); return null;");
}

// The statistics service and the static-data hosts on one plain HTTP peer
// that knows no player, so the screens stay off the real hosts; the Riot IDs
// the profile screen asked for are read from its requests.
class NoPlayers {
public:
    // Build this before the session, as the program finds the peer through the installation file
    // written at the end. No route is registered, so the default 404 answers all requests. Its
    // CORS header lets the page read that status; without it the browser would report a failed
    // fetch, not a missing player.
    explicit NoPlayers(const TempHome& home) : peer_(FakePeerOptions::plain_http()) {
        FakeResponse none = FakeResponse::json(R"({"error":"not found"})", 404);
        none.headers.emplace_back("Access-Control-Allow-Origin", "*");
        peer_.set_default(none);
        const std::string url = peer_.base_url();
        write_installation_file(home, {{"serviceBaseUrl", url},
                                       {"writeToken", ""},
                                       {"staticData", {{"dataDragon", url}, {"communityDragon", url},
                                                       {"medals", url}, {"wiki", url}}}});
    }
    std::map<std::string, std::string> env() const { return {{"QUORVANE_API_URL", peer_.base_url()}}; }
    // Repeats are kept, and a request without the parameter shows as an empty string, so it still
    // appears in a failure's message.
    std::vector<std::string> riot_ids_asked() const {
        std::vector<std::string> out;
        for (const auto& r : peer_.requests())
            if (r.path() == "/v1/profile/by-riot-id") out.push_back(query_value(r.query(), "riotId").value_or(""));
        return out;
    }
    // Looks at the requests recorded so far and doesn't wait, so call it once the page has shown
    // the answer.
    bool asked_for(const std::string& riot_id) const {
        for (const auto& id : riot_ids_asked())
            if (id == riot_id) return true;
        return false;
    }

private:
    FakePeer peer_;
};

} // namespace

TEST(Shell, WithoutIdentitySearchRoutesAndWindowButtons) {
    E2E_REQUIRE_DISPLAY();
    // Locals are destroyed in reverse order, so the session ends before the peer, the home folder
    // and the display it uses.
    Desktop desktop("shell-frame");
    TempHome home;
    NoPlayers service(home);
    auto env = service.env();
    env["DISPLAY"] = desktop.display();
    Session s(home, "shell-frame", env);

    // The page the shell loads first shows the home route.
    auto first = wait_in_page(s, std::string(kSidebarText) + ".includes('Aucun compte détecté') && "
                              "document.querySelector('[data-screen]')",
                              "{path: location.pathname, sidebar: " + std::string(kSidebarText) +
                                  ", profileLinks: [...document.querySelectorAll('nav a')].filter(a => "
                                  "a.textContent.includes('Mon profil')).length,"
                                  " disabled: document.querySelector('nav [aria-disabled=true]')?.textContent,"
                                  " banner: !!document.querySelector('[aria-label=\"Mise à jour automatique en cours\"]'),"
                                  " screen: document.querySelector('[data-screen]')?.dataset.screen}");
    ASSERT_TRUE(first.is_object()) << "the sidebar did not show";
    EXPECT_EQ(first.at("path"), json::value("/"));
    EXPECT_EQ(first.at("screen"), json::value("HomePage"));
    EXPECT_NE(std::string(first.at("sidebar").as_string())
                  .find("Aucun compte détecté. Lance ton client LoL ou configure ta clé pour activer ton profil."),
              std::string::npos);
    EXPECT_NE(std::string(first.at("sidebar").as_string()).find("v1.0.2"), std::string::npos);
    // Without an identity the entry is there but isn't a link: no anchor holds "Mon profil", while
    // an aria-disabled element does.
    EXPECT_EQ(first.at("profileLinks").as_int64(), 0);
    EXPECT_EQ(first.at("disabled"), json::value("Mon profil"));
    EXPECT_FALSE(first.at("banner").as_bool());
    s.screenshot("no-identity");

    // The search: a valid Riot ID goes to its profile, the box empties, and
    // the profile screen asks for the Riot ID decoded from the path.
    const char* kProfileShown = "document.querySelector('[data-screen=ProfileOverviewPage] [role=alert]')";
    const std::string box = element(s, "input[placeholder='Nom#TAG']");
    // The spaces around both parts go and the tag is upper-cased: name "Foo Bar", tag "EUW1". The
    // inner space stays, as %20 in the path.
    type_into(s, box, std::string("  Foo Bar # euw1 ") + kEnter);
    auto searched = wait_in_page(s, kProfileShown,
                                 "{path: location.pathname, value: document.querySelector('input').value}");
    ASSERT_TRUE(searched.is_object()) << "the profile screen did not show";
    EXPECT_EQ(searched.at("path"), json::value("/p/Foo%20Bar/EUW1"));
    EXPECT_EQ(searched.at("value"), json::value(""));
    EXPECT_TRUE(service.asked_for("Foo Bar#EUW1")) << ::testing::PrintToString(service.riot_ids_asked());
    // No tag at all, a tag of two characters, and a name of 17. The route and the typed text must
    // stay and the button must be disabled. No change is expected, so the condition is simply
    // "true".
    for (const std::string text : {"Foo", "Foo#EU", "abcdefghijklmnopq#EUW"}) {
        type_into(s, box, text + kEnter);
        auto refused = wait_in_page(s, "true",
                                    "{path: location.pathname, value: document.querySelector('input').value,"
                                    " disabled: document.querySelector('button[aria-label=\"Lancer la recherche\"]').disabled}");
        EXPECT_EQ(refused.at("path"), json::value("/p/Foo%20Bar/EUW1")) << text;
        EXPECT_EQ(refused.at("value"), json::value(text));
        EXPECT_TRUE(refused.at("disabled").as_bool()) << text;
    }

    // A reload on a deep route shows the same screen; an unknown path shows
    // the not-found text inside the shell.
    s.execute("history.pushState(null, '', '/p/Z%C3%A9d%20Fan/KR1'); return null;");
    // pushState only changes the address and no popstate is sent, so it is the reload that makes
    // the interface read the new route. The id in `box` is of no use from here on.
    s.call(http::verb::post, "/refresh");
    auto reloaded = wait_in_page(s, kProfileShown, "location.pathname");
    EXPECT_EQ(reloaded, json::value("/p/Z%C3%A9d%20Fan/KR1"));
    EXPECT_TRUE(service.asked_for("Zéd Fan#KR1")) << ::testing::PrintToString(service.riot_ids_asked());
    s.execute("history.pushState(null, '', '/nulle/part'); return null;");
    s.call(http::verb::post, "/refresh");
    // The result is false when the nav is missing, so the comparison with "/" also checks that the
    // shell surrounds the text.
    auto lost = wait_in_page(s, "document.body.innerText.includes('page introuvable')",
                             "!!document.querySelector('nav') && "
                             "document.querySelector('.qv-not-found a').getAttribute('href')");
    EXPECT_EQ(lost, json::value("/"));

    // The window: placed by the window manager, 1280 × 800.
    auto placed = wait_window(s, "main", [](const json::value& i) { return num(i, "width") == 1280; });
    const int x0 = num(placed, "x"), y0 = num(placed, "y");

    // A drag on the bar's background moves the window.
    const std::string at = std::to_string(x0 + 240) + " " + std::to_string(y0 + 20);
    desktop.xdotool("mousemove " + at + " mousedown 1");
    std::this_thread::sleep_for(400ms);
    // Ten steps of 12 px right and 9 px down make 120 and 90 in total, sent as a series of motions
    // rather than one jump. The checks below allow 8 px either way.
    for (int step = 1; step <= 10; ++step) {
        desktop.xdotool("mousemove " + std::to_string(x0 + 240 + 12 * step) + " " + std::to_string(y0 + 20 + 9 * step));
        std::this_thread::sleep_for(30ms);
    }
    desktop.xdotool("mouseup 1");
    auto moved = wait_window(s, "main", [&](const json::value& i) { return num(i, "x") != x0 || num(i, "y") != y0; });
    EXPECT_NEAR(num(moved, "x") - x0, 120, 8);
    EXPECT_NEAR(num(moved, "y") - y0, 90, 8);

    // A double click there toggles maximised, and back.
    const auto fills = [](const json::value& i) {
        // 1920 × 1080 is the whole screen given to Xvfb in Desktop; change both together.
        return i.at("maximized").as_bool() && num(i, "width") == 1920 && num(i, "height") == 1080;
    };
    const auto restored = [](const json::value& i) {
        return !i.at("maximized").as_bool() && num(i, "width") == 1280 && num(i, "height") == 800;
    };
    // Read again at each use, as the drag and maximising move the window's corner. A corner at 0,
    // 0 gives "240 20".
    const auto bar_point = [&] {
        auto i = s.window_info("main");
        return std::to_string(num(i, "x") + 240) + " " + std::to_string(num(i, "y") + 20);
    };
    desktop.xdotool("mousemove " + bar_point() + " click --repeat 2 --delay 60 1");
    EXPECT_TRUE(fills(wait_window(s, "main", fills))) << "double click did not maximise";
    // Keeps the next two clicks from being counted together with the last two.
    std::this_thread::sleep_for(600ms);
    desktop.xdotool("mousemove " + bar_point() + " click --repeat 2 --delay 60 1");
    EXPECT_TRUE(restored(wait_window(s, "main", restored))) << "double click did not restore";

    // "Agrandir" -> "Restaurer" and the window fills the screen, then back.
    click(s, "button[aria-label=Agrandir]");
    EXPECT_TRUE(fills(wait_window(s, "main", fills)));
    EXPECT_EQ(wait_in_page(s, "document.querySelector('button[aria-label=Restaurer]')",
                           "document.querySelector('button[aria-label=Restaurer]').title"),
              json::value("Restaurer"));
    s.screenshot("maximized");
    click(s, "button[aria-label=Restaurer]");
    EXPECT_TRUE(restored(wait_window(s, "main", restored)));
    EXPECT_NE(wait_in_page(s, "document.querySelector('button[aria-label=Agrandir]')", "true"), json::value(nullptr));

    // "Réduire" iconifies; "Fermer" ends the program.
    click(s, "button[aria-label=Réduire]");
    EXPECT_TRUE(wait_window(s, "main", [](const json::value& i) { return i.at("iconified").as_bool(); })
                    .at("iconified")
                    .as_bool());
    // Clicked once this script has answered: a window closed while the
    // driver still waits for the answer fails the call.
    s.execute("setTimeout(() => document.querySelector('button[aria-label=Fermer]').click(), 50); return null;");
    EXPECT_TRUE(s.wait_for_exit(20s)) << "the program did not end";
}

TEST(Shell, IdentityFromTheCacheThenLiveFromTheClient) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path settings = home.data / "gg.quorvane.app" / "settings.json";
    fs::create_directories(settings.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the session starts. The tag is stored as "euw", while the sidebar and the link are expected
    // to show "EUW".
    std::ofstream(settings) << R"({"cached_summoner":{"puuid":"cached-1","gameName":"Zéphyr","tagLine":"euw",)"
                               R"("summonerLevel":30,"profileIconId":1}})";
    const fs::path local = home.root / "localappdata";
    const fs::path lockfile_dir = local / "Riot Games" / "League of Legends";
    // The folder holds no lockfile yet, so the first half runs without a client; the fake client
    // is given the same folder later.
    fs::create_directories(lockfile_dir);
    Session s(home, "shell-identity", {{"LOCALAPPDATA", local.string()}});

    const std::string look = "{sidebar: " + std::string(kSidebarText) +
                             ", live: document.querySelector('.qv-live-square')?.dataset.live,"
                             " href: [...document.querySelectorAll('nav a')].find(a => a.textContent === 'Mon profil')"
                             "?.getAttribute('href')}";
    auto cached = wait_in_page(s, std::string(kSidebarText) + ".includes('Zéphyr')", look);
    ASSERT_TRUE(cached.is_object()) << "the cached summoner did not show";
    EXPECT_NE(std::string(cached.at("sidebar").as_string()).find("Zéphyr#EUW"), std::string::npos);
    EXPECT_EQ(cached.at("live"), json::value("false"));
    EXPECT_EQ(cached.at("href"), json::value("/p/Z%C3%A9phyr/EUW"));
    s.screenshot("identity");

    // The League client comes up: its summoner, the filled square.
    Process lcu({QUORVANE_FAKE_PEER, "--dir", kLcuFixtures.string(), "--lockfile-dir", lockfile_dir.string()}, {},
                kOutputDir / "shell-identity-lcu.log");
    // Waits for the live mark, not for a name, and for longer than the default, as the program has
    // to notice the client first. The name then goes from the cached "Zéphyr" to "Nova Lumière".
    auto live = wait_in_page(s, "document.querySelector('.qv-live-square')?.dataset.live === 'true'", look, 30);
    ASSERT_TRUE(live.is_object()) << "the live summoner did not show";
    EXPECT_NE(std::string(live.at("sidebar").as_string()).find("Nova Lumière#EUW"), std::string::npos);
    EXPECT_EQ(live.at("href"), json::value("/p/Nova%20Lumi%C3%A8re/EUW"));
    s.screenshot("identity-live");
}

TEST(Shell, OverlayRecordingNoticeAndOverlayInfoPage) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    Session s(home, "shell-overlay");
    s.wait_for_page("overlay");
    // Its subscription is set up once the page script ran.
    std::this_thread::sleep_for(500ms);

    // Emits the recording event to the overlay page and asks for its window to be shown. An ASSERT
    // inside a lambda leaves only the lambda, so after a failure here the test still goes on to
    // its next wait.
    const auto toast = [&](const char* state) {
        auto r = s.invoke("__automation_emit", json::object{{"label", "overlay"},
                                                             {"event", "studio://recording-toast"},
                                                             {"payload", {{"state", state}}},
                                                             {"show", true}});
        ASSERT_TRUE(r.as_object().contains("ok")) << json::serialize(r);
    };
    const std::string look = "{title: document.querySelector('.qv-toast-title').textContent,"
                             " body: getComputedStyle(document.body).backgroundColor,"
                             " html: getComputedStyle(document.documentElement).backgroundColor}";

    toast("started");
    auto started = wait_in_overlay(s, "document.querySelector('.qv-toast-title')", look);
    ASSERT_TRUE(started.is_object()) << "no notice in the overlay";
    EXPECT_EQ(started.at("title"), json::value("Enregistrement démarré"));
    // Alpha 0 on both body and root: an opaque background on either would cover what lies behind
    // the overlay.
    EXPECT_EQ(started.at("body"), json::value("rgba(0, 0, 0, 0)"));
    EXPECT_EQ(started.at("html"), json::value("rgba(0, 0, 0, 0)"));
    EXPECT_TRUE(s.window_info("overlay").at("visible").as_bool());

    toast("stopped");
    // The clock starts once the emit has returned, so the wait for the new title is part of the
    // time measured.
    const auto stopped_at = std::chrono::steady_clock::now();
    auto stopped = wait_in_overlay(s, "document.querySelector('.qv-toast-title')?.textContent.includes('terminé')", look);
    ASSERT_TRUE(stopped.is_object());
    EXPECT_EQ(stopped.at("title"), json::value("Enregistrement terminé"));
    // The 20 s limit lies beyond the 15 s allowed below, so a notice that hides a little late
    // fails with its measured time.
    auto hidden = wait_window(s, "overlay", [](const json::value& i) { return !i.at("visible").as_bool(); }, 20s);
    const auto shown_for = std::chrono::steady_clock::now() - stopped_at;
    EXPECT_FALSE(hidden.at("visible").as_bool()) << "the overlay stayed mapped";
    EXPECT_GE(shown_for, 11s);
    EXPECT_LE(shown_for, 15s);

    // "✕" hides at once.
    toast("started");
    ASSERT_TRUE(wait_in_overlay(s, "document.querySelector('.qv-toast-close')", "true").is_bool());
    EXPECT_TRUE(s.window_info("overlay").at("visible").as_bool());
    s.eval_in("overlay", "document.querySelector('.qv-toast-close').click(); return null;");
    // Two seconds is well under the 11 s that the stopped notice must stay up, which sets the
    // button apart from that delay.
    auto closed = wait_window(s, "overlay", [](const json::value& i) { return !i.at("visible").as_bool(); }, 2s);
    EXPECT_FALSE(closed.at("visible").as_bool());

    // The main window's page about the planned overlay.
    click(s, "nav a[href='/me/overlay']");
    auto info = wait_in_page(s, "document.body.innerText.includes('HUD in-game')", "document.querySelector('main').textContent");
    ASSERT_TRUE(info.is_string());
    EXPECT_NE(std::string(info.as_string()).find("Bientôt · V0.14 · M3"), std::string::npos);
}
