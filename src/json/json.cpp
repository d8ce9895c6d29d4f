/*
 * Turns JSON text or a Boost.JSON tree into a stream of events for a Reader, and writes trees back
 * out as text. For text, basic_parser calls Handler, which joins split tokens and passes them on
 * as events; when the Reader refuses one, the parser stops. ParseRun then works out the message
 * and the place from how far the parser got, and scans the body a second time only when the parser
 * itself rejected the syntax. Text nested beyond kShallowDepth is parsed again from the start,
 * with a new Reader, on a thread with a larger stack. A tree is walked into the same Reader calls,
 * but its errors carry no position.
 */
#include "json/json.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>
#include <pthread.h>

namespace quorvane::json {

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

std::string ReadError::to_string() const {
    if (!has_position) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string format_double(double d) {
    std::string s;
    append_double(s, d);
    return s;
}

// Appends the shortest text that reads back as the same double, then adjusts its form. A whole
// number gets ".0" so that it stays a floating point value when read again: 2.0 gives "2", which
// becomes "2.0".
void append_double(std::string& out, double d) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so to_chars cannot run out of room and its error code is not looked at.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = t.find('e');
    if (e == std::string_view::npos) {
        out.append(t);
        // The search for 'n' catches "nan" and "inf", which must not become "nan.0" or "inf.0".
        if (t.find('.') == std::string_view::npos && t.find('n') == std::string_view::npos) out += ".0";
        return;
    }
    // 1e+21 -> 1e21, 1e-07 -> 1e-7
    out.append(t.substr(0, e + 1));
    // The exponent is rebuilt by dropping a plus sign, keeping a minus sign and stripping leading
    // zeros down to at least one digit. For "1e-07" this holds "-07": the '-' is copied, the '0'
    // is dropped and "7" is left to append.
    std::string_view exp = t.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    if (!exp.empty() && exp.front() == '-') {
        out += '-';
        exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    out.append(exp);
}

// Words for the found value in error messages. Doubles go through format_double, so 2.0 shows as
// `2.0` and can be told from the integer `2`. String content is copied as it is, without escaping,
// so quotes and line breaks in it appear raw.
std::string describe_unexpected(const Event& e) {
    switch (e.kind) {
    case Event::Object: return "map";
    case Event::Array: return "sequence";
    case Event::Null: return "null";
    case Event::Bool: return std::string("boolean `") + (e.b ? "true" : "false") + "`";
    case Event::Int64: return "integer `" + std::to_string(e.i) + "`";
    case Event::Uint64: return "integer `" + std::to_string(e.u) + "`";
    case Event::Double: return "floating point `" + format_double(e.d) + "`";
    case Event::String: {
        std::string s = "string \"";
        s.append(e.text);
        s += '"';
        return s;
    }
    }
    return "value";
}

// Records the message in the reader and passes on what Reader::fail returns, so a caller can
// report and leave in a single return statement.
bool fail_invalid_type(Reader& r, const Event& e, std::string_view expected) {
    std::string m = "invalid type: " + describe_unexpected(e) + ", expected ";
    m.append(expected);
    return r.fail(std::move(m));
}

bool fail_invalid_value(Reader& r, const Event& e, std::string_view expected) {
    std::string m = "invalid value: " + describe_unexpected(e) + ", expected ";
    m.append(expected);
    return r.fail(std::move(m));
}

// The wording depends on the count: 0 gives "expected nothing", 1 gives "`a`", 2 gives "`a` or
// `b`" and 3 gives "one of `a`, `b`, `c`". The array must hold count entries; with a count of 0 it
// is not touched.
std::string unknown_variant_message(std::string_view variant, const std::string_view* names, std::size_t count) {
    std::string m = "unknown variant `";
    m.append(variant);
    m += "`, expected ";
    if (count == 0) m += "nothing";
    else if (count == 1) m += "`" + std::string(names[0]) + "`";
    else if (count == 2) m += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    else {
        m += "one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i) m += ", ";
            m += '`';
            m.append(names[i]);
            m += '`';
        }
    }
    return m;
}

std::string missing_field_message(std::string_view key) {
    std::string m = "missing field `";
    m.append(key);
    m += '`';
    return m;
}

std::string duplicate_field_message(std::string_view key) {
    std::string m = "duplicate field `";
    m.append(key);
    m += '`';
    return m;
}

// Position 1 in a record P of 2 fields gives "invalid length 1, expected struct P with 2
// elements"; exactly one field gives the singular "element".
std::string invalid_length_message(std::size_t position, std::string_view record, std::size_t fields) {
    std::string m = "invalid length " + std::to_string(position) + ", expected struct ";
    m.append(record);
    m += " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
    return m;
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

Reader::Reader() = default;
Reader::~Reader() = default;

namespace {

// Builds a boost::json::value from events (for fields kept as free-form JSON).
class ValueFrame final : public Frame {
public:
    // The target must already be an array or an object when the frame is pushed, because its kind
    // decides where values go. It is borrowed and has to stay at the same address until the frame
    // ends.
    explicit ValueFrame(boost::json::value* target) : target_(target) {}
    bool on_key(Reader&, std::string_view key) override {
        // operator[] inserts a null member or finds the existing one, so a repeated key reuses its
        // slot and the last value wins. The pointer stays good until the next insertion into this
        // object, which happens only at the next key, after the current value is complete.
        pending_ = &target_->as_object()[boost::json::string_view(key.data(), key.size())];
        return true;
    }
    bool on_value(Reader& r, const Event& e) override {
        boost::json::value* slot;
        if (target_->is_array()) {
            // A null placeholder is appended first and then filled in place. Growing the array may
            // move earlier elements, but any frame that was filling one of them has ended by then.
            target_->as_array().emplace_back(nullptr);
            slot = &target_->as_array().back();
        } else {
            slot = pending_;
        }
        // A nested container makes this call push another frame aimed at the slot and return at
        // once, so depth is held in the reader's frames and not in recursion here.
        return Codec<boost::json::value>::read(r, e, *slot);
    }
    bool on_end(Reader&) override { return true; }

private:
    boost::json::value* target_;
    // Set by on_key and used by the value that follows it. It stays null when the target is an
    // array.
    boost::json::value* pending_ = nullptr;
};

} // namespace

bool Codec<boost::json::value>::read(Reader& r, const Event& e, boost::json::value& out) {
    switch (e.kind) {
    // The empty container is assigned before the push, since the frame looks at its target's kind
    // to choose between appending and filling a key.
    case Event::Object: out = boost::json::object(); return r.push<ValueFrame>(&out);
    case Event::Array: out = boost::json::array(); return r.push<ValueFrame>(&out);
    // The text is copied because the event's view may point into Handler's buffer, which is
    // cleared as soon as the event has been handled.
    case Event::String: out = boost::json::string(boost::json::string_view(e.text.data(), e.text.size())); return true;
    case Event::Int64: out = e.i; return true;
    case Event::Uint64: out = e.u; return true;
    case Event::Double: out = e.d; return true;
    case Event::Bool: out = e.b; return true;
    case Event::Null: out = nullptr; return true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Text source: Boost.JSON's basic_parser feeding the reader
// ---------------------------------------------------------------------------

namespace {

// The parser's own conversion may be one unit in the last place off; numbers
// that are read are converted again, correctly rounded, from their text. A
// magnitude beyond the range of a double gives an infinity (refused by the
// reader), one below the smallest subnormal gives a zero of the same sign.
double exact_double(std::string_view text, double approx) {
    double d = 0;
    // The correctly rounded result is taken only if the whole text was consumed. On a range error
    // from_chars leaves d alone and does not tell too large from too small, so the parser's
    // approximation settles that below.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc() && end == text.data() + text.size()) return d;
    bool negative = !text.empty() && text.front() == '-';
    if (ec == std::errc::result_out_of_range) {
        // For 1e-400 the approximation is finite and below 1, so the result is zero; for 1e400 it
        // is not, so the result is infinity. The sign comes from the text, as in -1e-400, which
        // gives -0.0.
        bool tiny = std::isfinite(approx) && std::fabs(approx) < 1.0;
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return approx;
}

struct Handler {
    // The largest size_t for all four limits means that the parser itself never refuses a body for
    // the length of a container, key or string.
    constexpr static std::size_t max_object_size = std::size_t(-1);
    constexpr static std::size_t max_array_size = std::size_t(-1);
    constexpr static std::size_t max_key_size = std::size_t(-1);
    constexpr static std::size_t max_string_size = std::size_t(-1);

    Reader* r;
    std::string buf;     // pieces of a key, string or number split by the parser
    // True while buf holds earlier pieces of the current token. While it is false the parser's
    // view is the complete token and is passed on without a copy.
    bool parts = false;
    // Where the last event's token ends, relative to the parser's position
    // when it reported the event (see ParseRun).
    int adjust = 0;

    // The error code exists to make the parser return. ParseRun asks the reader first whether it
    // failed and takes the message from there, so this code's own text is not used for a refusal
    // by the reader.
    static bool stop(boost::system::error_code& ec) {
        ec = boost::json::error::exception;  // "our handler refused"
        return false;
    }
    bool ok(bool b, boost::system::error_code& ec) { return b ? true : stop(ec); }

    // Gives the complete token: the parser's own view if nothing was split, otherwise buf with
    // this last piece added. Pieces "ab" and "cd" give "abcd". To be called once per token, as a
    // second call would append the last piece again.
    std::string_view whole(boost::json::string_view s) {
        if (!parts) return {s.data(), s.size()};
        buf.append(s.data(), s.size());
        return buf;
    }
    void reset() {
        if (parts) {
            buf.clear();
            parts = false;
        }
    }

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }
    bool on_object_begin(boost::system::error_code& ec) {
        adjust = 0;
        Event e;
        e.kind = Event::Object;
        return ok(r->value(e), ec);
    }
    bool on_object_end(std::size_t, boost::system::error_code& ec) {
        adjust = 0;
        return ok(r->end(), ec);
    }
    bool on_array_begin(boost::system::error_code& ec) {
        adjust = 0;
        Event e;
        e.kind = Event::Array;
        return ok(r->value(e), ec);
    }
    bool on_array_end(std::size_t, boost::system::error_code& ec) {
        adjust = 0;
        return ok(r->end(), ec);
    }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::system::error_code& ec) {
        adjust = 0;
        bool b = r->key(whole(s));
        reset();
        return ok(b, ec);
    }
    bool on_string_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::system::error_code& ec) {
        adjust = 0;
        Event e;
        e.kind = Event::String;
        e.text = whole(s);
        bool b = r->value(e);
        // Must come after the reader has seen the event, because e.text may be a view of buf.
        // Leaving it out would put this text in front of the next split token.
        reset();
        return ok(b, ec);
    }
    bool on_number_part(boost::json::string_view s, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_int64(std::int64_t v, boost::json::string_view s, boost::system::error_code& ec) {
        adjust = -1;
        Event e;
        e.text = whole(s);
        // An integer cannot hold a negative zero, so the sign is looked up in the text: "-0"
        // becomes the double -0.0, while "0" stays the integer 0.
        if (v == 0 && !e.text.empty() && e.text.front() == '-') {
            // "-0" is a floating point value.
            e.kind = Event::Double;
            e.d = -0.0;
        } else {
            e.kind = Event::Int64;
            e.i = v;
        }
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_uint64(std::uint64_t v, boost::json::string_view s, boost::system::error_code& ec) {
        adjust = -1;
        Event e;
        e.kind = Event::Uint64;
        e.u = v;
        e.text = whole(s);
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_double(double v, boost::json::string_view s, boost::system::error_code& ec) {
        adjust = -1;
        Event e;
        e.kind = Event::Double;
        e.text = whole(s);
        // The second conversion is left out for values the reader is skipping, as their exact
        // value does not matter.
        e.d = r->skipping() ? v : exact_double(e.text, v);
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_bool(bool v, boost::system::error_code& ec) {
        // The parser reports a literal from its first byte, so this counts the remaining ones: 3
        // for "true", 4 for "false". A refusal is then placed at the end of the word.
        adjust = v ? 3 : 4;
        Event e;
        e.kind = Event::Bool;
        e.b = v;
        return ok(r->value(e), ec);
    }
    bool on_null(boost::system::error_code& ec) {
        adjust = 3;
        Event e;
        e.kind = Event::Null;
        return ok(r->value(e), ec);
    }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }
};

// Just the four whitespace characters of the JSON grammar; std::isspace would also let through
// vertical tab and form feed.
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Sets the place where reading stopped from the number of bytes consumed:
// the line (from 1) and the column of the last consumed byte on it (from 1;
// 0 when nothing of the line was consumed).
void set_position(ReadError& err, std::string_view body, std::size_t consumed) {
    // Callers may pass one byte more than the body has, for instance n + 1 when the parser stopped
    // at the end.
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

struct SyntaxError {
    std::string message;
    std::size_t consumed;  // bytes up to and including the offending one
};

// Finds the first syntax fault of a body that the parser refused, with a
// description of what was expected there. Iterative: any depth.
std::optional<SyntaxError> find_syntax_error(std::string_view b) {
    // What the grammar allows next. FirstKey and FirstValue come right after an opening bracket
    // and also accept the matching close; Key and Value come after a comma or colon and do not,
    // which is how `{}` is told from `{"a":1,}`.
    enum Want : std::uint8_t { Value, FirstKey, Key, Colon, CommaOrClose, FirstValue };
    std::vector<char> stack;  // '{' or '['
    Want want = Value;
    std::size_t i = 0;
    const std::size_t n = b.size();
    // Takes the index of the offending byte and turns it into a count that includes it: index 4
    // gives 5 bytes consumed, which is column 5 on the first line.
    auto at = [&](std::string m, std::size_t offset) { return SyntaxError{std::move(m), offset + 1}; };
    // The message names the innermost open container, so a body of `[1` gives "EOF while parsing a
    // list". The position is the end of the body.
    auto eof = [&]() -> SyntaxError {
        if (stack.empty()) return {"EOF while parsing a value", n};
        return {stack.back() == '{' ? "EOF while parsing an object" : "EOF while parsing a list", n};
    };
    // Reads four hex digits starting at p into v. Running off the end and meeting a wrong digit
    // are separate errors, and the second points at that digit.
    auto hex4 = [&](std::size_t p, unsigned& v) -> std::optional<SyntaxError> {
        v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (p + k >= n) return SyntaxError{"EOF while parsing a string", n};
            char c = b[p + k];
            unsigned d = c >= '0' && c <= '9' ? unsigned(c - '0')
                       : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : 16u;
            // 16 is outside the values of a hex digit, so it serves as the mark for "not one".
            if (d == 16) return at("invalid escape", p + k);
            v = v * 16 + d;
        }
        return std::nullopt;
    };
    // Scans a string whose opening quote is at b[i]; leaves i after the closing quote.
    auto string = [&]() -> std::optional<SyntaxError> {
        ++i;
        while (true) {
            if (i >= n) return SyntaxError{"EOF while parsing a string", n};
            unsigned char c = static_cast<unsigned char>(b[i]);
            if (c == '"') {
                ++i;
                return std::nullopt;
            }
            // Control characters have to be written as escapes inside a JSON string, so a raw line
            // break or tab is refused here.
            if (c < 0x20) return at("control character (\\u0000-\\u001F) found while parsing a string", i);
            if (c == '\\') {
                if (i + 1 >= n) return SyntaxError{"EOF while parsing a string", n};
                char e = b[i + 1];
                if (e == 'u') {
                    unsigned v;
                    if (auto f = hex4(i + 2, v)) return f;
                    // A low surrogate has no meaning without a high one before it. The offset i +
                    // 5 is the escape's last hex digit, i being its backslash.
                    if (v >= 0xDC00 && v <= 0xDFFF) return at("lone leading surrogate in hex escape", i + 5);
                    if (v >= 0xD800 && v <= 0xDBFF) {
                        std::size_t j = i + 6;
                        if (j + 1 >= n) return SyntaxError{"EOF while parsing a string", n};
                        if (b[j] != '\\' || b[j + 1] != 'u') return at("lone leading surrogate in hex escape", i + 5);
                        unsigned low;
                        if (auto f = hex4(j + 2, low)) return f;
                        if (low < 0xDC00 || low > 0xDFFF) return at("lone leading surrogate in hex escape", j + 5);
                        i = j + 6;
                    } else {
                        i += 6;
                    }
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return at("invalid escape", i + 1);
                i += 2;
                continue;
            }
            if (c < 0x80) {
                ++i;
                continue;
            }
            // UTF-8: the lead byte fixes the length and the range of the second byte.
            std::size_t len;
            // The usual range of a continuation byte, narrowed below for four lead bytes. E0 and
            // F0 raise the lower bound to refuse overlong forms, ED lowers the upper one to refuse
            // encoded surrogates, and F4 lowers it to refuse code points above U+10FFFF.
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
                // Reached by stray continuation bytes, by C0 and C1, which could only begin
                // overlong forms, and by F5 and above.
                return at("invalid unicode code point", i);
            }
            for (std::size_t k = 1; k < len; ++k) {
                if (i + k >= n) return SyntaxError{"EOF while parsing a string", n};
                unsigned char t = static_cast<unsigned char>(b[i + k]);
                // Only the second byte has the narrowed range. For E0 80 80 the 80 at k = 1 is
                // below A0, so the error points at that byte and not at the lead byte.
                if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return at("invalid unicode code point", i + k);
            }
            i += len;
        }
    };
    // Scans a number from b[i] and leaves i on the first byte after it. What follows is not judged
    // here: for `12x` the scan stops at the x and the main loop reports it.
    auto number = [&]() -> std::optional<SyntaxError> {
        auto digit = [&](std::size_t p) { return p < n && b[p] >= '0' && b[p] <= '9'; };
        if (b[i] == '-') ++i;
        if (i >= n) return eof();
        if (b[i] == '0') {
            ++i;
            // A leading zero must stand alone in the integer part: `01` is refused at the 1, while
            // `0.1` and `0e1` go on.
            if (digit(i)) return at("invalid number", i);
        } else if (digit(i)) {
            while (digit(i)) ++i;
        } else {
            return at("invalid number", i);
        }
        if (i < n && b[i] == '.') {
            ++i;
            if (i >= n) return eof();
            if (!digit(i)) return at("invalid number", i);
            while (digit(i)) ++i;
        }
        if (i < n && (b[i] == 'e' || b[i] == 'E')) {
            // A sign is optional but at least one digit is required. `1e` at the end of the body
            // is an EOF error, and `1ex` points at the x.
            ++i;
            if (i < n && (b[i] == '+' || b[i] == '-')) ++i;
            if (i >= n) return eof();
            if (!digit(i)) return at("invalid number", i);
            while (digit(i)) ++i;
        }
        return std::nullopt;
    };
    auto after_value = [&]() { want = stack.empty() ? Value : CommaOrClose; };

    bool done = false;
    while (true) {
        while (i < n && is_ws(b[i])) ++i;
        // The top-level value is complete, so only whitespace may follow. Returning no error means
        // this scan accepts the body, and ParseRun falls back to the parser's own message.
        if (done) {
            if (i < n) return at("trailing characters", i);
            return std::nullopt;
        }
        if (i >= n) return eof();
        char c = b[i];
        switch (want) {
        case FirstKey:
        case Key:
            // Leaves the switch with want still FirstKey, which the test below it takes as a
            // closing bracket. An opening quote or an error has left this case by another way.
            if (c == '}' && want == FirstKey) break;
            if (c == '}') return at("trailing comma", i);
            if (c != '"') return at("key must be a string", i);
            if (auto f = string()) return f;
            want = Colon;
            continue;
        case Colon:
            if (c != ':') return at("expected `:`", i);
            ++i;
            want = Value;
            continue;
        case CommaOrClose:
            if (c == ',') {
                ++i;
                want = stack.back() == '{' ? Key : Value;
                // The array case looks ahead because the Value state would report the bracket as
                // "expected value". For `[1, ]` the bracket is at index 4, giving "trailing comma"
                // at column 5. Objects need no such step, since the Key state checks for the brace
                // itself.
                if (stack.back() == '[') {
                    std::size_t j = i;
                    while (j < n && is_ws(b[j])) ++j;
                    if (j < n && b[j] == ']') return at("trailing comma", j);
                }
                continue;
            }
            if (c == (stack.back() == '{' ? '}' : ']')) break;
            return at(stack.back() == '{' ? "expected `,` or `}`" : "expected `,` or `]`", i);
        case FirstValue:
            if (c == ']') break;
            [[fallthrough]];
        case Value:
            break;
        }
        // These states get here only on a matching closing bracket; their other outcomes have
        // returned or continued. The stack is therefore not empty, and the pop below is valid.
        if (want == CommaOrClose || want == FirstKey || (want == FirstValue && c == ']')) {
            // a closing bracket
            ++i;
            stack.pop_back();
            if (stack.empty()) done = true;
            else after_value();
            continue;
        }
        // a value
        if (c == '{') {
            stack.push_back('{');
            ++i;
            want = FirstKey;
            continue;
        }
        if (c == '[') {
            stack.push_back('[');
            ++i;
            want = FirstValue;
            continue;
        }
        if (c == '"') {
            if (auto f = string()) return f;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (auto f = number()) return f;
        } else if (c == 't' || c == 'f' || c == 'n') {
            std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            // Compared byte by byte so that the error points at the first wrong letter: `trux`
            // fails at the x, and `tru` at the end of the body is an EOF error.
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (i + k >= n) return eof();
                if (b[i + k] != word[k]) return at("expected ident", i + k);
            }
            i += word.size();
        } else {
            return at("expected value", i);
        }
        // At top level a finished value ends the document; inside a container a comma or the
        // closing bracket must follow.
        if (stack.empty()) done = true;
        else after_value();
    }
}

// Parses with a bounded parser depth; the caller retries deep documents on a
// thread with a stack large enough for the parser's own recursion.
struct ParseRun {
    Reader* reader;
    std::string_view body;
    std::size_t max_depth;
    ReadError* err;
    bool result = false;
    // Set when the parser hit max_depth. err is not written in that case, so the caller has to
    // test this flag before using result or err.
    bool too_deep = false;

    void operator()() {
        boost::json::parse_options opt;
        opt.max_depth = max_depth;
        boost::json::basic_parser<Handler> p(opt, Handler{reader, {}, false, 0});
        boost::system::error_code ec;
        // The first argument says that no more input will come, so a body that breaks off is an
        // error and not a pause. n is how far the parser got.
        std::size_t n = p.write_some(false, body.data(), body.size(), ec);
        if (ec) {
            // Tested first because a refusal by the reader also sets ec, and its message describes
            // the real cause.
            if (reader->failed()) {
                // The parser stops at the first byte of a literal, after a
                // number, and on the last byte of anything else.
                err->message = reader->error();
                // Signed arithmetic, since adjust can be -1. In `{"a":12}` a refused 12 leaves n
                // at 7, the closing brace: 7 + 1 - 1 = 7 bytes, ending on the 2. In `[true]` n is
                // 1, and 1 + 1 + 3 = 5 bytes end on the e.
                std::ptrdiff_t consumed = static_cast<std::ptrdiff_t>(n) + 1 + p.handler().adjust;
                set_position(*err, body, static_cast<std::size_t>(std::max<std::ptrdiff_t>(consumed, 0)));
            } else if (ec == boost::json::error::too_deep) {
                too_deep = true;
                return;
            } else if (auto syntax = find_syntax_error(body)) {
                err->message = std::move(syntax->message);
                set_position(*err, body, syntax->consumed);
            } else {
                err->message = ec.message();
                set_position(*err, body, n + 1);
            }
            result = false;
            return;
        }
        // The parser can succeed with input left over once the document is complete, so the rest
        // is checked here. For `{} x` the error is at column 4.
        for (std::size_t i = n; i < body.size(); ++i) {
            if (!is_ws(body[i])) {
                err->message = "trailing characters";
                set_position(*err, body, i + 1);
                result = false;
                return;
            }
        }
        result = true;
    }
};

// Bytes up to and including the bracket that opens level `limit + 1`.
std::size_t depth_exceeded_at(std::string_view b, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        char c = b[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string and brackets inside
            // strings are not counted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512 this returns at the 513th bracket that is open at once. If the
            // limit is never passed, the full length is returned.
            if (++depth > limit) return i + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return b.size();
}

void* run_parse(void* arg) {
    (*static_cast<ParseRun*>(arg))();
    return nullptr;
}

// Depth up to which the parser's recursion is safe on any thread's stack.
constexpr std::size_t kShallowDepth = 512;

} // namespace

bool parse_text(std::string_view body, void (*init)(void*, Reader&), void* ctx, ReadError& err) {
    {
        // This reader is gone before the second attempt starts. It has already taken in events up
        // to the depth limit, so it could not be used again.
        Reader r;
        init(ctx, r);
        ParseRun run{&r, body, kShallowDepth, &err};
        run();
        // Success and errors other than excess depth are final here, and err is already filled in
        // for the latter.
        if (!run.too_deep) return run.result;
    }
    // A value nested deeper than kShallowDepth can only be the value of an
    // undeclared key (records and lists stop at 127 levels). The parser
    // recurses once per level, so parse again, from a fresh start, on a thread
    // whose stack holds that recursion; the stack is reserved, not committed.
    constexpr std::size_t kBytesPerLevel = 512;
    constexpr std::size_t kMaxStack = std::size_t(1) << 30;
    // Each level takes at least one byte, so the body's size bounds its depth. The cap is 2^30 /
    // 512 = 2,097,152 levels.
    std::size_t levels = std::min(body.size(), kMaxStack / kBytesPerLevel);
    // 8 MiB are added for the frames and calls other than the parser's recursion, and the total is
    // at least 16 MiB. A body of 100,000 bytes asks for 51,200,000 + 8,388,608 = 59,588,608 bytes.
    std::size_t stack = std::max<std::size_t>(levels * kBytesPerLevel + (8u << 20), 16u << 20);
    auto r = std::make_unique<Reader>();
    // Runs for the second time with the same ctx, so init must allow repeated calls and prepare
    // the new reader in full.
    init(ctx, *r);
    ParseRun deep{r.get(), body, levels, &err};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    pthread_t th;
    // The thread borrows deep, the reader, the body and err from this call. That works without
    // locks because this thread does nothing but wait in pthread_join until the parse is over.
    int rc = pthread_create(&th, &attr, &run_parse, &deep);
    pthread_attr_destroy(&attr);
    // Without the thread the text cannot be read. The first run has shown that kShallowDepth is
    // exceeded, so the position is the bracket that passed that limit.
    if (rc != 0) {
        err.message = "recursion limit exceeded";
        set_position(err, body, depth_exceeded_at(body, kShallowDepth));
        return false;
    }
    pthread_join(th, nullptr);
    if (deep.too_deep) {
        err.message = "recursion limit exceeded";
        // Comes up only for bodies longer than the 2,097,152-level cap, as otherwise the limit
        // equals the body's own length.
        set_position(err, body, depth_exceeded_at(body, levels));
        return false;
    }
    return deep.result;
}

// Makes the same Reader calls as the text path: a value event, then for containers their content
// and a closing end(). The first call that returns false ends the walk at all levels.
bool feed_value(Reader& r, const boost::json::value& v, ReadError& err) {
    // Recursive walk: values come from parsers with their own depth limit.
    struct Walk {
        Reader& r;
        bool operator()(const boost::json::value& v) {
            Event e;
            switch (v.kind()) {
            case boost::json::kind::null: e.kind = Event::Null; return r.value(e);
            case boost::json::kind::bool_: e.kind = Event::Bool; e.b = v.get_bool(); return r.value(e);
            case boost::json::kind::int64: e.kind = Event::Int64; e.i = v.get_int64(); return r.value(e);
            case boost::json::kind::uint64: e.kind = Event::Uint64; e.u = v.get_uint64(); return r.value(e);
            case boost::json::kind::double_: e.kind = Event::Double; e.d = v.get_double(); return r.value(e);
            case boost::json::kind::string: {
                const auto& s = v.get_string();
                e.kind = Event::String;
                e.text = std::string_view(s.data(), s.size());
                return r.value(e);
            }
            case boost::json::kind::array:
                e.kind = Event::Array;
                // A tree knows its length in advance, so the event carries the element count in u
                // and sets b. Handler sets neither for an array, because the text parser learns
                // the count only at the closing bracket.
                e.u = v.get_array().size();
                e.b = true;
                if (!r.value(e)) return false;
                for (const auto& x : v.get_array())
                    if (!(*this)(x)) return false;
                return r.end();
            case boost::json::kind::object:
                e.kind = Event::Object;
                if (!r.value(e)) return false;
                for (const auto& kv : v.get_object()) {
                    if (!r.key(std::string_view(kv.key().data(), kv.key().size()))) return false;
                    if (!(*this)(kv.value())) return false;
                }
                return r.end();
            }
            return false;
        }
    };
    if (Walk{r}(v)) return true;
    err.message = r.failed() ? r.error() : std::string("invalid value");
    err.has_position = false;
    return false;
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void Writer::key(std::string_view k) {
    element();
    append_escaped(out_, k);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
}

// Copies unescaped stretches in one piece: start marks the first byte not yet written, and each
// escape flushes what came before it. Bytes from 0x7f up, including UTF-8 sequences, pass
// unchanged and are not checked.
void Writer::append_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast, would count
        // as below 0x20 and be written as control characters.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(s.data() + start, s.size() - start);
    out += '"';
}

// Writes the tree by recursion, one call level for each level of nesting, and hands the sorted
// flag down so that nested objects are ordered too.
void Writer::value(const boost::json::value& v, bool sorted) {
    switch (v.kind()) {
    case boost::json::kind::null: null(); return;
    case boost::json::kind::bool_: boolean(v.get_bool()); return;
    case boost::json::kind::int64: integer(v.get_int64()); return;
    case boost::json::kind::uint64: integer(v.get_uint64()); return;
    case boost::json::kind::double_: number(v.get_double()); return;
    case boost::json::kind::string: {
        const auto& s = v.get_string();
        string(std::string_view(s.data(), s.size()));
        return;
    }
    case boost::json::kind::array:
        begin_array();
        for (const auto& x : v.get_array()) value(x, sorted);
        end_array();
        return;
    case boost::json::kind::object: {
        const auto& o = v.get_object();
        begin_object();
        if (sorted) {
            // Pointers are sorted and not the pairs, so nothing is copied and the tree is left
            // unchanged. They stay valid because nothing modifies the object while it is written.
            std::vector<const boost::json::key_value_pair*> kv;
            kv.reserve(o.size());
            for (const auto& p : o) kv.push_back(&p);
            // Orders keys by byte value and not by language or number: "Z" comes before "a", and
            // "10" before "9". Keys are unique within an object, so the output does not depend on
            // the order in which they were stored.
            std::sort(kv.begin(), kv.end(), [](auto* a, auto* b) {
                return std::string_view(a->key().data(), a->key().size()) <
                       std::string_view(b->key().data(), b->key().size());
            });
            for (auto* p : kv) {
                key(std::string_view(p->key().data(), p->key().size()));
                value(p->value(), sorted);
            }
        } else {
            for (const auto& p : o) {
                key(std::string_view(p.key().data(), p.key().size()));
                value(p.value(), sorted);
            }
        }
        end_object();
        return;
    }
    }
}

std::string value_to_text(const boost::json::value& v, bool sorted_keys) {
    Writer w(false);
    w.value(v, sorted_keys);
    return w.take();
}

std::string value_to_pretty_text(const boost::json::value& v, bool sorted_keys) {
    Writer w(true);
    w.value(v, sorted_keys);
    return w.take();
}

} // namespace quorvane::json
