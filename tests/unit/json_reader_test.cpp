/*
 * Exercises reading JSON text into C++ structs and writing it back, first with two small local
 * records and then with records of the domain. A Record specialisation ties keys to members;
 * from_text uses it to fill a struct from an object or an array, and to_text uses it to write one
 * out. Refusals are compared as complete messages, including line and column. A specialisation has
 * to be declared before the first call that reads its type, which is why they stand ahead of the
 * tests.
 */
#include "json/json.hpp"

#include <gtest/gtest.h>

namespace j = quorvane::json;

namespace {
struct Ban {
    std::int64_t champion_id = 0;
    std::int64_t pick_turn = 0;
};
// Between them the members cover a string, an optional, a list of nested records, a floating-point
// number and a boolean.
struct Wrap {
    std::string name;
    std::optional<std::string> note;
    std::vector<Ban> bans;
    double ratio = 0;
    bool flag = false;
};
} // namespace

template <> struct quorvane::json::Record<Ban> {
    // This name is what error messages show, so a failed read speaks of TeamBan and not of the C++
    // type Ban.
    static constexpr std::string_view name = "TeamBan";
    // The order of the tuple is part of the format: it sets which array element goes to which
    // member and the order in which keys are written.
    static constexpr auto fields = std::make_tuple(required("championId", &Ban::champion_id),
                                                   required("pickTurn", &Ban::pick_turn));
};
template <> struct quorvane::json::Record<Wrap> {
    static constexpr std::string_view name = "Wrap";
    static constexpr auto fields = std::make_tuple(
        required("name", &Wrap::name), optional("note", &Wrap::note), required("bans", &Wrap::bans),
        required("ratio", &Wrap::ratio), required("flag", &Wrap::flag));
};

TEST(JsonSmoke, ReadsAndWrites) {
    // One text covers several rules: the undeclared x is skipped, the first ban has its keys in
    // reverse order, the second uses the array form, and note is left out. When written back, note
    // appears as null and the integer ratio 3 as 3.0.
    auto w = j::from_text<Wrap>(R"( {"x":[1,{"a":[[]]}],"name":"a\nb","bans":[{"pickTurn":2,"championId":1},[3,4]],"ratio":3,"flag":true} )");
    ASSERT_TRUE(w) << w.error().to_string();
    EXPECT_EQ(j::to_text(*w), R"({"name":"a\nb","note":null,"bans":[{"championId":1,"pickTurn":2},{"championId":3,"pickTurn":4}],"ratio":3.0,"flag":true})");
    auto e = j::from_text<Ban>("[]");
    ASSERT_FALSE(e);
    // Column 2 is the closing bracket, the place where the reader learns that no elements came.
    EXPECT_EQ(e.error().to_string(), "invalid length 0, expected struct TeamBan with 2 elements at line 1 column 2");
}

TEST(JsonSmoke, DeepSkippedValue) {
    // The nested arrays sit under an undeclared key. Skipping them with one recursive call per
    // level would put 100000 frames on the stack.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto w = j::from_text<Ban>(R"({"championId":1,"x":)" + deep + R"(,"pickTurn":2})");
    ASSERT_TRUE(w) << w.error().to_string();
    // pickTurn follows the skipped value, so reading it correctly shows that the skip ended at the
    // right bracket.
    EXPECT_EQ(w->pick_turn, 2);
}

// --- the reading rules on the core's own records, from text ---------------------

#include "domain/lcu.hpp"
#include "domain/studio.hpp"

namespace {

using quorvane::domain::CurrentSummonerInfo;
using quorvane::domain::StudioSettings;

struct TextCase {
    const char* text;
    const char* error;  // nullptr: reads
};

// T appears only in the body, so callers have to name the record type explicitly.
template <class T>
void check_cases(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        auto r = j::from_text<T>(c.text);
        if (!c.error) {
            EXPECT_TRUE(r) << c.text << ": " << (r ? "" : r.error().to_string());
        } else {
            // ASSERT returns from this helper only: the remaining rows of the call are dropped,
            // but the calling test carries on.
            ASSERT_FALSE(r) << c.text << " should fail with " << c.error;
            EXPECT_EQ(r.error().to_string(), c.error) << c.text;
        }
    }
}

} // namespace

