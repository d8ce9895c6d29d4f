// Commands, facility permissions and application events through the page
// bridge, from both windows.

#include "e2e_support.hpp"

#include <algorithm>

using namespace e2e;

namespace {

// Returns the text under "error" when it is a string. Otherwise it returns the whole reply in
// brackets, so `{"ok":null}` gives `<no error: {"ok":null}>` and a failed comparison shows what
// really came back.
std::string error_of(const json::value& reply) {
    const auto& o = reply.as_object();
    if (const auto* e = o.if_contains("error"); e && e->is_string()) return std::string(e->as_string());
    return "<no error: " + json::serialize(reply) + ">";
}

// Looks only for the key, so a command that succeeds with a null result still counts as ok.
bool is_ok(const json::value& reply) { return reply.as_object().contains("ok"); }

// Gives each test its own home and its own running session. `home_` is declared before `session_`,
// so the session is destroyed first, while the home it was started with still exists.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        home_ = std::make_unique<TempHome>();
        session_ = std::make_unique<Session>(*home_, name());
        // The tests run scripts in the overlay as well as the main window, so its page has to be
        // up before the first call.
        session_->wait_for_page("overlay");
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped early, and then `session_` is still
        // null.
        if (session_) session_->screenshot();
    }
    // Names the session after the running test, for example
    // `bridge-AnEventSentToTheOverlayReachesOnlyTheOverlay`. It can be called only while a test is
    // running, because the current test info is null otherwise.
    static std::string name() {
        return std::string("bridge-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    Session& s() { return *session_; }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Session> session_;
};

} // namespace

TEST_F(Bridge, AppCommandsAnswerBothWindowsAndUnknownNamesAreRejected) {
    auto from_main = s().invoke("studio_get_settings");
    ASSERT_TRUE(is_ok(from_main)) << json::serialize(from_main);
    // The home is fresh, so this is the value given when no settings have been changed.
    EXPECT_EQ(from_main.at("ok").at("hotkeyBookmark").as_string(), "CmdOrCtrl+Shift+B");

    auto from_overlay = s().invoke_in("overlay", "studio_get_settings");
    ASSERT_TRUE(is_ok(from_overlay)) << json::serialize(from_overlay);
    // Compares the complete settings value, so both windows must be given the same answer and not
    // merely some answer.
    EXPECT_EQ(from_overlay.at("ok"), from_main.at("ok"));

    EXPECT_EQ(error_of(s().invoke("no_such_command")), "Command no_such_command not found");
    EXPECT_EQ(error_of(s().invoke_in("overlay", "no_such_command")), "Command no_such_command not found");
    // The test hooks exist only for the main window.
    EXPECT_EQ(error_of(s().invoke_in("overlay", "__automation_window_info", {{"label", "main"}})),
              "Command __automation_window_info not found");
}

// Runs each command from one window and checks it against that window's grants. The same command
// can differ by window: `plugin:window|hide` is refused to main and granted to the overlay.
TEST_F(Bridge, FacilityCommandsFollowTheWindowsPermissionSets) {
    struct Case {
        const char* window;
        const char* command;
        json::object args;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"overlay", "plugin:window|minimize", {}, false},
        {"overlay", "plugin:dialog|open", {{"options", json::object()}}, false},
        {"overlay", "plugin:shell|execute", {{"program", "binaries/ffmpeg"}, {"args", json::array({"-version"})}}, false},
        {"main", "plugin:window|hide", {}, false},
        {"main", "plugin:shell|execute", {{"program", "binaries/ffmpeg"}, {"args", json::array({"-version"})}}, false},
        {"main", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, false},
        {"main", "plugin:opener|open_url", {{"url", "javascript:alert(1)"}}, false},
        {"main", "plugin:window|is_maximized", {}, true},
        {"overlay", "plugin:window|hide", {}, true},
    };
    // The trace names the window and command, since every case shares the same assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.command);
        auto reply = std::string(c.window) == "main" ? s().invoke(c.command, c.args)
                                                     : s().invoke_in(c.window, c.command, c.args);
        if (c.allowed) {
            EXPECT_TRUE(is_ok(reply)) << json::serialize(reply);
        } else {
            // An unexpected success fails here too: `error_of` then returns the dumped reply,
            // which lacks the "not allowed" text.
            const std::string err = error_of(reply);
            EXPECT_NE(err.find(c.command), std::string::npos) << err;
            EXPECT_NE(err.find("not allowed"), std::string::npos) << err;
        }
    }
    // Checks the value as well as the permission: the window has not been maximized in this
    // session, so the answer is false.
    EXPECT_EQ(s().invoke("plugin:window|is_maximized").at("ok"), json::value(false));
    // A granted command this shell does not provide says so.
    const std::string unsupported = error_of(s().invoke("plugin:window|title"));
    // "not supported" sets this apart from the "not allowed" of a refused command: the permission
    // check passed and the command itself is absent.
    EXPECT_NE(unsupported.find("not supported"), std::string::npos) << unsupported;
    // The granted hide above ran on a window that was already hidden, and it must still be hidden.
    EXPECT_FALSE(s().window_info("overlay").at("visible").as_bool());
}

