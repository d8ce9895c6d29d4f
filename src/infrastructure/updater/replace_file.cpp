/*
 * Stages new content in a hidden temporary file and swaps it in for the target. The order is
 * create_beside, any number of writes, then commit, which calls finish itself if the caller has
 * not. The object owns both the descriptor and the temporary name; committed_ tells the destructor
 * whether that name still has to be removed.
 */
#include "infrastructure/updater/replace_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::infrastructure::updater {

namespace {

// Reads errno, so it belongs directly after the call that failed.
std::string failure(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

} // namespace

std::expected<StagedFile, std::string> StagedFile::create_beside(const std::filesystem::path& target) {
    const auto dir = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    // The same folder keeps both names on one file system, which rename needs. For the target
    // "tool" the pattern is ".tool.update-XXXXXX"; mkostemp overwrites the X's in place, so
    // pattern then holds the real path.
    std::string pattern = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
    // Close-on-exec: a restart must not hand the file to the new program.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return std::unexpected("cannot update " + target.string() + ": the folder " + dir.string() +
                                   " is not writable by this user");
        return std::unexpected(failure("cannot create a file in", dir));
    }
    return StagedFile(pattern, target, fd);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), fd_(other.fd_), size_(other.size_),
      committed_(other.committed_) {
    other.fd_ = -1;
    other.committed_ = true;  // nothing left to remove
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        // Closes and removes the file held so far, before its path and descriptor are overwritten.
        discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        fd_ = other.fd_;
        size_ = other.size_;
        committed_ = other.committed_;
        other.fd_ = -1;
        other.committed_ = true;
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

// Can run more than once: the first run clears fd_ and sets committed_, so a later one neither
// closes nor unlinks.
void StagedFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
    committed_ = true;
}

std::expected<void, std::string> StagedFile::write(std::string_view bytes) {
    if (fd_ < 0) return std::unexpected("the staged file " + path_.string() + " is closed");
    // The kernel may take fewer bytes than offered: if it takes 4096 of 10000, the next turn
    // offers the other 5904. A signal before any byte was written just repeats the call.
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
    if (fd_ < 0) return {};
    if (::fsync(fd_) != 0) return std::unexpected(failure("cannot flush", path_));
    const int fd = fd_;
    // Cleared before close is tried, so that a failed close is not repeated by discard on a
    // descriptor number that may be in use again.
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(failure("cannot close", path_));
    return {};
}

std::expected<void, std::string> StagedFile::commit() {
    if (auto r = finish(); !r) return r;
    // The installed file's permission bits (the executable bits above all);
    // a new file gets the usual mode of a program.
    struct stat st{};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
    if (::chmod(path_.c_str(), mode) != 0) return std::unexpected(failure("cannot set the mode of", path_));
    if (::rename(path_.c_str(), target_.c_str()) != 0) return std::unexpected(failure("cannot replace", target_));
    // Set right after the rename, because the temporary name is gone; on the earlier error returns
    // it stays false and the destructor removes the file.
    committed_ = true;
    // The rename lives in the folder: flush it too.
    const auto dir = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

} // namespace quorvane::infrastructure::updater
