/*
 * Gives HTTP status codes their text form and turns raw answer bytes into valid UTF-8. The phrase
 * comes from a fixed table, and the status line puts the number in front of it for error texts.
 * Separately, a small state machine walks the bytes one at a time, gathers each sequence into a
 * scalar and has a helper write it back as UTF-8, with U+FFFD wherever the input is malformed.
 * Nothing is kept between calls.
 */
#include "infrastructure/http_common/status.hpp"

#include <cstdint>

namespace quorvane::infrastructure::http_common {

// The views point at string literals, so they stay valid for the whole run. A code without a case,
// such as 299 or 306, gets the default text, so the result is never empty.
std::string_view reason_phrase(unsigned status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
    }
}

// The number stays in the text even when the phrase is unknown: 299 gives "299 <unknown status
// code>".
std::string status_text(unsigned status) {
    std::string out = std::to_string(status);
    out += ' ';
    out += reason_phrase(status);
    return out;
}

namespace {

// Writes one to four bytes by the size of the scalar. It does not test for surrogates or values
// above 0x10FFFF; the decoder below rules them out before it calls.
void append_scalar(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 has 3 as its top bits and 0x29 as its low six, which gives C3 A9.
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

// U+FFFD, the replacement character, as its three UTF-8 bytes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    // Exact for valid input. A bad byte can become three, so the string may still grow past this.
    out.reserve(bytes.size());
    // The decoder of the WHATWG Encoding standard: a byte that cannot
    // continue the current sequence ends it with one replacement character
    // and is then looked at again as the start of a new one.
    char32_t code_point = 0;
    // `needed` is how many continuation bytes the open sequence wants, 0 between sequences; `seen`
    // is how many have come.
    unsigned needed = 0, seen = 0;
    // The range allowed for the next byte of a sequence. Some lead bytes narrow it, and it is
    // widened again after one continuation byte.
    unsigned char lower = 0x80, upper = 0xBF;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                // C0 and C1 are left out as lead bytes because they could only begin overlong
                // forms of ASCII.
                needed = 1;
                code_point = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // E0 followed by less than A0 would be an overlong form of a value below 0x800; ED
                // followed by more than 9F would be a surrogate.
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                code_point = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F
                // would pass 0x10FFFF.
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                code_point = b & 0x07;
            } else {
                out += kReplacement;
            }
            continue;
        }
        // For E2 82 41, the 41 is out of range: one replacement is written, `i` stays put, and the
        // next turn reads 41 as "A".
        if (b < lower || b > upper) {
            // Not consumed: it starts the next sequence.
            code_point = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += kReplacement;
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, six bits at a time.
        code_point = (code_point << 6) | (b & 0x3F);
        if (++seen == needed) {
            append_scalar(out, code_point);
            code_point = 0;
            needed = seen = 0;
        }
    }
    // The input ended inside a sequence: the whole unfinished part counts as one replacement.
    if (needed != 0) out += kReplacement;
    return out;
}

} // namespace quorvane::infrastructure::http_common
