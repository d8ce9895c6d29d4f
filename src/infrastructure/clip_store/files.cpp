/*
 * Walks and removes folder trees through directory descriptors rather than rebuilt paths. Callers
 * come in with a path; below it, each entry is examined, opened or unlinked relative to the
 * descriptor of the folder that holds it, so a folder swapped meanwhile for a link does not
 * redirect the work. Removal goes from remove_plain_subfolder through open_dir into the recursive
 * empty_folder, while the size walk keeps its own stack of open folders. Dir and Fd own the
 * handles, so early returns close them.
 */
#include "infrastructure/clip_store/files.hpp"

#include "domain/error.hpp"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::infrastructure::clip_store {

namespace fs = std::filesystem;

namespace {

using base::last_error;

bool is_dot_or_dotdot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

using base::Fd;

// Sole owner of a DIR stream: a move empties the source, so closedir runs once per stream, and a
// null Dir stands for a folder that could not be opened. Closing it also closes the descriptor
// that dirfd returns, which must therefore not be used afterwards.
class Dir {
public:
    explicit Dir(DIR* d = nullptr) : d_(d) {}
    Dir(Dir&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
    Dir& operator=(Dir&& o) noexcept {
        if (this != &o) {
            if (d_) ::closedir(d_);
            d_ = o.d_;
            o.d_ = nullptr;
        }
        return *this;
    }
    ~Dir() {
        if (d_) ::closedir(d_);
    }
    DIR* get() const { return d_; }

private:
    DIR* d_;
};

// Opens a folder for listing; `at`/`name` relative (with O_NOFOLLOW) or an
// absolute path when `at` is AT_FDCWD and `follow` is true.
Dir open_dir(int at, const char* name, bool follow, std::error_code& ec) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!follow) flags |= O_NOFOLLOW;
    Fd fd(::openat(at, name, flags));
    if (fd.get() < 0) {
        ec = last_error();
        return Dir();
    }
    DIR* d = ::fdopendir(fd.get());
    if (!d) {
        ec = last_error();
        return Dir();
    }
    // fdopendir takes over the descriptor only on success, so the Fd lets go here and not earlier;
    // on the failure path above it still closes it. Without the release the stream's descriptor
    // would be closed twice.
    fd.release();
    ec.clear();
    return Dir(d);
}

// Empties the open folder `dir`, never following a link, then closes it.
std::error_code empty_folder(Dir dir) {
    const int dfd = ::dirfd(dir.get());
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) return last_error();
            return {};
        }
        if (is_dot_or_dotdot(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
        if (S_ISDIR(st.st_mode)) {
            std::error_code ec;
            Dir child = open_dir(dfd, e->d_name, false, ec);
            if (!child.get()) return ec;
            // Depth first, because a folder can be unlinked only once it is empty. One stream per
            // nesting level stays open meanwhile, and the first error stops the removal with
            // earlier deletions already done.
            if (auto err = empty_folder(std::move(child))) return err;
            if (::unlinkat(dfd, e->d_name, AT_REMOVEDIR) != 0) return last_error();
        } else if (::unlinkat(dfd, e->d_name, 0) != 0) {
            return last_error();
        }
    }
}

} // namespace

bool is_not_found(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

std::expected<Fd, std::error_code> open_plain_subfolder(const fs::path& root, const std::string& name) {
    Fd at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0) return std::unexpected(last_error());
    Fd folder(::openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        // O_NOFOLLOW refuses a link with ELOOP: it is not a clip folder.
        if (errno == ELOOP) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
        return std::unexpected(last_error());
    }
    return folder;
}

std::error_code remove_plain_subfolder(const fs::path& root, const std::string& name) {
    Fd at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0) return is_not_found(last_error()) ? std::error_code() : last_error();
    struct stat st {};
    if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return is_not_found(last_error()) ? std::error_code() : last_error();
    if (S_ISLNK(st.st_mode)) return ::unlinkat(at.get(), name.c_str(), 0) == 0 ? std::error_code() : last_error();
    if (!S_ISDIR(st.st_mode)) return {};
    std::error_code ec;
    Dir dir = open_dir(at.get(), name.c_str(), false, ec);
    if (!dir.get()) return is_not_found(ec) ? std::error_code() : ec;
    if (auto err = empty_folder(std::move(dir))) return err;
    // The folder may have been removed by someone else since it was examined; that counts as done,
    // as in the earlier steps.
    if (::unlinkat(at.get(), name.c_str(), AT_REMOVEDIR) != 0 && !is_not_found(last_error())) return last_error();
    return {};
}

std::expected<std::vector<std::string>, std::error_code> list_plain_subfolders(const fs::path& folder) {
    std::error_code ec;
    Dir dir = open_dir(AT_FDCWD, folder.c_str(), true, ec);
    if (!dir.get()) return std::unexpected(ec);
    const int dfd = ::dirfd(dir.get());
    struct stat self {};
    if (::fstat(dfd, &self) != 0) return std::unexpected(last_error());

    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir.get())) {
        if (is_dot_or_dotdot(e->d_name)) continue;
        // d_type is a cheap first filter. Some file systems report DT_UNKNOWN, so those entries go
        // on to fstatat, which decides.
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A device number other than that of the listed folder marks a mount point.
        if (!S_ISDIR(st.st_mode) || st.st_dev != self.st_dev) continue;
        names.emplace_back(e->d_name);
    }
    return names;
}

std::uint64_t dir_size(const fs::path& folder) {
    struct Level {
        Dir dir;
        dev_t dev;
    };
    std::error_code ec;
    Dir root = open_dir(AT_FDCWD, folder.c_str(), true, ec);
    if (!root.get()) return 0;
    struct stat self {};
    if (::fstat(::dirfd(root.get()), &self) != 0) return 0;

    // Each level holds an open stream that remembers its position, so a parent resumes where it
    // stopped once its child is popped. A 10-byte file beside a folder holding a 5-byte file gives
    // 15.
    std::vector<Level> stack;
    stack.push_back(Level{std::move(root), self.st_dev});
    std::uint64_t total = 0;
    while (!stack.empty()) {
        DIR* d = stack.back().dir.get();
        const dev_t dev = stack.back().dev;
        dirent* e = ::readdir(d);
        if (!e) {
            stack.pop_back();
            continue;
        }
        if (is_dot_or_dotdot(e->d_name)) continue;
        const int dfd = ::dirfd(d);
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != dev) continue; // a mount point: not entered
            Dir child = open_dir(dfd, e->d_name, false, ec);
            if (child.get()) stack.push_back(Level{std::move(child), st.st_dev});
            continue;
        }
        // A file with several hard links counts once per name. A negative size would become a huge
        // number in the unsigned sum, hence the test.
        if (st.st_size > 0) total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
}

std::string quoted_path(const fs::path& path) { return domain::debug_quoted(path.native()); }

} // namespace quorvane::infrastructure::clip_store
