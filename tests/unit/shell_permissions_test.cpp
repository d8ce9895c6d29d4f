/*
 * Pins down which window may call which command, first as data and then as decisions. The
 * PermissionTable tests read the shared permission_table() directly and check its order, grants
 * and scopes. The CheckPermission tests pass window, command and JSON arguments to
 * check_permission, whose answer also depends on whether the shell implements the command and, for
 * opening addresses, on the arguments. The last two tests exercise the label matching and the
 * address filter on their own.
 */
#include "shell/core/opener_scope.hpp"
#include "shell/core/permissions.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace shell = quorvane::shell;
using shell::PermissionDecision;

namespace {

// Used for failure messages only. The switch has no default, so a compiler can warn when a new
// enumerator is not handled; "?" covers a value outside the enumeration.
const char* name_of(PermissionDecision d) {
    switch (d) {
    case PermissionDecision::Allowed: return "Allowed";
    case PermissionDecision::Denied: return "Denied";
    case PermissionDecision::NotSupported: return "NotSupported";
    }
    return "?";
}

// Labels are compared for equality here, without wildcards. The set folds several grants of one
// key to the same window into one entry.
std::set<std::string> keys_granted_to(std::string_view label) {
    std::set<std::string> keys;
    for (const auto& e : shell::permission_table().allowed)
        for (const auto& g : e.grants)
            if (std::find(g.windows.begin(), g.windows.end(), label) != g.windows.end()) keys.insert(e.key);
    return keys;
}

} // namespace

