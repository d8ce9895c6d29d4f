/*
 * Decodes UTF-8 in two separate ways, and the choice decides how broken input is counted.
 * Trimming, counting and validation step through the text with one strict decoder that rejects a
 * bad sequence whole, after which the caller moves on by one byte or gives up. The lossy
 * conversion runs its own state machine, because it must know how many bytes of a broken sequence
 * still fitted. The truncated pair E2 82 therefore counts as two characters, yet converts to a
 * single U+FFFD.
 */
#include "base/unicode.hpp"

namespace quorvane::base {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of a well-formed sequence starting at `pos`, or 0 when malformed;
// stores the decoded value in `out`.
std::size_t decode_checked(std::string_view s, std::size_t pos, char32_t& out) {
    // char may be signed, so without the cast a byte such as 0xE2 could be negative and pass the
    // ASCII test below. The index is not checked: `pos` must be less than s.size().
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len;
    char32_t value;
    // The smallest value that needs this length. It exposes overlong forms such as C0 80, which
    // decodes to 0, below 0x80.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; value = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; value = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; value = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // The bit patterns alone cannot rule these out: ED A0 80 is well shaped but decodes to the
    // surrogate 0xD800.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    out = value;
    return len;
}

} // namespace

bool is_unicode_ws(char32_t c) {
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

char32_t decode_scalar(std::string_view text, std::size_t& pos) {
    char32_t c = kReplacement;
    const std::size_t len = decode_checked(text, pos, c);
    if (len == 0) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return c;
}

std::string_view trim_unicode_ws(std::string_view text) {
    // Leading side: decode forward until a non-space character.
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_unicode_ws(decode_scalar(text, next))) break;
        begin = next;
    }
    // Trailing side: walk forward and remember the end of the last
    // non-space character (backward decoding of UTF-8 is not worth it here).
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < text.size()) {
        const char32_t c = decode_scalar(text, pos);
        // `pos` is already past the character, so `end` is exclusive: for "a b " it becomes 1,
        // then 3, and the last blank leaves it there. Blank text keeps end == begin and gives an
        // empty view.
        if (!is_unicode_ws(c)) end = pos;
    }
    return text.substr(begin, end - begin);
}

std::size_t count_scalars(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        decode_scalar(text, pos);
        ++n;
    }
    return n;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        // decode_scalar would not do here: it returns U+FFFD for a malformed byte and for a
        // genuine U+FFFD alike.
        const std::size_t len = decode_checked(text, pos, c);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

namespace {

// The lead byte carries the length and the top bits, each later byte six more: 0x20AC becomes E2
// 82 AC. Surrogates and values above 0x10FFFF are not checked, so the caller must have excluded
// them.
void append_scalar(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The decoder of the WHATWG Encoding standard: a byte that cannot
    // continue the current sequence ends it with one replacement character
    // and is then looked at again as the start of a new one.
    char32_t code_point = 0;
    unsigned needed = 0, seen = 0;
    // The range allowed for the next continuation byte. Some lead bytes narrow it, which catches
    // overlong forms, surrogates and values above U+10FFFF at the second byte, before anything is
    // decoded.
    unsigned char lower = 0x80, upper = 0xBF;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                code_point = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                code_point = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                code_point = b & 0x07;
            } else {
                out += kReplacementUtf8;
            }
            continue;
        }
        // For E2 41 the 41 is out of range: one U+FFFD is written, and the next pass, with
        // `needed` back at 0, consumes 41 as "A".
        if (b < lower || b > upper) {
            // Not consumed: it starts the next sequence.
            code_point = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += kReplacementUtf8;
            continue;
        }
        ++i;
        // The narrowed range holds for the second byte only; later ones may be anything from 80 to
        // BF.
        lower = 0x80;
        upper = 0xBF;
        code_point = (code_point << 6) | (b & 0x3F);
        if (++seen == needed) {
            append_scalar(out, code_point);
            code_point = 0;
            needed = seen = 0;
        }
    }
    // The input ended inside a sequence, which counts as one ill-formed part however many of its
    // bytes were read.
    if (needed != 0) out += kReplacementUtf8;
    return out;
}

} // namespace quorvane::base
