/*
 * Builds the table of facility commands granted to each window and decides calls against it.
 * make_table expands the compact rows of kGrants into sorted entries once, on first use, and the
 * lookups search them by key. check_permission combines that table with the opener's scope and the
 * list of implemented commands, and permission_error_text turns its decision into a message. The
 * opener's scope check in turn reads this table and uses the pattern matcher below; building the
 * table calls neither, so there is no cycle.
 */
#include "shell/core/permissions.hpp"

#include "shell/core/config.hpp"
#include "shell/core/opener_scope.hpp"

#include <boost/json/object.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace quorvane::shell {
namespace {

// Serves both to build the table's keys and to recognise facility commands, so the two cannot
// drift apart.
constexpr std::string_view kPrefix = "plugin:";

enum class Windows { Main, Overlay, Both };

// One row stands for a full set of keys: facility "window" with command "show" becomes
// "plugin:window|show". A facility may have several rows when its commands go to different
// windows, but a command repeated across rows would give two entries with the same key, of which a
// lookup finds only the first.
struct FacilityGrants {
    std::string_view facility;
    Windows windows;
    std::initializer_list<std::string_view> commands;
};

// The grants of the two windows, by facility. Every key has one grant for the
// main window unless said otherwise.
const std::initializer_list<FacilityGrants> kGrants = {
    {"app", Windows::Main,
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
      "supports_multiple_windows", "version"}},
    {"dialog", Windows::Main, {"message", "open", "save"}},
    {"event", Windows::Both, {"emit", "emit_to", "listen", "unlisten"}},
    // The two scope-* keys name scope permissions, not commands; no call matches them.
    {"fs", Windows::Main,
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
    {"image", Windows::Main, {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", Windows::Main,
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"opener", Windows::Main, {"open_url", "reveal_item_in_dir"}},
    {"path", Windows::Main,
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", Windows::Main, {"exit", "restart"}},
    {"resources", Windows::Main, {"close"}},
    {"shell", Windows::Main, {"execute", "open"}},
    {"store", Windows::Main,
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
      "set", "values"}},
    {"tray", Windows::Main,
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", Windows::Main, {"check", "download", "download_and_install", "install"}},
    {"webview", Windows::Main, {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", Windows::Main,
     {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
      "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "minimize", "monitor_from_point", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "scene_identifier", "start_dragging", "theme", "title", "toggle_maximize"}},
    {"window", Windows::Overlay, {"hide", "show"}},
};

// Links the grant of "plugin:shell|execute" to its entry in command_scopes; both places must use
// the same number.
constexpr std::uint32_t kShellExecuteScope = 1;

// The facility commands this shell provides. Every other granted key answers
// "not supported".
constexpr std::array<std::string_view, 20> kImplemented{
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:opener|open_url",
    "plugin:process|restart",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
    "plugin:window|close",
    "plugin:window|hide",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_maximized",
    "plugin:window|minimize",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|toggle_maximize",
};

// The label is stored as a pattern, so a "*" in it would act as a wildcard when the grant is
// matched.
PermissionGrant grant_for(std::string_view label) {
    PermissionGrant g;
    g.windows.emplace_back(label);
    return g;
}

PermissionTable make_table() {
    PermissionTable t;
    for (const FacilityGrants& f : kGrants) {
        for (std::string_view command : f.commands) {
            PermissionEntry e;
            e.key = std::string(kPrefix) + std::string(f.facility) + "|" + std::string(command);
            // The two tests are written as exclusions so that Both passes each of them and yields
            // two grants, main first and overlay second.
            if (f.windows != Windows::Overlay) e.grants.push_back(grant_for(kMainWindowLabel));
            if (f.windows != Windows::Main) e.grants.push_back(grant_for(kOverlayWindowLabel));
            // This key carries the main window's grant twice. Matching asks whether any grant
            // fits, so the second changes no decision.
            if (e.key == "plugin:window|is_maximized") e.grants.push_back(grant_for(kMainWindowLabel));
            // front() is the main window's grant here, because the "shell" row is marked Main and
            // so has added exactly one.
            if (e.key == "plugin:shell|execute") e.grants.front().scope_key = kShellExecuteScope;
            t.allowed.push_back(std::move(e));
        }
    }
    // find_in does a binary search and relies on this order. The rows alone do not provide it:
    // "plugin:window|hide" comes from the last row but belongs between "get_all_windows" and
    // "inner_position" of the earlier "window" row.
    std::sort(t.allowed.begin(), t.allowed.end(),
              [](const PermissionEntry& a, const PermissionEntry& b) { return a.key < b.key; });

    PermissionScope shell_execute;
    for (std::string_view program : {"binaries/ffmpeg", "binaries/ffprobe"})
        shell_execute.allow.push_back(boost::json::object{{"name", program}, {"sidecar", true}, {"args", true}});
    t.command_scopes.emplace(kShellExecuteScope, std::move(shell_execute));

    t.global_scopes.emplace("fs", PermissionScope{});
    PermissionScope opener;
    // These patterns are matched against an address whose scheme is already in lower case, so they
    // must be written in lower case themselves.
    for (std::string_view url : {"mailto:*", "tel:*", "http://*", "https://*"})
        opener.allow.push_back(boost::json::object{{"url", url}});
    t.global_scopes.emplace("opener", std::move(opener));
    return t;
}

const PermissionEntry* find_in(const std::vector<PermissionEntry>& entries, std::string_view key) {
    // lower_bound gives the first entry whose key is not less than the one sought, which may be a
    // different key or the end; hence the test for equality. The returned pointer refers into the
    // vector and holds as long as that is unchanged.
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const PermissionEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries.end() || it->key != key) return nullptr;
    return &*it;
}

bool grant_matches(const PermissionGrant& g, std::string_view label) {
    // One matching pattern is enough, and a grant with no window patterns matches no window.
    return std::any_of(g.windows.begin(), g.windows.end(),
                       [&](const std::string& pattern) { return label_pattern_matches(pattern, label); });
}

// The opener may open an address only when it lies in the scope, and only with
// the system's default handler (no program named by the page).
bool opener_args_allowed(const boost::json::value& args) {
    const auto* obj = args.if_object();
    if (!obj) return false;
    const auto* url = obj->if_contains("url");
    if (!url || !url->is_string()) return false;
    // A missing "with" and an explicit null both mean the default handler; any other value is
    // refused, even an empty string.
    if (const auto* with = obj->if_contains("with"); with && !with->is_null()) return false;
    const auto& text = url->as_string();
    return opener_url_allowed(std::string_view(text.data(), text.size()));
}

} // namespace

const PermissionEntry* PermissionTable::find_allowed(std::string_view key) const { return find_in(allowed, key); }
const PermissionEntry* PermissionTable::find_denied(std::string_view key) const { return find_in(denied, key); }

const PermissionTable& permission_table() {
    // Built on the first call; the language makes this initialization happen once even when
    // threads race for it. The table is const afterwards, so readers need no lock and pointers to
    // its entries stay valid.
    static const PermissionTable table = make_table();
    return table;
}

bool is_facility_command(std::string_view command) { return command.starts_with(kPrefix); }

bool facility_command_implemented(std::string_view command) {
    // A plain linear search for the exact name, so the order of kImplemented does not matter.
    return std::find(kImplemented.begin(), kImplemented.end(), command) != kImplemented.end();
}

// The whole label must match, not just a part of it. An empty label matches only an empty pattern
// or one made of "*" alone, and "mailto:*" also accepts "mailto:" with nothing after it.
bool label_pattern_matches(std::string_view pattern, std::string_view label) {
    // Iterative glob with backtracking to the last "*".
    std::size_t p = 0, l = 0, star = std::string_view::npos, mark = 0;
    while (l < label.size()) {
        // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where
        // the label holds a "*" too. It first stands for no characters; mark remembers where in
        // the label its run began.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes in one more character and matching resumes just
            // after it. With "a*bc" and "abbc", the star first covers nothing, "b" matches and "c"
            // fails against the second "b"; mark moves from 1 to 2, the star covers the first "b",
            // and "bc" matches the rest.
            p = star + 1;
            l = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the label is used up, only trailing "*" may remain in the pattern; a leftover literal
    // means that the label was too short.
    return p == pattern.size();
}

PermissionDecision check_permission(std::string_view window_label, std::string_view command,
                                    const boost::json::value& args) {
    // Application commands leave here, before the table or the arguments are looked at.
    if (!is_facility_command(command)) return PermissionDecision::Allowed;
    const PermissionTable& table = permission_table();

    // Denied entries come first, so a denial wins over any grant of the same key. It applies only
    // to windows its grants match.
    if (const PermissionEntry* denied = table.find_denied(command)) {
        for (const PermissionGrant& g : denied->grants)
            if (grant_matches(g, window_label)) return PermissionDecision::Denied;
    }
    const PermissionEntry* entry = table.find_allowed(command);
    if (!entry) return PermissionDecision::Denied;
    const bool granted = std::any_of(entry->grants.begin(), entry->grants.end(),
                                     [&](const PermissionGrant& g) { return grant_matches(g, window_label); });
    if (!granted) return PermissionDecision::Denied;

    // Page scripts never start programs: the recorder runs ffmpeg natively.
    if (command == "plugin:shell|execute" || command == "plugin:shell|open") return PermissionDecision::Denied;
    // The arguments are examined only for this command, and only after the window has been found
    // to hold the grant.
    if (command == "plugin:opener|open_url" && !opener_args_allowed(args)) return PermissionDecision::Denied;

    // Comes last so that NotSupported is given only to a window holding the grant.
    // "plugin:dialog|message" is NotSupported from the main window but Denied from the overlay.
    return facility_command_implemented(command) ? PermissionDecision::Allowed : PermissionDecision::NotSupported;
}

std::string permission_error_text(std::string_view window_label, std::string_view command,
                                  PermissionDecision decision) {
    // Allowed yields an empty text. Denied leaves the switch and takes the message below, which
    // names the window because the same command may be granted to another one.
    switch (decision) {
    case PermissionDecision::Allowed: return {};
    case PermissionDecision::NotSupported:
        return std::string(command) + " is not supported by this shell";
    case PermissionDecision::Denied: break;
    }
    return std::string(command) + " not allowed on window \"" + std::string(window_label) + "\"";
}

} // namespace quorvane::shell