TEST_F(Bridge, AnEventSentToTheOverlayReachesOnlyTheOverlay) {
    // Both pages record what reaches them, next to the interface's own receiver.
    const std::string recorder =
        "const prev = window.__QUORVANE_EVENT__;"
        "window.__e2e_events = [];"
        "window.__QUORVANE_EVENT__ = (n, p) => { window.__e2e_events.push([n, p]); if (prev) prev(n, p); };"
        "const r = JSON.parse(await window.webkit.messageHandlers.quorvane.postMessage("
        "  {cmd: 'plugin:event|listen', args: {event: 'e2e:ping', handler: 4242}}));"
        "return r;";
    // Main listens for the same event as the overlay. Without that, its empty list at the end
    // would prove only that nobody was listening there.
    auto main_listen = s().eval_in("main", recorder);
    ASSERT_TRUE(is_ok(main_listen)) << json::serialize(main_listen);
    auto overlay_listen = s().eval_in("overlay", recorder);
    ASSERT_TRUE(is_ok(overlay_listen)) << json::serialize(overlay_listen);

    // Sent the way the application's native code sends it (the overlay notice).
    auto sent = s().invoke("__automation_emit",
                           {{"label", "overlay"}, {"event", "e2e:ping"}, {"payload", {{"n", 1}, {"text", "é\"</script>"}}}});
    ASSERT_TRUE(is_ok(sent)) << json::serialize(sent);

    // Delivery is asynchronous, so the overlay's list is polled for up to 50 × 100 ms, about 5
    // seconds.
    json::value got = nullptr;
    for (int i = 0; i < 50; ++i) {
        got = s().eval_in("overlay", "return window.__e2e_events;");
        if (got.is_array() && !got.as_array().empty()) break;
        std::this_thread::sleep_for(100ms);
    }
    // Exactly one entry is required, so an event delivered twice fails as well as one that never
    // came.
    ASSERT_TRUE(got.is_array() && got.as_array().size() == 1) << json::serialize(got);
    EXPECT_EQ(got.as_array()[0].as_array()[0].as_string(), "e2e:ping");
    // The payload travels as JSON text and reads back unchanged.
    auto payload = json::parse(got.as_array()[0].as_array()[1].as_string());
    // The text mixes a non-ASCII letter, a quote and a closing script tag, which would come back
    // damaged if the payload were put into a script without proper escaping.
    EXPECT_EQ(payload.at("text").as_string(), "é\"</script>");
    EXPECT_EQ(payload.at("n").to_number<int>(), 1);

    // An event that should not arrive cannot be polled for, so main gets a further 300 ms after
    // the overlay has its copy.
    std::this_thread::sleep_for(300ms);
    auto main_got = s().eval_in("main", "return window.__e2e_events;");
    EXPECT_TRUE(main_got.is_array() && main_got.as_array().empty()) << json::serialize(main_got);

    // After unlisten nothing more arrives.
    auto un = s().invoke_in("overlay", "plugin:event|unlisten", {{"event", "e2e:ping"}, {"eventId", 4242}});
    ASSERT_TRUE(is_ok(un)) << json::serialize(un);
    // The recorder is still installed in the overlay, so a length that stays at 1 shows that
    // delivery stopped with the unlisten. The event id is the handler number given when listening.
    s().invoke("__automation_emit", {{"label", "overlay"}, {"event", "e2e:ping"}, {"payload", 2}});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(s().eval_in("overlay", "return window.__e2e_events.length;").to_number<int>(), 1);
}

