#pragma once
// The web interface's built files, compiled into the program as a read-only
// table (generated at build time from the interface build), and the lookup the
// shell uses to answer page requests.

#include <span>
#include <string>
#include <string_view>

namespace quorvane::shell {

struct EmbeddedAsset {
    std::string_view path;  // absolute, e.g. "/index.html"
    std::string_view mime;  // by extension, see mime_for_path
    std::span<const unsigned char> bytes;  // the file as built, uncompressed
};

// The program's own table, sorted by path (byte order).
std::span<const EmbeddedAsset> embedded_assets();

// Exact lookup of a table key ("/index.html"); the table must be sorted.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view key);

// The path a page request is looked up under, before any fallback: drop one
// trailing "/", decode percent-escapes (ill-formed UTF-8 becomes U+FFFD), drop
// one leading "/"; empty becomes "index.html". A query or fragment, if the
// caller left one on, is ignored.
std::string normalize_request_path(std::string_view request_path);

// Answers a request of the app's pages: the normalized path, then the path
// followed by ".html", then by "/index.html", then "index.html" itself, so every
// client-side route gets the page. Null only when the table has no page.
const EmbeddedAsset* lookup_asset(std::span<const EmbeddedAsset> table, std::string_view request_path);
const EmbeddedAsset* lookup_asset(std::string_view request_path);

} // namespace quorvane::shell
