#pragma once
// The installation settings of the interface: the statistics service's base
// URL, the write token of the profile refresh and the four static-data
// addresses, from $XDG_CONFIG_HOME/gg.quorvane.app/installation.json:
//
//   {"serviceBaseUrl": "https://…", "writeToken": "…",
//    "staticData": {"dataDragon": "https://…", "communityDragon": "https://…",
//                   "medals": "https://…", "wiki": "https://…"}}
//
// Read once at start and handed to the main window's page only; the page
// fills in its public defaults for whatever is missing here. The token is a
// secret: no text made here (warnings included) ever contains it, and the
// value is never logged.

#include <boost/json/object.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::shell {

struct InstallationSettings {
    // Only the keys that the file gives with a usable value: addresses are
    // http(s) URLs without trailing "/", the token is trimmed and non-empty.
    boost::json::object page_settings;
    // What the caller logs as warnings: an unreadable file, a key of the
    // wrong kind, a token file that other users may read.
    std::vector<std::string> warnings;
};

// A missing file gives empty settings and no warning.
InstallationSettings read_installation_settings(const std::filesystem::path& file);

// The same reading over the file's text; `readable_by_others` is whether its
// mode lets group or other users read it.
InstallationSettings parse_installation_settings(std::string_view text, bool readable_by_others,
                                                 const std::string& shown_path);

} // namespace quorvane::shell
