#include "infrastructure/lcu/rofl_files.hpp"

#include "domain/decimal.hpp"
#include "base/unicode.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::infrastructure::lcu {

namespace {

std::string errno_text(int err) { return std::generic_category().message(err); }

// An open folder, closed on every way out.
class Folder {
public:
    // Members are initialised in declaration order, so dir_ must stay declared before error_:
    // errno has to be read after opendir has run.
    explicit Folder(const std::filesystem::path& path) : dir_(::opendir(path.c_str())), error_(dir_ ? 0 : errno) {}
    ~Folder() {
        if (dir_) ::closedir(dir_);
    }
    // A copy would hold the same DIR, and closedir would run on it twice.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Must return nothing before fd() or next() is used, since both pass dir_ on without a null
    // check.
    std::optional<FolderFailure> failure() const {
        if (dir_) return std::nullopt;
        return FolderFailure{error_ == ENOENT, errno_text(error_)};
    }
    // The descriptor belongs to dir_ and is closed with it; callers must not close it.
    int fd() const { return ::dirfd(dir_); }
    // The next name other than "." and ".."; none at the end (a read error
    // ends the walk as well: what was seen is what the folder showed).
    const char* next() {
        // The returned name points into readdir's own entry and may be overwritten by the
        // following call, so callers finish with it before asking for the next.
        while (dirent* e = ::readdir(dir_)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != "..") return e->d_name;
        }
        return nullptr;
    }

private:
    DIR* dir_;
    int error_;
};

// The entry's own data, as the folder listing shows it: a link is not
// followed.
bool entry_data(int dir_fd, const char* name, struct stat& st) {
    return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::int64_t epoch_ms(const struct timespec& t) {
    if (t.tv_sec < 0) return 0;
    // Nanoseconds are cut, not rounded: 12 s and 345,678,901 ns give 12345.
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

} // namespace

std::optional<std::int64_t> parse_rofl_game_id(std::string_view file_name) {
    // "EUW1-4821.rofl" has its last dot at 9, which leaves the stem "EUW1-4821"; the last dash is
    // at 4, and the tail "4821" gives 4821.
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    if (file_name.substr(dot + 1) != "rofl") return std::nullopt;
    const std::string_view stem = file_name.substr(0, dot);
    if (!base::is_valid_utf8(stem)) return std::nullopt;
    const auto dash = stem.rfind('-');
    // Without this check npos + 1 would wrap to 0 and "4821.rofl" would be accepted as game 4821.
    if (dash == std::string_view::npos) return std::nullopt;
    // The tail holds no "-", so the id is never negative.
    return domain::parse_decimal_i64(stem.substr(dash + 1));
}

std::expected<std::vector<domain::LocalReplay>, FolderFailure> scan_rofl_folder(const std::filesystem::path& folder) {
    Folder dir(folder);
    if (auto f = dir.failure()) return std::unexpected(std::move(*f));
    std::vector<domain::LocalReplay> out;
    while (const char* name = dir.next()) {
        const auto id = parse_rofl_game_id(name);
        if (!id) continue;
        struct stat st {};
        if (!entry_data(dir.fd(), name, st)) continue;
        domain::LocalReplay replay;
        replay.game_id = *id;
        replay.size_bytes = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        replay.modified_at_ms = epoch_ms(st.st_mtim);
        out.push_back(replay);
    }
    return out;
}

void sort_newest_first(std::vector<domain::LocalReplay>& replays) {
    std::stable_sort(replays.begin(), replays.end(),
                     [](const domain::LocalReplay& a, const domain::LocalReplay& b) { return a.modified_at_ms > b.modified_at_ms; });
}

std::expected<RemoveOutcome, FolderFailure> remove_first_rofl(const std::filesystem::path& folder, std::int64_t game_id) {
    Folder dir(folder);
    if (auto f = dir.failure()) return std::unexpected(std::move(*f));
    while (const char* name = dir.next()) {
        if (parse_rofl_game_id(name) != game_id) continue;
        // What the listing skips is not there for the user either.
        struct stat st {};
        if (!entry_data(dir.fd(), name, st)) continue;
        // unlink, not remove(): a folder of that name is refused, a link goes
        // alone.
        if (::unlinkat(dir.fd(), name, 0) != 0) return RemoveOutcome{RemoveOutcome::RemoveFailed, errno_text(errno)};
        return RemoveOutcome{RemoveOutcome::Removed, {}};
    }
    return RemoveOutcome{RemoveOutcome::NoMatch, {}};
}

} // namespace quorvane::infrastructure::lcu
