#include "infrastructure/updater/replace_file.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::infrastructure::updater {

namespace {

// Reads errno, so it belongs directly after the call that failed.
std::string failure(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::string staged_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".update-"; }

} // namespace

std::expected<StagedFile, std::string> StagedFile::create_beside(const std::filesystem::path& target) {
    const auto dir = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::string pattern = (dir / (staged_prefix(target) + "XXXXXX")).string();
    // Close-on-exec: a restart must not hand the file to the new program.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return std::unexpected("cannot update " + target.string() + ": the folder " + dir.string() +
                                   " is not writable by this user");
        return std::unexpected(failure("cannot create a file in", dir));
    }
    // Held for the file's whole life: it marks the download as alive.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::string why = failure("cannot lock", pattern);
        ::close(fd);
        ::unlink(pattern.c_str());
        return std::unexpected(why);
    }
    return StagedFile(pattern, target, fd);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), fd_(other.fd_), size_(other.size_),
      finished_(other.finished_), committed_(other.committed_), seal_(other.seal_) {
    other.fd_ = -1;
    other.committed_ = true;  // nothing left to remove
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        fd_ = other.fd_;
        size_ = other.size_;
        finished_ = other.finished_;
        committed_ = other.committed_;
        seal_ = other.seal_;
        other.fd_ = -1;
        other.committed_ = true;
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
    // Removed before the lock goes with the descriptor: a cleaner that sees
    // the file unlocked finds it gone already or removes the same name.
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    committed_ = true;
}

std::expected<void, std::string> StagedFile::write(std::string_view bytes) {
    if (fd_ < 0 || finished_) return std::unexpected("the staged file " + path_.string() + " is closed");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(failure("cannot write", path_));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
    return {};
}

std::expected<void, std::string> StagedFile::finish() {
    if (fd_ < 0) return std::unexpected("the staged file " + path_.string() + " is closed");
    if (finished_) return {};
    if (::fsync(fd_) != 0) return std::unexpected(failure("cannot flush", path_));
    finished_ = true;
    return {};
}

std::expected<ContentHash, std::string> StagedFile::seal() {
    if (auto r = finish(); !r) return std::unexpected(std::move(r.error()));
    // Through the descriptor the download wrote with, never the name: the
    // name may have been given to another file meanwhile.
    auto hash = hash_content(fd_);
    if (!hash) return std::unexpected(hash.error() + " (" + path_.string() + ")");
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return std::unexpected(failure("cannot examine", path_));
    seal_ = Seal{*hash, static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                 static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    return *hash;
}

std::optional<ContentHash> StagedFile::content_hash() const {
    if (!seal_) return std::nullopt;
    return seal_->hash;
}

std::expected<void, std::string> StagedFile::commit() {
    if (fd_ < 0) return std::unexpected("the staged file " + path_.string() + " is closed");
    if (!seal_) return std::unexpected("the staged file " + path_.string() + " was not verified");
    // The installed file's permission bits (the executable bits above all);
    // a new file gets the usual mode of a program.
    struct stat st{};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
    if (::fchmod(fd_, mode) != 0) return std::unexpected(failure("cannot set the mode of", path_));
    // Last look before the rename: the name still holds the sealed file, and
    // nobody wrote to it since (changing the mode above touches neither).
    struct stat held{}, named{};
    if (::fstat(fd_, &held) != 0) return std::unexpected(failure("cannot examine", path_));
    if (::lstat(path_.c_str(), &named) != 0)
        return std::unexpected("the update was refused: the verified package " + path_.string() + " is gone");
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return std::unexpected("the update was refused: " + path_.string() +
                               " is no longer the package that was verified");
    if (static_cast<std::uint64_t>(held.st_size) != seal_->size || held.st_mtim.tv_sec != seal_->mtime_s ||
        held.st_mtim.tv_nsec != seal_->mtime_ns)
        return std::unexpected("the update was refused: the package " + path_.string() +
                               " was changed after it was verified");
    if (::rename(path_.c_str(), target_.c_str()) != 0) return std::unexpected(failure("cannot replace", target_));
    committed_ = true;
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);
    // The rename lives in the folder: flush it too.
    const auto dir = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::vector<std::string> remove_leftover_packages(const std::filesystem::path& executable) {
    std::vector<std::string> removed;
    if (executable.filename().empty()) return removed;
    const auto dir = executable.parent_path().empty() ? std::filesystem::path(".") : executable.parent_path();
    const std::string prefix = staged_prefix(executable);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return removed;
    const int dfd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        // The entry itself, never what a link names.
        struct stat st{};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened{};
        const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == st.st_dev &&
                          opened.st_ino == st.st_ino;
        // Locked: a running copy is downloading into it.
        if (same && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the file that was checked, under that name.
            struct stat now{};
            if (::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev &&
                now.st_ino == opened.st_ino && ::unlinkat(dfd, name.c_str(), 0) == 0)
                removed.push_back(name);
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

} // namespace quorvane::infrastructure::updater