TEST(PermissionTable, HoldsTheResolvedKeysInByteOrder) {
    const auto& t = shell::permission_table();
    ASSERT_EQ(t.allowed.size(), 134u);
    EXPECT_TRUE(std::is_sorted(t.allowed.begin(), t.allowed.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
    // The sort check alone accepts equal neighbours. Finding no adjacent pair with the same key
    // makes the order strict, so each key occurs once.
    EXPECT_EQ(std::adjacent_find(t.allowed.begin(), t.allowed.end(),
                                 [](const auto& a, const auto& b) { return a.key == b.key; }),
              t.allowed.end());
    EXPECT_TRUE(t.denied.empty());
    EXPECT_FALSE(t.has_app_manifest);
    for (const auto& e : t.allowed) {
        EXPECT_TRUE(e.key.starts_with("plugin:")) << e.key;
        ASSERT_FALSE(e.grants.empty()) << e.key;
        for (const auto& g : e.grants) {
            // A grant names a single window, so a key that both windows hold needs two grants.
            EXPECT_EQ(g.windows.size(), 1u) << e.key;
            EXPECT_TRUE(g.webviews.empty()) << e.key;
            // The comparison works both ways: plugin:shell|execute must carry a scope key, and no
            // other command may.
            EXPECT_EQ(g.scope_key.has_value(), e.key == "plugin:shell|execute") << e.key;
        }
    }
}

TEST(PermissionTable, OverlayGetsExactlyTheEventCommandsAndShowHide) {
    EXPECT_EQ(keys_granted_to("overlay"),
              (std::set<std::string>{"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
                                     "plugin:event|unlisten", "plugin:window|hide", "plugin:window|show"}));
    const auto main_keys = keys_granted_to("main");
    // The counts fit together: 132 keys for main and 6 for the overlay are 138, four more than the
    // 134 in the table, because the four event commands belong to both. Hide and show are the
    // overlay's alone.
    EXPECT_EQ(main_keys.size(), 132u);
    EXPECT_FALSE(main_keys.contains("plugin:window|hide"));
    EXPECT_FALSE(main_keys.contains("plugin:window|show"));
    EXPECT_FALSE(main_keys.contains("plugin:global-shortcut|register"));

    const auto* maximized = shell::permission_table().find_allowed("plugin:window|is_maximized");
    ASSERT_NE(maximized, nullptr);
    // Two grants do not mean two windows: the overlay's key set above lacks this command, so
    // neither grant names it.
    EXPECT_EQ(maximized->grants.size(), 2u);
    const auto* listen = shell::permission_table().find_allowed("plugin:event|listen");
    ASSERT_NE(listen, nullptr);
    ASSERT_EQ(listen->grants.size(), 2u);
    // The order of the grants is part of the expectation, main before overlay.
    EXPECT_EQ(listen->grants[0].windows[0], "main");
    EXPECT_EQ(listen->grants[1].windows[0], "overlay");
}

TEST(PermissionTable, Scopes) {
    const auto& t = shell::permission_table();
    ASSERT_EQ(t.command_scopes.size(), 1u);
    const auto& execute = t.command_scopes.at(1);
    // Comparing serialized text also fixes the order of entries and of the members inside each
    // one. The adjacent raw strings join into a single JSON array.
    EXPECT_EQ(boost::json::serialize(execute.allow),
              R"([{"name":"binaries/ffmpeg","sidecar":true,"args":true},)"
              R"({"name":"binaries/ffprobe","sidecar":true,"args":true}])");
    EXPECT_TRUE(execute.deny.empty());

    ASSERT_EQ(t.global_scopes.size(), 2u);
    // The "fs" scope has to exist and be empty; at() throws if the entry is missing.
    EXPECT_TRUE(t.global_scopes.at("fs").allow.empty());
    EXPECT_TRUE(t.global_scopes.at("fs").deny.empty());
    EXPECT_EQ(boost::json::serialize(t.global_scopes.at("opener").allow),
              R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
}

// args holds JSON text that is parsed for each row, so a row can also pass something that is not
// an object, such as null.
struct DecisionCase {
    const char* window;
    const char* command;
    const char* args;
    PermissionDecision expected;
};

TEST(CheckPermission, DecisionTable) {
    using enum PermissionDecision;
    // Denied covers a missing grant, while NotSupported means the grant exists but the shell does
    // not provide the command. Two groups go beyond the table: plugin:shell|execute is denied
    // although a scope lists its programs, and open_url depends on its arguments, where a null
    // "with" counts as absent but a named program is refused. The "plugin:" prefix decides whether
    // a name is looked up at all, so "window|minimize" passes as an application command while a
    // bare "plugin:" is denied.
    const DecisionCase cases[] = {
        // The overlay: its window hide and the event commands, nothing else.
        {"overlay", "plugin:window|hide", "{}", Allowed},
        {"overlay", "plugin:event|listen", R"({"event":"studio://recording-toast","handler":1})", Allowed},
        {"overlay", "plugin:event|unlisten", R"({"event":"e","eventId":1})", Allowed},
        {"overlay", "plugin:window|minimize", "{}", Denied},
        {"overlay", "plugin:dialog|open", "{}", Denied},
        {"overlay", "plugin:window|close", "{}", Denied},
        {"overlay", "plugin:opener|open_url", R"({"url":"https://example.org"})", Denied},
        {"overlay", "plugin:window|show", "{}", Allowed},
        {"overlay", "plugin:event|emit", R"({"event":"e","payload":1})", Allowed},
        {"overlay", "plugin:event|emit_to", R"({"target":"main","event":"e"})", Allowed},
        // The main window: no hide or show of itself.
        {"main", "plugin:window|hide", "{}", Denied},
        {"main", "plugin:window|show", "{}", Denied},
        {"main", "plugin:window|minimize", "{}", Allowed},
        {"main", "plugin:window|toggle_maximize", "{}", Allowed},
        {"main", "plugin:window|internal_toggle_maximize", "{}", Allowed},
        {"main", "plugin:window|close", "{}", Allowed},
        {"main", "plugin:window|is_maximized", "{}", Allowed},
        {"main", "plugin:window|start_dragging", "{}", Allowed},
        {"main", "plugin:event|listen", R"({"event":"tauri://resize"})", Allowed},
        {"main", "plugin:event|emit", R"({"event":"e"})", Allowed},
        {"main", "plugin:dialog|open", "{}", Allowed},
        {"main", "plugin:dialog|save", "{}", Allowed},
        {"main", "plugin:process|restart", "{}", Allowed},
        {"main", "plugin:updater|check", "{}", Allowed},
        {"main", "plugin:updater|download_and_install", "{}", Allowed},
        {"overlay", "plugin:updater|check", "{}", Denied},
        {"overlay", "plugin:process|restart", "{}", Denied},
        // Granted but not provided by this shell.
        {"main", "plugin:window|available_monitors", "{}", NotSupported},
        {"main", "plugin:store|get", "{}", NotSupported},
        {"main", "plugin:fs|read_file", R"({"path":"/etc/passwd"})", NotSupported},
        {"main", "plugin:fs|scope-app-index", "{}", NotSupported},
        {"main", "plugin:process|exit", "{}", NotSupported},
        // Page scripts never run programs, sidecars included.
        {"main", "plugin:shell|execute", R"({"program":"binaries/ffmpeg","args":["-version"],"options":{"sidecar":true}})", Denied},
        {"main", "plugin:shell|execute", R"({"program":"binaries/ffprobe","args":[]})", Denied},
        {"main", "plugin:shell|execute", R"({"program":"/bin/sh","args":["-c","id"]})", Denied},
        {"main", "plugin:shell|open", R"({"path":"https://example.org"})", Denied},
        // The opener's scope.
        {"main", "plugin:opener|open_url", R"({"url":"https://leagueoflegends.fandom.com/wiki/Ahri"})", Allowed},
        {"main", "plugin:opener|open_url", R"({"url":"mailto:someone@example.org","with":null})", Allowed},
        {"main", "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", Denied},
        {"main", "plugin:opener|open_url", R"x({"url":"javascript:alert(1)"})x", Denied},
        {"main", "plugin:opener|open_url", R"({"url":"https://example.org","with":"/usr/bin/xterm"})", Denied},
        {"main", "plugin:opener|open_url", R"({"url":42})", Denied},
        {"main", "plugin:opener|open_url", "{}", Denied},
        {"main", "plugin:opener|open_url", "null", Denied},
        {"main", "plugin:opener|reveal_item_in_dir", R"({"path":"/tmp"})", NotSupported},
        // Unknown keys, unknown windows, near misses.
        {"main", "plugin:global-shortcut|register", "{}", Denied},
        {"main", "plugin:window|set_position", "{}", Denied},
        {"main", "plugin:window|", "{}", Denied},
        {"main", "plugin:", "{}", Denied},
        {"main", "plugin:window|Minimize", "{}", Denied},
        {"", "plugin:window|minimize", "{}", Denied},
        {"Main", "plugin:window|minimize", "{}", Denied},
        {"settings", "plugin:event|listen", "{}", Denied},
        // Application commands are not looked up: either window, any name.
        {"main", "studio_get_settings", "{}", Allowed},
        {"overlay", "studio_get_settings", "{}", Allowed},
        {"overlay", "no_such_command", "{}", Allowed},
        {"overlay", "window|minimize", "{}", Allowed},
    };
    for (const auto& c : cases) {
        // parse throws on malformed JSON, so a typing mistake in a row ends the test instead of
        // being taken for a denial.
        const auto args = boost::json::parse(c.args);
        // The second call to check_permission, in the message, runs only when the comparison
        // fails, to show the decision that was returned.
        EXPECT_EQ(shell::check_permission(c.window, c.command, args), c.expected)
            << c.window << " " << c.command << " " << c.args << " -> "
            << name_of(shell::check_permission(c.window, c.command, args));
    }
}

TEST(CheckPermission, EveryImplementedCommandIsGrantedToSomeWindow) {
    for (const auto& e : shell::permission_table().allowed) {
        // Keys that are granted but not implemented would come back as NotSupported, so they are
        // left out.
        if (!shell::facility_command_implemented(e.key)) continue;
        // One argument object serves every command for main: the opener needs an address its scope
        // accepts, hence the url. The overlay is asked as well because hide and show are denied to
        // main.
        const bool some = shell::check_permission("main", e.key, boost::json::parse(R"({"url":"https://x"})")) ==
                              PermissionDecision::Allowed ||
                          shell::check_permission("overlay", e.key, boost::json::object{}) ==
                              PermissionDecision::Allowed;
        EXPECT_TRUE(some) << e.key;
    }
}

TEST(CheckPermission, ErrorTextsNameTheCommandAndWindow) {
    // The denial names the command and the quoted window. The text for an unsupported command
    // leaves the window out, since that answer does not depend on who asks.
    EXPECT_EQ(shell::permission_error_text("overlay", "plugin:window|minimize", PermissionDecision::Denied),
              "plugin:window|minimize not allowed on window \"overlay\"");
    EXPECT_EQ(shell::permission_error_text("main", "plugin:store|get", PermissionDecision::NotSupported),
              "plugin:store|get is not supported by this shell");
}

TEST(LabelPattern, Glob) {
    struct Case { const char* pattern; const char* label; bool matches; };
    // The pattern must cover the whole label, so "main" does not match "mainx". A star stands for
    // any run of characters, the empty one included: in "o*r*y" the stars take "ve" and "la" of
    // "overlay". An empty pattern matches only an empty label.
    const Case cases[] = {
        {"main", "main", true},       {"main", "mainx", false},  {"main", "", false},
        {"*", "", true},              {"*", "overlay", true},    {"over*", "overlay", true},
        {"*lay", "overlay", true},    {"o*r*y", "overlay", true}, {"o*z", "overlay", false},
        {"", "", true},               {"", "main", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::label_pattern_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
}

TEST(OpenerScope, OnlyTheFourAddressForms) {
    struct Case { std::string_view url; bool allowed; };
    const Case cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"tel:+33123456789", true},
        {"https://", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.org", false},
        {"http:/example.org", false},
        {"https:example.org", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {" https://example.org", false},
        {"https://example.org\n--option", false},
        {std::string_view("https://a\0b", 11), false},
        {"mailtox:someone", false},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::opener_url_allowed(c.url), c.allowed) << c.url;
}
