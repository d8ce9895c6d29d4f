#include "infrastructure/clip_store/files.hpp"

#include "base/files.hpp"
#include "domain/error.hpp"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::infrastructure::clip_store {

namespace fs = std::filesystem;
using base::Fd;
using base::last_error;

namespace {

bool is_dot_or_dotdot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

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
    fd.release();
    ec.clear();
    return Dir(d);
}

} // namespace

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
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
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
        if (st.st_size > 0) total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
}

std::string quoted_path(const fs::path& path) { return domain::debug_quoted(path.native()); }

} // namespace quorvane::infrastructure::clip_store
