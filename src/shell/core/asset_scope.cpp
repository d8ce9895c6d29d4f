/*
 * Decides whether a requested local file lies within the allowed folder. The request is decoded,
 * checked for form and resolved on disk, as is the root, and path_is_inside then compares the two
 * by components.
 */
#include "shell/core/asset_scope.hpp"

#include "shell/core/uri_text.hpp"

#include <iterator>

namespace quorvane::shell {

bool path_is_inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        // A trailing separator of the root shows up as an empty last element.
        if (r->empty() && std::next(r) == root.end()) break;
        if (p == path.end() || *p != *r) return false;
    }
    // Empty elements come from a trailing separator and don't count, so the root itself is not
    // inside.
    for (; p != path.end(); ++p)
        if (!p->empty()) return true;
    return false;
}

std::optional<std::filesystem::path> resolve_scoped_path(std::string_view percent_encoded_path,
                                                         const std::filesystem::path& scope_root) {
    std::string decoded = percent_decode(percent_encoded_path);
    // System calls stop at a NUL, so they would see a shorter path than the one compared here.
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    // The address form "asset://localhost/%2Fhome%2F..." leaves a "/" before
    // the encoded absolute path.
    while (decoded.size() > 1 && decoded[0] == '/' && decoded[1] == '/') decoded.erase(0, 1);
    const std::filesystem::path requested(decoded);
    if (!requested.is_absolute()) return std::nullopt;

    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(scope_root, ec);
    if (ec) return std::nullopt;
    // Resolving comes before the comparison, so ".." and symlinks are judged by where they lead.
    const std::filesystem::path resolved = std::filesystem::canonical(requested, ec);
    if (ec) return std::nullopt;
    if (!path_is_inside(resolved, root)) return std::nullopt;
    return resolved;
}

} // namespace quorvane::shell
