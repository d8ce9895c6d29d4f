/*
 * Checks the text rules behind the domain identifiers, from trimming and UTF-8 validity up to
 * parsing and the wording of errors. The tests are driven by tables that pair an input with its
 * expected outcome, so a new rule is usually a new row. Parsing gives either a value or a domain
 * error, and the last table follows such errors through their two text forms and their two
 * conversions into command errors. The Riot ID rows run as separate parameterised tests, while the
 * other tables are looped over inside one test.
 */
#include "domain/error.hpp"
#include "domain/identifiers.hpp"
#include "base/unicode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quorvane::domain;

// --- unicode helpers --------------------------------------------------------------

struct TrimCase {
    std::string input;
    std::string trimmed;
    std::size_t scalars; // of the input
};

TEST(Unicode, TrimsWhiteSpaceAndCountsScalarValues) {
    // Scalars are counted before trimming. In the fourth input row, six white space characters,
    // three letters and three trailing ones make 12; in the row after it, nine leading spaces, x
    // and U+0085 make 11.
    const TrimCase cases[] = {
        {"", "", 0},
        {"abc", "abc", 3},
        {" \t\n\v\f\rabc \r\n", "abc", 12},
        {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x\u0085", "x", 11},
        {"a b", "a b", 3},                          // inner space stays
        {"\u200b x \u200b", "\u200b x \u200b", 5},  // zero width space is not White_Space
        {"\u00e9t\u00e9", "\u00e9t\u00e9", 3},      // two-byte letters count once
        {"\U0001F600 ", "\U0001F600", 2},           // four-byte character
        {"   ", "", 3},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(quorvane::base::trim_unicode_ws(c.input), c.trimmed) << c.input;
        EXPECT_EQ(quorvane::base::count_scalars(c.input), c.scalars) << c.input;
    }
}

TEST(Unicode, ChecksUtf8WellFormedness) {
    EXPECT_TRUE(quorvane::base::is_valid_utf8("plain \u00e9\u3000\U0001F600"));
    // In order: a byte that never occurs in UTF-8, a sequence cut short, an overlong form, an
    // encoded surrogate, a value above U+10FFFF, and a continuation byte with no lead byte.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80"}) {
        EXPECT_FALSE(quorvane::base::is_valid_utf8(bad)) << bad;
    }
}

// --- Puuid and MatchId --------------------------------------------------------------

struct BlankCase {
    std::string input;
    bool ok;
};

TEST(Identifiers, PuuidAndMatchIdRefuseBlankTextAndKeepTheRestUnchanged) {
    // Blank means empty or made up of Unicode white space, so U+3000 alone is refused. Accepted
    // text is not trimmed: " abc " must come back with both spaces.
    const BlankCase cases[] = {
        {"", false}, {"  ", false}, {"\t\n", false}, {"\u3000", false},
        {" abc ", true}, {"EUW1_123", true}, {"\u00a0x", true},
    };
    // Both types obey the same rule, so one table serves them, and a change to only one of them
    // shows up here.
    for (const BlankCase& c : cases) {
        const Result<Puuid> puuid = Puuid::create(c.input);
        const Result<MatchId> match = MatchId::create(c.input);
        ASSERT_EQ(puuid.has_value(), c.ok) << c.input;
        ASSERT_EQ(match.has_value(), c.ok) << c.input;
        if (c.ok) {
            EXPECT_EQ(puuid->str(), c.input);
            EXPECT_EQ(match->str(), c.input);
        } else {
            // The reason is "empty" even when the input was white space, so the refused text
            // itself does not appear in the error.
            EXPECT_EQ(puuid.error().debug(), "InvalidPuuid(\"empty\")");
            EXPECT_EQ(match.error().debug(), "InvalidMatchId(\"empty\")");
        }
    }
}

// --- RiotId -------------------------------------------------------------------------------

