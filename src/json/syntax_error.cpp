// Describes the first syntax fault of a body: what was expected where.

#include "json/syntax_error.hpp"

#include <vector>

namespace quorvane::json {

namespace {

// Re-reads a body from its first byte with a small state machine and stops at the first fault, or
// returns nothing when the whole body is one well-formed value. The `want` state says what the
// next token may be, while a stack of opening brackets decides what follows a finished value and
// which end-of-input text applies. The string and number scanners share the index `i` with the
// main loop: they start on the first byte of their token and, on success, leave `i` just past it.
// `parse_text` calls this after its own pass has failed, so the two grammars must stay in step; if
// they differ, it falls back to "invalid JSON".
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

std::optional<SyntaxError> find_syntax_error(std::string_view b) {
    // FirstKey and FirstValue hold just after an opening bracket, where an immediate close is
    // legal. Key and Value hold after a comma, so `{}` passes while `{"a":1,}` is a trailing
    // comma.
    enum Want : std::uint8_t { Value, FirstKey, Key, Colon, CommaOrClose, FirstValue };
    std::vector<char> stack;  // '{' or '['
    Want want = Value;
    std::size_t i = 0;
    const std::size_t n = b.size();
    // Turns a zero-based offset into a count that includes the offending byte: a fault at offset 3
    // gives `consumed` 4. End-of-input faults pass `n` directly, since no byte is at fault there.
    auto at = [&](std::string m, std::size_t offset) { return SyntaxError{std::move(m), offset + 1}; };
    auto eof = [&]() -> SyntaxError {
        if (stack.empty()) return {"EOF while parsing a value", n};
        return {stack.back() == '{' ? "EOF while parsing an object" : "EOF while parsing a list", n};
    };
    // Reads four hex digits from `p` into `v` without moving `i`; the caller advances once the
    // whole escape has been accepted.
    auto hex4 = [&](std::size_t p, unsigned& v) -> std::optional<SyntaxError> {
        v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (p + k >= n) return SyntaxError{"EOF while parsing a string", n};
            const unsigned d = hex_digit(b[p + k]);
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
            if (c < 0x20) return at("control character (\\u0000-\\u001F) found while parsing a string", i);
            if (c == '\\') {
                if (i + 1 >= n) return SyntaxError{"EOF while parsing a string", n};
                char e = b[i + 1];
                if (e == 'u') {
                    unsigned v;
                    if (auto f = hex4(i + 2, v)) return f;
                    // With the reverse solidus at `i`, the digits sit at `i + 2` to `i + 5`, so
                    // the fault is placed on the last digit.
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
            std::size_t bad = 0;
            const std::size_t len = utf8_sequence(b.data() + i, n - i, bad);
            if (len == 0) {
                // `utf8_sequence` sets `bad` to the bytes at hand when the text stops inside a
                // sequence, so reaching `n` means a truncated body, not a wrong byte.
                if (i + bad >= n) return SyntaxError{"EOF while parsing a string", n};
                return at("invalid unicode code point", i + bad);
            }
            i += len;
        }
    };
    auto number = [&]() -> std::optional<SyntaxError> {
        auto digit = [&](std::size_t p) { return p < n && b[p] >= '0' && b[p] <= '9'; };
        if (b[i] == '-') ++i;
        if (i >= n) return eof();
        if (b[i] == '0') {
            ++i;
            // A leading zero must stand alone: `01` faults on the `1`, giving `consumed` 2.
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
        // A finished top-level value may be followed by whitespace alone, so this test comes after
        // the skip and before the end-of-input check.
        if (done) {
            if (i < n) return at("trailing characters", i);
            return std::nullopt;
        }
        if (i >= n) return eof();
        char c = b[i];
        switch (want) {
        case FirstKey:
        case Key:
            // Leaving the switch here leads to the shared closing code below, with `want` still
            // FirstKey.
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
                // Looks past whitespace for a `]` now, because in the Value state it would be
                // reported as "expected value". For `[1, ]` the fault lands on offset 4. Objects
                // need no look-ahead, as the Key state recognises the `}` itself.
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
        // CommaOrClose and FirstKey get here solely with a matching bracket. FirstValue also gets
        // here with an ordinary first element, hence the extra test on `c`.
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
            for (std::size_t k = 0; k < word.size(); ++k) {
                // Running out of input inside a literal is an end-of-input fault, so `tru` gives
                // the EOF text, while `trux` faults on the `x`.
                if (i + k >= n) return eof();
                if (b[i + k] != word[k]) return at("expected ident", i + k);
            }
            i += word.size();
        } else {
            return at("expected value", i);
        }
        // With no bracket open this was the top-level value; otherwise the enclosing container
        // expects a comma or its close.
        if (stack.empty()) done = true;
        else after_value();
    }
}

} // namespace quorvane::json
