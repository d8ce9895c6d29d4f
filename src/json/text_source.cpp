// The text source: one iterative pass over the body, feeding the reader with
// events. Nothing recurses here, whatever the depth: open brackets are kept
// as one byte each, and the values of undeclared keys are only checked for
// well-formedness (the reader drops their events by a depth counter). Strings
// without escapes reach the reader as views into the body.
//
// The grammar is strict JSON (no comments, no trailing commas, UTF-8 checked,
// surrogate escapes paired). On a fault the body is handed to
// find_syntax_error for the text and the place of the first fault.

#include "json/json.hpp"
#include "json/syntax_error.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace quorvane::json {

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes that end the plain run of a string: the quote, the escape, control
// characters and the lead bytes of multi-byte sequences.
constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return t;
}();

// Correctly rounded conversion; a magnitude beyond a double's range gives an
// infinity (refused by the reader), one below the smallest subnormal a zero of
// the same sign. `text` is a well-formed JSON number.
double to_double(std::string_view text) {
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc()) return d;
    const bool negative = text.front() == '-';
    // Decimal exponent of the first significant digit decides the direction.
    std::size_t i = negative ? 1 : 0;
    long magnitude = 0;
    bool seen = false;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (seen) ++magnitude;
        else if (text[i] != '0') seen = true;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            if (!seen) {
                --magnitude;
                if (text[i] != '0') seen = true;
            }
        }
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (text[i] == '+' || text[i] == '-') eneg = text[i++] == '-';
        for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 100'000'000L);
        if (eneg) exponent = -exponent;
    }
    const bool tiny = magnitude + exponent < 0;
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

class TextSource {
public:
    enum class Stop { Done, Refused, Syntax, Trailing };

    TextSource(std::string_view body, Reader& r) : begin_(body.data()), p_(body.data()), end_(body.data() + body.size()), r_(r) {
        open_.reserve(64);
        r.set_text_cursor(&p_, end_);
    }
    ~TextSource() { r_.set_text_cursor(nullptr, nullptr); }

    Stop run();
    // Bytes up to and including the last byte of the token the reader refused
    // (or the first trailing byte).
    std::size_t consumed() const { return static_cast<std::size_t>(last_ - begin_) + 1; }

private:
    void ws() {
        while (p_ < end_ && is_ws(*p_)) ++p_;
    }
    // Moves p_ to the next byte of kStringStop (or the end), eight bytes at a
    // time where eight remain.
    void skip_plain() {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        while (end_ - p_ >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p_, 8);
            const std::uint64_t q = v ^ (ones * '"'), e = v ^ (ones * '\\');
            const std::uint64_t stop = ((q - ones) & ~q) | ((e - ones) & ~e) | ((v - ones * 0x20) & ~v) | v;
            if (const std::uint64_t m = stop & highs) {
                p_ += __builtin_ctzll(m) / 8;
                return;
            }
            p_ += 8;
        }
        while (p_ < end_ && !kStringStop[static_cast<unsigned char>(*p_)]) ++p_;
    }
    bool string(std::string_view& out);
    [[gnu::noinline]] bool escaped_string(const char* start, std::string_view& out);
    bool escape();
    bool utf8();
    bool number(Event& e);
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        last_ = p_ - 1;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    const char* last_ = nullptr;
    Reader& r_;
    std::vector<std::uint8_t> open_;  // 1: object, 0: array
    std::string scratch_;             // a string with escapes, unescaped
};

TextSource::Stop TextSource::run() {
    Event e;
value:
    ws();
    if (p_ == end_) return Stop::Syntax;
    switch (*p_) {
    case '{':
        last_ = p_++;
        e.kind = Event::Object;
        if (!r_.value(e)) return Stop::Refused;
        open_.push_back(1);
        ws();
        if (p_ < end_ && *p_ == '}') goto close;
        goto key;
    case '[':
        last_ = p_++;
        e.kind = Event::Array;
        if (!r_.value(e)) return Stop::Refused;
        open_.push_back(0);
        ws();
        if (p_ < end_ && *p_ == ']') goto close;
        goto value;
    case '"':
        if (!string(e.text)) return Stop::Syntax;
        e.kind = Event::String;
        if (!r_.value(e)) return Stop::Refused;
        goto after;
    case 't':
        if (!literal("true")) return Stop::Syntax;
        e.kind = Event::Bool;
        e.b = true;
        if (!r_.value(e)) return Stop::Refused;
        goto after;
    case 'f':
        if (!literal("false")) return Stop::Syntax;
        e.kind = Event::Bool;
        e.b = false;
        if (!r_.value(e)) return Stop::Refused;
        goto after;
    case 'n':
        if (!literal("null")) return Stop::Syntax;
        e.kind = Event::Null;
        if (!r_.value(e)) return Stop::Refused;
        goto after;
    default:
        if (!number(e)) return Stop::Syntax;
        if (!r_.value(e)) return Stop::Refused;
        goto after;
    }
key:
    // After `{` or a comma inside an object.
    ws();
    if (p_ == end_ || *p_ != '"') return Stop::Syntax;
    {
        std::string_view k;
        if (!string(k)) return Stop::Syntax;
        if (!r_.key(k)) return Stop::Refused;
    }
    ws();
    if (p_ == end_ || *p_ != ':') return Stop::Syntax;
    ++p_;
    goto value;
close:
    // *p_ is the bracket that closes the innermost open value.
    last_ = p_++;
    open_.pop_back();
    if (!r_.end()) return Stop::Refused;
after:
    if (open_.empty()) {
        ws();
        if (p_ == end_) return Stop::Done;
        last_ = p_;
        return Stop::Trailing;
    }
    ws();
    if (p_ == end_) return Stop::Syntax;
    if (*p_ == ',') {
        ++p_;
        if (open_.back()) goto key;
        goto value;
    }
    if (*p_ == (open_.back() ? '}' : ']')) goto close;
    return Stop::Syntax;
}

