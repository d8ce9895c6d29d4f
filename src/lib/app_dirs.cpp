/*
 * Picks the per-user data folder by trying the environment, then the password database, then a
 * temporary folder, so the caller gets a path in every case. It only builds the path and does not
 * create the folder.
 */
#include "lib/app_dirs.hpp"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace quorvane::lib {

namespace fs = std::filesystem;

std::optional<fs::path> app_data_dir_from(const char* xdg_data_home, const char* home) {
    const fs::path id{std::string(kAppIdentifier)};
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    if (xdg_data_home && *xdg_data_home && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home) / id;
    if (home && *home) return fs::path(home) / ".local" / "share" / id;
    return std::nullopt;
}

fs::path default_app_data_dir() {
    if (auto dir = app_data_dir_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) return *dir;

    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The strings in pw
    // point into this buffer.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A missing user entry also returns 0, with found left null.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
        if (auto dir = app_data_dir_from(nullptr, found->pw_dir)) return *dir;
    }
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return (ec ? fs::path("/tmp") : tmp) / std::string(kAppIdentifier);
}

} // namespace quorvane::lib