// Here the overlay's page is the sender, through the event commands rather than the automation
// hook. The cases cover a target given as a plain label, a target given as an object, and a
// broadcast.
TEST_F(Bridge, TheOverlayShowsItselfAndItsEventsReachTheirTargets) {
    const std::string recorder =
        "const prev = window.__QUORVANE_EVENT__;"
        "window.__e2e_events = [];"
        "window.__QUORVANE_EVENT__ = (n, p) => { window.__e2e_events.push([n, p]); if (prev) prev(n, p); };"
        "return JSON.parse(await window.webkit.messageHandlers.quorvane.postMessage("
        "  {cmd: 'plugin:event|listen', args: {event: 'e2e:from-overlay', handler: 77}}));";
    for (const char* label : {"main", "overlay"}) {
        auto listen = s().eval_in(label, recorder);
        ASSERT_TRUE(is_ok(listen)) << label << " " << json::serialize(listen);
    }

    // The overlay must start hidden, or the visibility check after the show would prove nothing.
    ASSERT_FALSE(s().window_info("overlay").at("visible").as_bool());
    auto shown = s().invoke_in("overlay", "plugin:window|show");
    ASSERT_TRUE(is_ok(shown)) << json::serialize(shown);
    EXPECT_TRUE(s().window_info("overlay").at("visible").as_bool());

    struct Case {
        const char* command;
        json::object args;
        bool to_main, to_overlay;
    };
    const std::vector<Case> cases = {
        {"plugin:event|emit_to", {{"target", "main"}, {"event", "e2e:from-overlay"}, {"payload", 1}}, true, false},
        {"plugin:event|emit_to",
         {{"target", {{"kind", "WebviewWindow"}, {"label", "overlay"}}}, {"event", "e2e:from-overlay"}, {"payload", 2}},
         false, true},
        {"plugin:event|emit", {{"event", "e2e:from-overlay"}, {"payload", 3}}, true, true},
    };
    // Filled in sending order from the flags of each case: main should end with "1", "3" and the
    // overlay with "2", "3".
    std::vector<std::string> want_main, want_overlay;
    for (const auto& c : cases) {
        SCOPED_TRACE(json::serialize(c.args));
        auto sent = s().invoke_in("overlay", c.command, c.args);
        ASSERT_TRUE(is_ok(sent)) << json::serialize(sent);
        // Payloads reach the page as JSON text, so the expected value is serialized to the same
        // form.
        const std::string payload = json::serialize(c.args.at("payload"));
        if (c.to_main) want_main.push_back(payload);
        if (c.to_overlay) want_overlay.push_back(payload);
    }
    // Reads a window's recorded events afresh on each call and keeps only the payloads, in order
    // of arrival.
    auto received = [&](const char* label) {
        std::vector<std::string> out;
        auto got = s().eval_in(label, "return window.__e2e_events;");
        for (const auto& e : got.as_array()) out.emplace_back(e.as_array()[1].as_string());
        return out;
    };
    // Waits until both lists are long enough, or about 5 seconds of pauses have passed. The pause
    // after the loop leaves time for a surplus event to show up, and the comparisons then check
    // content and order.
    for (int i = 0; i < 50 && (received("main").size() < want_main.size() ||
                               received("overlay").size() < want_overlay.size());
         ++i)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(received("main"), want_main);
    EXPECT_EQ(received("overlay"), want_overlay);
}

