#pragma once
// File-system helpers of the clip library: the folder listing and the size
// walk (whole-file reads and atomic replacement are base/files.hpp). Neither
// follows a link below the folder it is given.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorvane::infrastructure::clip_store {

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
