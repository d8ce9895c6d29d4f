#pragma once
// File-system helpers of the clip library: whole-file reads, atomic
// replacement, the folder listing and the size walk. None of them follows a
// link below the folder it is given.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorvane::infrastructure::clip_store {

// An open file descriptor, closed with its owner.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) assign(o.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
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

// True for the errors that mean "nothing there": the entry, or a folder on its
// path, does not exist, or a plain file stands where a folder should be.
bool is_not_found(const std::error_code& ec);

// The folder `name` directly under `root`, opened without following a link.
// A link (to a folder or not) or anything else that is not a folder there
// fails with ENOTDIR, a missing one (or root) with ENOENT: both not found.
std::expected<UniqueFd, std::error_code> open_plain_subfolder(const std::filesystem::path& root, const std::string& name);

// The whole content of a file.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);
// The whole content of the file `name` in the open folder `folder`.
std::expected<std::string, std::error_code> read_whole_file_at(int folder, const std::string& name);

// Replaces the whole content of `target` so that a reader sees either the old
// bytes or the new ones, never a torn file: the bytes go to a temporary file
// in the same folder, which is flushed to disk and then renamed over
// `target`. The temporary file is removed when any step fails.
std::error_code write_file_atomically(const std::filesystem::path& target, std::string_view bytes);
// The same for the file `name` in the open folder `folder`.
std::error_code write_file_atomically_at(int folder, const std::string& name, std::string_view bytes);

// Removes the folder `name` directly under `root` with everything in it,
// never following a link: a link of that name is removed itself, a plain file
// of that name is not a clip folder and is left alone. Nothing there is a
// success.
std::error_code remove_plain_subfolder(const std::filesystem::path& root, const std::string& name);

// The names of the entries of `folder` that are directories of their own, in
// the order in which the listing returns them: symbolic links (to folders or
// not), mount points and everything that is not a directory are left out, and
// so are entries that cannot be examined. An error when `folder` cannot be
// listed.
std::expected<std::vector<std::string>, std::error_code> list_plain_subfolders(const std::filesystem::path& folder);

// Bytes of everything under `folder`, recursively. Sizes are those of the
// entries themselves (lstat): a symbolic link counts the length of its own
// text and is never followed, a mount point below `folder` is not entered,
// folders add only what they hold. Folders or entries that cannot be read
// count 0; a `folder` that cannot be opened gives 0.
std::uint64_t dir_size(const std::filesystem::path& folder);

// A path as a log line shows it: in double quotes, with backslashes and double
// quotes escaped and control characters written as escapes.
std::string quoted_path(const std::filesystem::path& path);

} // namespace quorvane::infrastructure::clip_store