// Loads each kind of frame into the main page, sends a command from inside it and compares the
// answer with what its origin allows.
TEST_F(Bridge, OnlyFramesOfTheApplicationsOriginAreAnswered) {
    struct Case {
        const char* name;
        const char* sandbox;
        const char* src;
        bool own_origin;
    };
    const std::vector<Case> cases = {
        {"frame of the application's origin", "allow-scripts allow-same-origin", "quorvane://localhost/index.html",
         true},
        {"application page in a sandbox (opaque origin)", "allow-scripts", "quorvane://localhost/index.html", false},
        {"blank frame in a sandbox", "allow-scripts", "about:blank", false},
    };
    const std::string refused = "commands are only accepted from the application's pages";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's frame is removed first so that the id stays unique. The sandbox
        // attribute is set before the source because sandbox flags take effect when a frame
        // navigates, and the script reports back only once the frame has loaded.
        auto loaded = s().execute_async(
            "const [sandbox, src, done] = arguments;"
            "document.getElementById('e2e-frame')?.remove();"
            "const f = document.createElement('iframe'); f.id = 'e2e-frame';"
            "f.setAttribute('sandbox', sandbox); f.onload = () => done(true); f.src = src;"
            "document.body.appendChild(f);",
            json::array{json::value(c.sandbox), json::value(c.src)});
        ASSERT_EQ(loaded, json::value(true));
        auto frame = s().call(boost::beast::http::verb::post, "/element",
                              json::object{{"using", "css selector"}, {"value", "#e2e-frame"}});
        // From here scripts run inside the frame, so the next one sees that frame's own `window`
        // and origin.
        s().call(boost::beast::http::verb::post, "/frame", json::object{{"id", frame}});
        // A rejected promise is turned into a reply with "threw" instead of "error". The refused
        // cases therefore pass only if the refusal arrives as an ordinary error reply.
        auto seen = s().execute_async(
            "const done = arguments[0];"
            "const info = typeof window.__QUORVANE__ === 'object';"
            "window.webkit.messageHandlers.quorvane.postMessage({cmd: 'studio_get_settings', args: {}})"
            "  .then(r => done({origin: self.origin, info, reply: JSON.parse(r)}),"
            "        e => done({origin: self.origin, info, reply: {threw: String(e)}}));");
        // A null id returns to the top-level page. Otherwise the next case would look for its
        // frame inside this one.
        s().call(boost::beast::http::verb::post, "/frame", json::object{{"id", nullptr}});

        // A sandbox without `allow-same-origin` gives the frame an opaque origin, which reads as
        // "null" even when the page comes from the application's address.
        EXPECT_EQ(seen.at("origin").as_string() == "quorvane://localhost", c.own_origin) << json::serialize(seen);
        // The media server's address and token reach frames of the origin only.
        EXPECT_EQ(seen.at("info").as_bool(), c.own_origin) << json::serialize(seen);
        const auto& reply = seen.at("reply");
        if (c.own_origin) {
            EXPECT_TRUE(is_ok(reply)) << json::serialize(reply);
        } else {
            EXPECT_EQ(error_of(reply), refused);
        }
    }
    // The main page is still answered.
    EXPECT_TRUE(is_ok(s().invoke("studio_get_settings")));
}

namespace {

// Sorting makes the comparison independent of the order in which links were opened. Repeated lines
// are kept, so a link opened twice still shows.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream in(read_file(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Clicks links in both windows and compares the addresses recorded in `opened.txt` with those that
// should have been opened.
TEST(BridgeLinks, AFollowedLinkOpensOnlyWhereThePermissionSetGrantsTheOpener) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path opened = home.root / "opened.txt";
    // The recorder is put into the home before the session is started with it.
    install_url_recorder(home, opened);
    Session s(home, "bridge-links");
    s.wait_for_page("overlay");

    struct Case {
        const char* window;
        const char* url;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"main", "https://example.invalid/from-main", true},
        {"main", "mailto:someone@example.invalid", true},
        {"main", "ftp://example.invalid/outside-the-scope", false},
        // The overlay may not call the opener, so it may not open links either.
        {"overlay", "https://example.invalid/from-overlay", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.url);
        // A script run by the shell counts as the player's gesture, as a click does.
        const std::string click = "const a = document.createElement('a'); a.href = " +
                                  json::serialize(json::value(c.url)) +
                                  "; document.body.appendChild(a); a.click(); a.remove(); return location.href;";
        // The address is read straight after the click, as the script's own result, and must still
        // be an application page whether or not the link opens.
        const auto href = s.eval_in(c.window, click);
        // The page itself never leaves the application.
        EXPECT_EQ(std::string(href.as_string()).rfind("quorvane://", 0), 0u) << json::serialize(href);
        if (c.opens) expected.push_back(c.url);
    }
    // `lines_of` returns sorted lines, so the expected list has to be sorted the same way.
    std::sort(expected.begin(), expected.end());
    // Waits up to about 10 seconds for the expected count. The extra half second that follows
    // gives a link that should have been refused time to appear and break the exact comparison.
    for (int i = 0; i < 100 && lines_of(opened).size() < expected.size(); ++i) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(lines_of(opened), expected);
}
