/*
 * Maps a path to a content type by looking up the extension of its last component in a fixed
 * table.
 */
#include "shell/core/mime.hpp"

#include <boost/beast/core/string.hpp>
#include <array>
#include <utility>

namespace quorvane::shell {
namespace {

// The views refer to string literals, so the result of mime_for_path stays valid for the whole run
// of the program.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain"},
    {"xml", "application/xml"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},
}};

} // namespace

// Only the part after the last slash or backslash is searched, so the dot in "v1.2/clip" is not
// taken for an extension. The last dot counts: "a.tar.MP4" gives "video/mp4", ".png" gives
// "image/png", and "clip." falls back to the default.
std::string_view mime_for_path(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
    std::string_view ext = name.substr(dot + 1);
    for (const auto& [e, type] : kTypes)
        if (boost::beast::iequals(ext, e)) return type;
    return "application/octet-stream";
}

} // namespace quorvane::shell
