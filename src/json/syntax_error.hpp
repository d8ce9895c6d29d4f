#pragma once
// The description of a body that is not well-formed JSON, for the text
// source: the first fault in reading order, as "EOF while parsing a list",
// "expected `,` or `}`", "trailing comma", "invalid escape", ...

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::json {

struct SyntaxError {
    std::string message;
    std::size_t consumed;  // bytes up to and including the offending one
};

// The pieces of the string grammar that the text source and the finder share.

// 0-15 for a hexadecimal digit, 16 for anything else.
inline unsigned hex_digit(char c) {
    return c >= '0' && c <= '9' ? unsigned(c - '0')
         : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : 16u;
}

// Checks the multi-byte UTF-8 sequence whose lead byte is p[0] (>= 0x80) with
// `avail` bytes at hand: the lead byte fixes the length and the range of the
// second byte (no overlong forms, no surrogates, nothing above U+10FFFF).
// Gives the length, or 0 with `bad` at the first wrong byte (`avail` when
// the text ends inside the sequence).
inline std::size_t utf8_sequence(const char* p, std::size_t avail, std::size_t& bad) {
    const unsigned char c = static_cast<unsigned char>(p[0]);
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        bad = 0;
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (k >= avail) {
            bad = avail;
            return 0;
        }
        const unsigned char t = static_cast<unsigned char>(p[k]);
        if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) {
            bad = k;
            return 0;
        }
    }
    return len;
}

// None when the body is one well-formed JSON value with only whitespace
// around it. Iterative: any depth, one byte of memory per open bracket.
std::optional<SyntaxError> find_syntax_error(std::string_view body);

} // namespace quorvane::json