struct RiotCase {
    std::string input;
    // nullopt marks a row that must be refused; only then is error_text compared.
    std::optional<std::pair<std::string, std::string>> parsed; // game name, tag line
    std::string error_text;                                    // when refused
};

const std::string k16Ascii = "abcdefghijklmnop";
// Sixteen letters that take two bytes each, 32 bytes in all. Together with the ASCII twin above it
// shows that the length limit on names counts characters and not bytes.
const std::string k16Accented = "\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4\u00f4\u00f6\u00fb\u00fc\u00e7\u00ee\u00ef\u00f1\u00e5";

// TEST_P needs a fixture class that carries the parameter type; there is no other state to set up.
class RiotIdTable : public ::testing::TestWithParam<RiotCase> {};

TEST_P(RiotIdTable, ParsesOrRefusesWithTheCleanedText) {
    const RiotCase& c = GetParam();
    const Result<RiotId> r = RiotId::parse(c.input);
    if (c.parsed) {
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(r.has_value()) << "[" << c.input << "] " << r.error().display();
        EXPECT_EQ(r->game_name, c.parsed->first);
        EXPECT_EQ(r->tag_line, c.parsed->second);
        // Joining the parts again gives the cleaned form: "  Player One # EUW1 " becomes "Player
        // One#EUW1".
        EXPECT_EQ(r->to_string(), c.parsed->first + "#" + c.parsed->second);
    } else {
        ASSERT_FALSE(r.has_value()) << "[" << c.input << "]";
        const InvalidRiotId* e = r.error().get_if<InvalidRiotId>();
        // get_if yields a null pointer when the error is of another kind, so the test has to stop
        // here before the text is read.
        ASSERT_NE(e, nullptr) << r.error().debug();
        EXPECT_EQ(e->text, c.error_text);
    }
}

using P = std::pair<std::string, std::string>;

// The rows pin the edges: names of 3 to 16 characters, tags of 3 to 5 ASCII letters or digits, no
// control characters and no double space in a name. The text splits at the first '#', both sides
// are trimmed, and then one '#' at the start of the tag is dropped. "Player##EUW" therefore
// passes, while "Player## EUW" keeps the space behind the second '#' and is refused as "Player#
// EUW".
INSTANTIATE_TEST_SUITE_P(Cases, RiotIdTable, ::testing::Values(
    RiotCase{"  Player One # EUW1 ", P{"Player One", "EUW1"}, ""},
    RiotCase{"Player#EUW", P{"Player", "EUW"}, ""},
    RiotCase{"Player##EUW", P{"Player", "EUW"}, ""},
    RiotCase{"Player## EUW", std::nullopt, "Player# EUW"},
    RiotCase{"Player", std::nullopt, "Player"},
    RiotCase{" Player ", std::nullopt, " Player "},
    RiotCase{"", std::nullopt, ""},
    RiotCase{"ab#EUW", std::nullopt, "ab#EUW"},
    RiotCase{"abc#EUW", P{"abc", "EUW"}, ""},
    RiotCase{k16Ascii + "#EUW", P{k16Ascii, "EUW"}, ""},
    RiotCase{k16Ascii + "q#EUW", std::nullopt, k16Ascii + "q#EUW"},
    RiotCase{k16Accented + "#EUW", P{k16Accented, "EUW"}, ""},
    RiotCase{k16Accented + "\u00e6#EUW", std::nullopt, k16Accented + "\u00e6#EUW"},
    RiotCase{"Player#EU", std::nullopt, "Player#EU"},
    RiotCase{"Player#EUW123", std::nullopt, "Player#EUW123"},
    RiotCase{"Player#EUW12", P{"Player", "EUW12"}, ""},
    RiotCase{"Player#EU-W", std::nullopt, "Player#EU-W"},
    RiotCase{"Player#\u00c9UW", std::nullopt, "Player#\u00c9UW"},
    RiotCase{"Pla  yer#EUW", std::nullopt, "Pla  yer#EUW"},
    RiotCase{"Pla yer#EUW", P{"Pla yer", "EUW"}, ""},
    RiotCase{"Pla\tyer#EUW", std::nullopt, "Pla\tyer#EUW"},
    RiotCase{"Pla\x7fyer#EUW", std::nullopt, "Pla\x7fyer#EUW"},
    RiotCase{"Pla\u0085yer#EUW", std::nullopt, "Pla\u0085yer#EUW"},  // C1 control
    RiotCase{"Pla\u00a0yer#EUW", P{"Pla\u00a0yer", "EUW"}, ""},      // not a control character
    RiotCase{"\u3000Faker\u3000#\u3000KR1\u3000", P{"Faker", "KR1"}, ""},
    RiotCase{"#EUW", std::nullopt, "#EUW"},
    RiotCase{"Player#", std::nullopt, "Player#"},
    RiotCase{"a#b#EUW", std::nullopt, "a#b#EUW"},                   // the name ends at the first '#'
    RiotCase{"Joueur 2.0!#0001", P{"Joueur 2.0!", "0001"}, ""}
));

