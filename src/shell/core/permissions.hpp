#pragma once
// What each window's pages may call of the shell's facilities. Facility
// commands are named "plugin:<facility>|<command>" (e.g. "plugin:window|minimize");
// the application's own commands (no "plugin:" prefix) are not subject to this
// table.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::shell {

struct PermissionGrant {
    std::vector<std::string> windows;   // window-label patterns ("*" matches any run of characters)
    std::vector<std::string> webviews;  // web-view label patterns; unused, always empty
    std::optional<std::uint32_t> scope_key;  // entry of command_scopes
};

struct PermissionScope {
    boost::json::array allow;
    boost::json::array deny;
};

struct PermissionEntry {
    std::string key;  // "plugin:window|minimize"
    std::vector<PermissionGrant> grants;
};

struct PermissionTable {
    std::vector<PermissionEntry> allowed;  // ascending byte order of key
    std::vector<PermissionEntry> denied;   // same form; empty
    std::map<std::uint32_t, PermissionScope> command_scopes;
    std::map<std::string, PermissionScope> global_scopes;  // "fs", "opener"
    bool has_app_manifest = false;  // no: application commands are never checked

    const PermissionEntry* find_allowed(std::string_view key) const;
    const PermissionEntry* find_denied(std::string_view key) const;
};

// The resolved table of this application (134 keys).
const PermissionTable& permission_table();

enum class PermissionDecision {
    Allowed,       // run it
    Denied,        // refused for this window (or by the command's scope)
    NotSupported,  // granted, but this shell does not provide the command
};

// True for "plugin:..." names, the only ones checked here.
bool is_facility_command(std::string_view command);

// True for the facility commands this shell implements.
bool facility_command_implemented(std::string_view command);

// The check done for every call from a page. Application commands are never
// looked up and are Allowed. A facility command is Allowed when a grant of its
// key matches the calling window's label, its arguments pass the command's
// scope and this shell implements it; Denied when no grant matches, the key is
// unknown or denied, or the scope refuses the arguments; NotSupported when it is
// granted but not implemented. "plugin:shell|execute" and "plugin:shell|open"
// are Denied for every program and argument.
PermissionDecision check_permission(std::string_view window_label, std::string_view command,
                                    const boost::json::value& args);

// The error text sent to the page for a refused call.
std::string permission_error_text(std::string_view window_label, std::string_view command,
                                  PermissionDecision decision);

// Window-label pattern match: "*" matches any run of characters, the rest exactly.
bool label_pattern_matches(std::string_view pattern, std::string_view label);

} // namespace quorvane::shell
