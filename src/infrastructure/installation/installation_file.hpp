#pragma once
// The installation's own settings file, installation.json, in the per-user
// configuration folder of the application
// ($XDG_CONFIG_HOME/<identifier>/installation.json, XDG_CONFIG_HOME
// defaulting to ~/.config). Written by whoever installs the program; the
// program only reads it, once at start:
//
//   {"serviceBaseUrl": "https://…", "writeToken": "…",
//    "staticData": {"dataDragon": "https://…", "communityDragon": "https://…",
//                   "medals": "https://…", "wiki": "https://…"},
//    "updateEndpoint": "https://…"}
//
// The interface settings go to the main window's page only; the page fills
// in its public defaults for whatever is missing here. The token is a
// secret: no text made here (warnings included) ever contains it, and the
// value is never logged.

#include <boost/json/object.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::infrastructure::installation {

struct InstallationSettings {
    // For the main page: only the keys that the file gives with a usable
    // value; addresses are http(s) URLs without trailing "/", the token is
    // trimmed and non-empty.
    boost::json::object page_settings;
    // `updateEndpoint`: where the updater looks for its manifest, used only
    // when the program runs under test automation. None when the key or a
    // usable text is missing.
    std::optional<std::string> update_endpoint;
    // What the caller logs as warnings: an unreadable file, a key of the
    // wrong kind, a token file that other users may read.
    std::vector<std::string> warnings;
};

// None when neither XDG_CONFIG_HOME nor HOME is set.
std::optional<std::filesystem::path> installation_file_path(std::string_view identifier);

// A missing file gives empty settings and no warning; a malformed one gives
// empty settings and a warning.
InstallationSettings read_installation_settings(const std::filesystem::path& file);

// The same reading over the file's text; `readable_by_others` is whether its
// mode lets group or other users read it.
InstallationSettings parse_installation_settings(std::string_view text, bool readable_by_others,
                                                 const std::string& shown_path);

} // namespace quorvane::infrastructure::installation
