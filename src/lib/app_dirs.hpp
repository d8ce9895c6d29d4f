#pragma once
// The application's per-user folders on Linux.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvane::lib {

// The application's identifier; the per-user folders are named after it.
inline constexpr std::string_view kAppIdentifier = "gg.quorvane.app";

// $XDG_DATA_HOME/gg.quorvane.app when XDG_DATA_HOME is an absolute path,
// else ~/.local/share/gg.quorvane.app ($HOME, else the password database's
// home folder; as a last resort the temporary folder).
std::filesystem::path default_app_data_dir();

// The same rule over given values of XDG_DATA_HOME and HOME (null when
// unset); nullopt when neither gives a folder.
std::optional<std::filesystem::path> app_data_dir_from(const char* xdg_data_home, const char* home);

} // namespace quorvane::lib
