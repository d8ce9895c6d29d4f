// The description of malformed bodies, and the text source agreeing with it:
// every body the finder refuses, the reader refuses with the same text and
// place, and every body it accepts, the reader reads.

#include "json/json.hpp"
#include "json/syntax_error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace j = quorvane::json;

namespace {

struct SyntaxCase {
    std::string body;
    const char* message;   // nullptr: well-formed
    // When the input ends too early this is the full length, so "[1,2" gives 4. Well-formed rows
    // hold 0, which is not compared.
    std::size_t consumed;  // bytes up to and including the offending one
};

// Both tests draw on this one table, so a row added here is checked against the finder and the
// reader alike. It is built on the first call and lives until the program ends.
const std::vector<SyntaxCase>& cases() {
    // The place is where the fault becomes certain. "[tru]" fails at byte 5, where an e was due.
    // After a high surrogate, a plain x gives 7, the last digit of the escape, while a second
    // escape that does not fit is read to its end and gives 13. Bad UTF-8 is refused at the first
    // byte that cannot belong, so the surrogate row gives 3 and not 4.
    static const std::vector<SyntaxCase> all{
        {"[1,{\"a\":[true,false,null]},\"x\\n\\u00e9\\ud83d\\ude00\",-0.5e+3] \r\n", nullptr, 0},
        {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", nullptr, 0},
        {"", "EOF while parsing a value", 0},
        {"  ", "EOF while parsing a value", 2},
        {"[1,2", "EOF while parsing a list", 4},
        {"{\"a\":1", "EOF while parsing an object", 6},
        {"\"abc", "EOF while parsing a string", 4},
        {"1.", "EOF while parsing a value", 2},
        {"[1,]", "trailing comma", 4},
        {"{\"a\":1,}", "trailing comma", 8},
        {"{1:2}", "key must be a string", 2},
        {"{\"a\" 1}", "expected `:`", 6},
        {"[1 2]", "expected `,` or `]`", 4},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 8},
        {"[tru]", "expected ident", 5},
        {"[x]", "expected value", 2},
        {"\xef\xbb\xbf[]", "expected value", 1},
        {"[1]//", "trailing characters", 4},
        {"01", "invalid number", 2},
        {"-x", "invalid number", 2},
        {"1.e", "invalid number", 3},
        {"[1e+]", "invalid number", 5},
        {"\"a\\x\"", "invalid escape", 4},
        {"\"\\u12G4\"", "invalid escape", 6},
        {"\"\\uDC00\"", "lone leading surrogate in hex escape", 7},
        {"\"\\uD800x\"", "lone leading surrogate in hex escape", 7},
        {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape", 13},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string", 3},
        {"\"\xff\"", "invalid unicode code point", 2},
        {"\"\xc3(\"", "invalid unicode code point", 3},
        {"\"\xed\xa0\x80\"", "invalid unicode code point", 3},
        {"\"\xf4\x90\x80\x80\"", "invalid unicode code point", 3},
        {"\"\xe0\x80\xaf\"", "invalid unicode code point", 3},
    };
    return all;
}

} // namespace

TEST(JsonSyntaxError, FirstFaultAndItsPlace) {
    for (const auto& c : cases()) {
        // An empty result means that the body is well-formed; otherwise it holds the first fault.
        auto found = j::find_syntax_error(c.body);
        if (!c.message) {
            EXPECT_FALSE(found) << c.body << ": " << found->message;
            continue;
        }
        ASSERT_TRUE(found) << c.body;
        EXPECT_EQ(found->message, c.message) << c.body;
        EXPECT_EQ(found->consumed, c.consumed) << c.body;
    }
    // Iterative: any depth.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    EXPECT_FALSE(j::find_syntax_error(deep));
    // The first 1,500,000 bytes hold all the opening brackets but only half of the closing ones,
    // so 500,000 lists are still open when the text ends.
    auto unclosed = j::find_syntax_error(deep.substr(0, 1'500'000));
    ASSERT_TRUE(unclosed);
    EXPECT_EQ(unclosed->message, "EOF while parsing a list");
}

TEST(JsonSyntaxError, TheReaderRefusesExactlyWhatTheFinderRefuses) {
    for (const auto& c : cases()) {
        // A generic value accepts any JSON shape, so no record rule can interfere and a refusal
        // here is about syntax alone.
        auto r = j::from_text<boost::json::value>(c.body);
        if (!c.message) {
            EXPECT_TRUE(r) << c.body << ": " << r.error().to_string();
            continue;
        }
        ASSERT_FALSE(r) << c.body;
        EXPECT_EQ(r.error().message, c.message) << c.body;
        // The column is the number of bytes up to the fault on its line.
        auto line_start = c.body.rfind('\n', c.consumed == 0 ? 0 : c.consumed - 1);
        // The refused rows contain no line break, so rfind finds nothing and the column equals the
        // consumed count. With a break at offset 3 and 6 bytes consumed, the column would be 6 - 3
        // - 1 = 2.
        std::size_t column = line_start == std::string::npos ? c.consumed : c.consumed - line_start - 1;
        EXPECT_EQ(r.error().column, column) << c.body;
    }
}
