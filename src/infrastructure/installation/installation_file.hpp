#pragma once
// The installation's own settings file, installation.json, in the per-user
// configuration folder of the application
// ($XDG_CONFIG_HOME/<identifier>/installation.json, XDG_CONFIG_HOME
// defaulting to ~/.config). Written by whoever installs the program; the
// program only reads it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::installation {

// None when neither XDG_CONFIG_HOME nor HOME is set.
std::optional<std::filesystem::path> installation_file_path(std::string_view identifier);

// `updateEndpoint`: where the updater looks for its manifest when the program
// runs under test automation. None when the file, the key or a usable text
// is missing (a malformed file counts as missing).
std::optional<std::string> read_update_endpoint(const std::filesystem::path& file);

} // namespace quorvane::infrastructure::installation
