/*
 * Builds the address byte by byte, copying unreserved characters and writing any other byte as %
 * and two hex digits.
 */
#include "shell/asset_url.hpp"

namespace quorvane::shell {

namespace {
bool unreserved(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
        return true;
    default:
        return false;
    }
}
} // namespace

std::string asset_url(std::string_view scheme, std::string_view absolute_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Room for three characters per byte plus the fixed front; a longer scheme just makes the
    // string grow.
    out.reserve(absolute_path.size() * 3 + 20);
    out.append(scheme).append("://").append(kAssetHost).push_back('/');
    for (unsigned char c : absolute_path) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first: '/' is 0x2F and becomes "%2F".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

} // namespace quorvane::shell
