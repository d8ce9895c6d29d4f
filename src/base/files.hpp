#pragma once
// File helpers every layer shares: an owned descriptor, whole-file reads and
// the one atomic replacement of a file's content, by path or relative to an
// open folder (which a caller uses to stay inside a folder it has checked).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvane::base {

// The calling thread's errno as an error code.
std::error_code last_error();

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) assign(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void assign(int fd);
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset();

private:
    int fd_;
};

// The whole content of a file. A FIFO in the file's place does not hang the
// caller; a folder gives EISDIR.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);
// The same for the file `name` in the open folder `folder` (AT_FDCWD: the
// current folder).
std::expected<std::string, std::error_code> read_whole_file_at(int folder, const std::string& name);

// Replaces the whole content of `target` so that a reader sees either the old
// bytes or the new ones, never a torn file: the bytes go to a temporary file
// in the same folder, which is flushed to disk and then renamed over
// `target`. A file being replaced keeps its permission bits; a new one gets
// 0666 less the umask. The temporary file is removed when any step fails.
// The folder must exist.
std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                           std::string_view bytes);
// Copies `source` to `target` so that `target` only ever appears whole: the
// bytes go to `temporary` (in the same folder; one left by an earlier death
// is replaced), which is flushed to disk and then renamed to `target`, and
// the rename is flushed. The temporary is removed when any step fails.
std::expected<void, std::error_code> copy_file_whole(const std::filesystem::path& source,
                                                     const std::filesystem::path& temporary,
                                                     const std::filesystem::path& target);

// The same for the file `name` in the open folder `folder`.
std::expected<void, std::error_code> write_file_atomically_at(int folder, const std::string& name,
                                                              std::string_view bytes);

} // namespace quorvane::base
