#pragma once
// File-system helpers of the clip library: opening and removing a clip
// folder, the folder listing and the size walk (whole-file reads and atomic
// replacement are base/files.hpp). None of them follows a link below the
// folder it is given.

#include "base/files.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorvane::infrastructure::clip_store {

// True for the errors that mean "nothing there": the entry, or a folder on its
// path, does not exist, or a plain file stands where a folder should be.
bool is_not_found(const std::error_code& ec);

// The folder `name` directly under `root`, opened without following a link.
// A link (to a folder or not) or anything else that is not a folder there
// fails with ENOTDIR, a missing one (or root) with ENOENT: both not found.
std::expected<base::Fd, std::error_code> open_plain_subfolder(const std::filesystem::path& root, const std::string& name);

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
