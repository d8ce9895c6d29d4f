/*
 * Two independent single passes over text: one turns percent escapes into raw bytes, the other
 * makes arbitrary bytes well-formed UTF-8. Decoded escapes can form any byte sequence, so
 * percent_decode does not promise valid UTF-8; to_valid_utf8 provides that.
 */
#include "shell/core/uri_text.hpp"

namespace quorvane::shell {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Output is not scanned again, so "%2541" becomes "%41", not "A". A cut-off escape such as
        // "%4" at the end is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Expected length and the allowed range of the second byte (RFC 3629).
        std::size_t len = 0;
        // The narrowed bounds exclude overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4).
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) { len = 3; lo = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) { len = 3; hi = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) { len = 4; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) { len = 4; hi = 0x8F; }
        // No sequence starts with this byte: a stray continuation byte, C0, C1, or F5 and above.
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j < len && i + j < n; ++j) {
            unsigned char b = s[i + j];
            unsigned char min = j == 1 ? lo : 0x80;
            unsigned char max = j == 1 ? hi : 0xBF;
            if (b < min || b > max) break;
        }
        if (j == len) out.append(bytes.substr(i, len));
        else out += kReplacement;
        // Skips only the bytes that fitted, at least one. E2 82 41 gives one replacement for the
        // first two bytes, then "A" is read afresh.
        i += j;
    }
    return out;
}

} // namespace quorvane::shell
