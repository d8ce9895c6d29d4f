#pragma once
// The asset protocol's scope check: which local file a page may load.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvane::shell {

// Decodes the percent-escapes of a requested file path (the whole absolute
// path, possibly with its "/" written as %2F, with or without a leading "/"),
// resolves it to its canonical form (following "..", "." and symlinks; the file
// must exist) and gives that canonical path only when it lies strictly inside
// canonical(scope_root), compared component by component (so a sibling
// "/home/u/.quorvane-other" is not inside "/home/u/.quorvane"). A relative path,
// a NUL byte or a missing scope root gives nullopt.
std::optional<std::filesystem::path> resolve_scoped_path(std::string_view percent_encoded_path,
                                                         const std::filesystem::path& scope_root);

// True when `path` has every component of `root` as its leading components and
// at least one more. Both should be canonical.
bool path_is_inside(const std::filesystem::path& path, const std::filesystem::path& root);

} // namespace quorvane::shell