TEST(JsonTextRules, CurrentSummonerInfo) {
    // Columns count from 1. In the four-element array the closing bracket is byte 16, hence column
    // 16 for the length error. A sixth element is reported differently, as trailing characters at
    // the element itself, which is byte 19.
    check_cases<CurrentSummonerInfo>({
        {R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":30,"profileIconId":7})", nullptr},
        // Order is free; undeclared keys may hold any well-formed value.
        {R"({"x":{"puuid":[1,{"a":null}]},"profileIconId":7,"tagLine":"t","puuid":"p","summonerLevel":30,"gameName":"g","y":"}"})", nullptr},
        // The array form, in field order.
        {R"(["p","g","t",30,7])", nullptr},
        {R"(["p","g","t",30])", "invalid length 4, expected struct CurrentSummonerInfo with 5 elements at line 1 column 16"},
        {R"(["p","g","t",30,7,8])", "trailing characters at line 1 column 19"},
        // Missing fields are named in declaration order.
        {R"({"profileIconId":7})", "missing field `puuid` at line 1 column 19"},
        {R"({"puuid":"p","profileIconId":7})", "missing field `gameName` at line 1 column 31"},
        // Positions are those of the last byte of the offending token.
        // A repeated declared key fails at once, even with equal values.
        {R"({"puuid":"p","puuid":"p"})", "duplicate field `puuid` at line 1 column 20"},
        // Keys match case-sensitively: PUUID is undeclared.
        {R"({"PUUID":"p","gameName":"g","tagLine":"t","summonerLevel":30,"profileIconId":7})", "missing field `puuid` at line 1 column 79"},
        // Integers: no fraction, no exponent, no -0, within 64 bits.
        {R"(["p","g","t",30.0,7])", "invalid type: floating point `30.0`, expected i64 at line 1 column 17"},
        {R"(["p","g","t",3e1,7])", "invalid type: floating point `30.0`, expected i64 at line 1 column 16"},
        {R"(["p","g","t",-0,7])", "invalid type: floating point `-0.0`, expected i64 at line 1 column 15"},
        {R"(["p","g","t",9223372036854775808,7])", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
        {R"(["p","g","t",-9223372036854775808,7])", nullptr},
        {R"(["p","g","t",null,7])", "invalid type: null, expected i64 at line 1 column 17"},
        // Whitespace around the value is allowed, anything else after it is not.
        {"\n [\"p\",\"g\",\"t\",1,2] \r\n\t", nullptr},
        {R"(["p","g","t",1,2] x)", "trailing characters at line 1 column 19"},
        {"[\"p\",\"g\",\"t\",1,\n2", "EOF while parsing a list at line 2 column 1"},
    });
}

TEST(JsonTextRules, StudioSettingsEnumerationsAndUnsignedFields) {
    // The text stops right before the encoder's value, so a row adds the value and the closing
    // brace. It is 118 bytes long: a lone 5 is then column 119 and the last quote of "NVENC"
    // column 125.
    const std::string head = R"({"resolution":"p1080","bitrate":"medium","fps":"fps60","outputDir":"","hotkeyBookmark":"","storageCapGb":50,"encoder":)";
    // A variant may be written as a string or as an object with that single key and null. With two
    // keys the fault is placed at the end of the second key, column 136. The c_str() pointers
    // refer to temporaries that live until this whole call has ended, so the list must not be
    // moved into a variable.
    check_cases<StudioSettings>({
        {(head + R"("x264"})").c_str(), nullptr},
        {(head + R"({"x264":null}})").c_str(), nullptr},
        {(head + R"("NVENC"})").c_str(), "unknown variant `NVENC`, expected one of `auto`, `nvenc`, `amf`, `qsv`, `x264` at line 1 column 125"},
        {(head + R"({}})").c_str(), "invalid value: map, expected map with a single key at line 1 column 120"},
        {(head + R"({"x264":null,"qsv":null}})").c_str(), "invalid value: map, expected map with a single key at line 1 column 136"},
        {(head + R"(5})").c_str(), "invalid type: integer `5`, expected string or map at line 1 column 119"},
    });
    auto s = j::from_text<StudioSettings>(head + R"({"qsv":null}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->encoder, quorvane::domain::EncoderPreference::Qsv);
    EXPECT_EQ(s->game_monitor, 0u);  // absent: 0
    // Builds settings that are valid apart from the storage cap under test, so a refusal can only
    // come from that value.
    auto cap = [](const char* v) {
        return std::string(R"({"encoder":"auto","resolution":"p720","bitrate":"low","fps":"fps30","outputDir":"","hotkeyBookmark":"","storageCapGb":)") + v + "}";
    };
    // 4294967295 is the largest unsigned 32-bit value, and one more must be refused instead of
    // wrapping to 0. Nothing is converted either: 50.0 and the quoted 50 fail although their value
    // would fit.
    EXPECT_TRUE(j::from_text<StudioSettings>(cap("4294967295")));
    EXPECT_FALSE(j::from_text<StudioSettings>(cap("4294967296")));
    EXPECT_FALSE(j::from_text<StudioSettings>(cap("-1")));
    EXPECT_FALSE(j::from_text<StudioSettings>(cap("50.0")));
    EXPECT_FALSE(j::from_text<StudioSettings>(cap("\"50\"")));
}
