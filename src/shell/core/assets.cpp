/*
 * Finds the embedded file that answers a page request. The request path is normalized to a key,
 * and up to four candidate keys are searched by binary search in the sorted table. Results point
 * into that table.
 */
#include "shell/core/assets.hpp"

#include "shell/core/uri_text.hpp"

#include <algorithm>

namespace quorvane::shell {

namespace generated {
// Defined by the generated embedded_assets.cpp.
extern const EmbeddedAsset kAssets[];
extern const std::size_t kAssetCount;
} // namespace generated

std::span<const EmbeddedAsset> embedded_assets() {
    return {generated::kAssets, generated::kAssetCount};
}

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view key) {
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const EmbeddedAsset& a, std::string_view k) { return a.path < k; });
    // lower_bound gives the first path not less than the key, which may be a different one, so
    // equality is checked too.
    if (it == table.end() || it->path != key) return nullptr;
    return &*it;
}

std::string normalize_request_path(std::string_view request_path) {
    std::string_view path = request_path;
    // Cutting before decoding keeps an escaped "%3F" as part of the file name.
    if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = to_valid_utf8(percent_decode(path));
    if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
    if (decoded.empty()) decoded = "index.html";
    return decoded;
}

const EmbeddedAsset* lookup_asset(std::span<const EmbeddedAsset> table, std::string_view request_path) {
    const std::string path = "/" + normalize_request_path(request_path);
    // "/settings" tries "/settings", "/settings.html", "/settings/index.html" and finally
    // "/index.html".
    for (const std::string& key : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
        if (const EmbeddedAsset* found = find_asset(table, key)) return found;
    }
    return nullptr;
}

const EmbeddedAsset* lookup_asset(std::string_view request_path) {
    return lookup_asset(embedded_assets(), request_path);
}

} // namespace quorvane::shell