// *p_ is the opening quote; leaves p_ after the closing one.
inline bool TextSource::string(std::string_view& out) {
    const char* start = ++p_;
    while (true) {
        skip_plain();
        if (p_ == end_) return false;
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p_ - start));
            last_ = p_++;
            return true;
        }
        if (c == '\\') return escaped_string(start, out);
        if (c < 0x20 || !utf8()) return false;
    }
}

// The rest of a string from its first escape on (p_), built in the scratch
// buffer: kept apart so that the plain case stays small enough to inline.
bool TextSource::escaped_string(const char* start, std::string_view& out) {
    scratch_.assign(start, p_);
    while (true) {
        const char* run = p_;
        skip_plain();
        scratch_.append(run, p_);
        if (p_ == end_) return false;
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out = scratch_;
            last_ = p_++;
            return true;
        }
        if (c == '\\') {
            if (!escape()) return false;
            continue;
        }
        if (c < 0x20) return false;
        const char* seq = p_;
        if (!utf8()) return false;
        scratch_.append(seq, p_);
    }
}

// *p_ is the reverse solidus; appends the character to the scratch buffer.
bool TextSource::escape() {
    if (end_ - p_ < 2) return false;
    const char e = p_[1];
    char plain = 0;
    switch (e) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': break;
    default: return false;
    }
    if (plain) {
        scratch_ += plain;
        p_ += 2;
        return true;
    }
    auto hex4 = [&](const char* q, unsigned& v) {
        if (end_ - q < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned d = hex_digit(q[k]);
            if (d == 16) return false;
            v = v * 16 + d;
        }
        return true;
    };
    unsigned cp;
    if (!hex4(p_ + 2, cp)) return false;
    p_ += 6;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        unsigned low;
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u' || !hex4(p_ + 2, low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return false;
        p_ += 6;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (cp < 0x80) {
        scratch_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
        scratch_ += static_cast<char>(0xC0 | (cp >> 6));
        scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        scratch_ += static_cast<char>(0xE0 | (cp >> 12));
        scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        scratch_ += static_cast<char>(0xF0 | (cp >> 18));
        scratch_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return true;
}

// *p_ is the lead byte of a multi-byte sequence.
bool TextSource::utf8() {
    std::size_t bad;
    const std::size_t len = utf8_sequence(p_, static_cast<std::size_t>(end_ - p_), bad);
    p_ += len;
    return len != 0;
}

// Integers without fraction or exponent within 64 bits are Int64 (or Uint64
// above the signed range); "-0", other integers and the rest are Double.
bool TextSource::number(Event& e) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    std::uint64_t v = 0;
    bool overflow = false;
    if (*p_ == '0') {
        ++p_;
        if (p_ < end_ && is_digit(*p_)) return false;
    } else if (is_digit(*p_)) {
        do {
            const unsigned d = static_cast<unsigned>(*p_ - '0');
            if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
            else v = v * 10 + d;
            ++p_;
        } while (p_ < end_ && is_digit(*p_));
    } else {
        return false;
    }
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
        integer = false;
        ++p_;
        if (p_ == end_ || !is_digit(*p_)) return false;
        while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integer = false;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_ || !is_digit(*p_)) return false;
        while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    last_ = p_ - 1;
    e.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
    constexpr std::uint64_t kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (integer && !overflow) {
        if (!negative) {
            if (v <= kSignedMax) {
                e.kind = Event::Int64;
                e.i = static_cast<std::int64_t>(v);
            } else {
                e.kind = Event::Uint64;
                e.u = v;
            }
            return true;
        }
        if (v != 0 && v <= kSignedMax + 1) {
            e.kind = Event::Int64;
            e.i = v == kSignedMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
            return true;
        }
    }
    e.kind = Event::Double;
    // Skipped values need no conversion; the reader drops them.
    e.d = r_.skipping() ? 0.0 : to_double(e.text);
    return true;
}

// The line (from 1) and the column of the last consumed byte on it (from 1;
// 0 when nothing of the line was consumed).
void set_position(ReadError& err, std::string_view body, std::size_t consumed) {
    consumed = std::min(consumed, body.size());
    std::size_t line = 1, col = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (body[i] == '\n') {
            ++line;
            col = 0;
        } else {
            ++col;
        }
    }
    err.has_position = true;
    err.line = line;
    err.column = col;
}

} // namespace

bool parse_text(std::string_view body, Reader& r, ReadError& err) {
    TextSource source(body, r);
    switch (source.run()) {
    case TextSource::Stop::Done: return true;
    case TextSource::Stop::Refused:
        err.message = r.error();
        set_position(err, body, source.consumed());
        return false;
    case TextSource::Stop::Trailing:
        err.message = "trailing characters";
        set_position(err, body, source.consumed());
        return false;
    case TextSource::Stop::Syntax:
        break;
    }
    if (auto syntax = find_syntax_error(body)) {
        err.message = std::move(syntax->message);
        set_position(err, body, syntax->consumed);
    } else {
        err.message = "invalid JSON";
        set_position(err, body, body.size());
    }
    return false;
}

} // namespace quorvane::json
