/*
 * Reads whole files and replaces them through POSIX descriptors, handing system failures back as
 * error codes. The path forms of the reader and the atomic writer open or name a folder and pass
 * on to the `_at` forms. Both ways of writing keep one order: fill a temporary file, fsync it,
 * rename it over the target, then fsync the folder. Renaming before the flush could leave the
 * target's name on incomplete bytes after a crash.
 */
#include "base/files.hpp"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::base {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::system_category()}; }

void Fd::assign(int fd) {
    reset();
    fd_ = fd;
}

// Storing -1 makes a repeated call harmless, so an explicit reset followed by the destructor
// closes the descriptor once.
void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::expected<std::string, std::error_code> read_whole_file(const fs::path& path) {
    return read_whole_file_at(AT_FDCWD, path.string());
}

std::expected<std::string, std::error_code> read_whole_file_at(int folder, const std::string& name) {
    // O_NONBLOCK: a FIFO in a file's place must not hang the caller; regular
    // files ignore it.
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::unexpected(last_error());
    std::string out;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::unexpected(std::error_code(EISDIR, std::system_category()));
        // The size is only a hint that saves reallocations; the loop below reads until end of
        // file, so a file that grows or shrinks meanwhile is still handled.
        if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::expected<void, std::error_code> write_file_atomically(const fs::path& target, std::string_view bytes) {
    // A bare name such as "notes.txt" has an empty parent path, which open would refuse, so "."
    // stands in for it.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return std::unexpected(last_error());
    return write_file_atomically_at(dir.get(), target.filename().string(), bytes);
}

std::expected<void, std::error_code> write_file_atomically_at(int folder, const std::string& name,
                                                              std::string_view bytes) {
    // Shared by all threads of the process, while the process id in the name separates processes:
    // "a.txt" written by process 1234 gives ".a.txt.tmp-1234-0", then "-1".
    static std::atomic<unsigned long> counter{0};
    const std::string base = "." + name + ".tmp-" + std::to_string(::getpid()) + "-";

    std::string temp;
    Fd fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = base + std::to_string(counter.fetch_add(1));
        fd.assign(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        // O_EXCL refuses a name already taken, for instance a leftover, and only that failure is
        // worth another number. After 100 taken names the last EEXIST is returned.
        if (fd.get() >= 0 || errno != EEXIST) break;
    }
    if (fd.get() < 0) return std::unexpected(last_error());

    // The error code is built as the argument, before close and unlinkat can overwrite errno.
    auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
        fd.reset();
        ::unlinkat(folder, temp.c_str(), 0);
        return std::unexpected(ec);
    };
    // A file the user made private stays private.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd.get(), st.st_mode & 07777);

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_error());
        }
        // A write may accept fewer bytes than asked, so the rest goes out in the next round.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail(last_error());
    // Ownership is given up before closing, so that `fail` cannot close the same number again
    // after another thread has been given it.
    if (::close(fd.release()) != 0) return fail(last_error());
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) return fail(last_error());

    // Make the rename itself durable; a failure here loses nothing already
    // written, so it is not reported.
    ::fsync(folder);
    return {};
}

std::expected<void, std::error_code> copy_file_whole(const fs::path& source, const fs::path& temporary,
                                                     const fs::path& target) {
    auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(ec);
    };
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(ec);
    {
        // copy_file leaves no descriptor behind, so the copy is reopened just to be flushed.
        Fd fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::fsync(fd.get()) != 0) return fail(last_error());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(last_error());
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // As above: the copy is whole either way.
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

} // namespace quorvane::base