// --- errors and their conversions -------------------------------------------------------

struct ErrorCase {
    DomainError error;
    std::string display;
    std::string debug;
    // The expected result of the mapped conversion only; the display conversion is checked against
    // the display text above.
    CommandError::Kind mapped_kind;
    std::string mapped_text;
};

TEST(Errors, DisplayDebugAndBothCommandConversions) {
    const std::string riot_text = kInvalidRiotIdText;
    // Under mapping, the three identifier errors share one kind and one fixed text, so the
    // offending input is not passed on. Infrastructure errors become Internal and lose their
    // prefix: "store: disk full" is left.
    const ErrorCase cases[] = {
        {DomainError::not_found(), "not found", "NotFound", CommandError::Kind::NotFound, "not found"},
        {InvalidRiotId{"ab#EUW"}, "invalid riot id: ab#EUW", "InvalidRiotId(\"ab#EUW\")",
         CommandError::Kind::InvalidRiotId, riot_text},
        {InvalidPuuid{"empty"}, "invalid puuid: empty", "InvalidPuuid(\"empty\")",
         CommandError::Kind::InvalidRiotId, riot_text},
        {InvalidMatchId{"empty"}, "invalid match id: empty", "InvalidMatchId(\"empty\")",
         CommandError::Kind::InvalidRiotId, riot_text},
        {DomainError::infrastructure("store: disk full"), "infrastructure failure: store: disk full",
         "Infrastructure(\"store: disk full\")", CommandError::Kind::Internal, "store: disk full"},
        {DomainError::infrastructure("say \"hi\"\n\\"), "infrastructure failure: say \"hi\"\n\\",
         R"(Infrastructure("say \"hi\"\n\\"))", CommandError::Kind::Internal, "say \"hi\"\n\\"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        // The debug form escapes quotes, line breaks and backslashes, while the display form keeps
        // them raw; the last row has all three.
        EXPECT_EQ(c.error.debug(), c.debug);
        const CommandError mapped = CommandError::mapped(c.error);
        EXPECT_EQ(mapped.kind(), c.mapped_kind) << c.display;
        EXPECT_EQ(mapped.text(), c.mapped_text);
        // Unlike the mapping, this conversion gives Internal for all the rows and keeps the full
        // display text, prefix included.
        const CommandError shown = CommandError::display(c.error);
        EXPECT_EQ(shown.kind(), CommandError::Kind::Internal);
        EXPECT_EQ(shown.text(), c.display);
    }
    // The table takes its expected text from the constant itself, so only this line notices a
    // change of wording. The dash is spelled as its three UTF-8 bytes, which keeps the check
    // independent of the source encoding.
    EXPECT_EQ(riot_text, "Invalid Riot ID format \xe2\x80\x94 expected `gameName#tagLine`");
}

} // namespace
