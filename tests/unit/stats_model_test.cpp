// The statistics records: reading rules, field tables, answer fixtures and the
// writer's escapes and floats.

#include "stats_model/stats_model.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace stats = quorvane::stats;
namespace json = quorvane::json;

namespace {

// Reads `body` as T and gives the written text, or "error: " and the error
// with its position.
template <class T>
std::string read_write(std::string_view body) {
    auto r = stats::from_json<T>(body);
    if (!r) return "error: " + r.error().to_string();
    return stats::to_json(*r);
}

struct Case {
    const char* body;
    const char* expected;  // written text, or "error: ..." with the position
};

template <class T>
void check_cases(const std::vector<Case>& cases) {
    // EXPECT_EQ, unlike ASSERT_EQ, lets the rest of the table run after a mismatch, and the body
    // is printed because the table rows have no names.
    for (const auto& c : cases) EXPECT_EQ(read_write<T>(c.body), c.expected) << "body: " << c.body;
}

// --- rules on small records --------------------------------------------------------------

TEST(StatsRules, TeamBan) {
    const char* ok = R"({"championId":1,"pickTurn":2})";
    // Columns count bytes from 1 and show where the reader notices the fault. A missing field is
    // known only at the closing brace, so {"pickTurn":2} fails at column 14. A repeated key fails
    // at the closing quote of its second use, column 28, before its value is read. After the last
    // element of an array form, a comma leads to "trailing comma" if a bracket follows and to
    // "trailing characters" at the extra element otherwise.
    check_cases<stats::TeamBan>({
        // forms, whitespace, unknown and escaped keys
        {R"({"championId":1,"pickTurn":2})", ok},
        {" \t\r\n{ \"pickTurn\" : 2 ,\n \"championId\" : 1 } \r\n\t ", ok},
        {R"({"a":{"b":[1,{"c":null}],"d":"x"},"championId":1,"e":1e400,"pickTurn":2,"a":true})", ok},
        {R"({"champion\u0049d":1,"\u0070ickTurn":2})", ok},
        {"[1,2]", ok},
        {"[ 1 , 2 ]", ok},
        // key matching is exact
        {R"({"ChampionId":1,"pickTurn":2})", "error: missing field `championId` at line 1 column 29"},
        {R"({"champion_id":1,"pickTurn":2,"championId":3})", R"({"championId":3,"pickTurn":2})"},
        {R"({"pickTurn":2})", "error: missing field `championId` at line 1 column 14"},
        {"{}", "error: missing field `championId` at line 1 column 2"},
        {R"({"championId":1,"championId":1,"pickTurn":2})", "error: duplicate field `championId` at line 1 column 28"},
        // array form lengths
        {"[]", "error: invalid length 0, expected struct TeamBan with 2 elements at line 1 column 2"},
        {"[1]", "error: invalid length 1, expected struct TeamBan with 2 elements at line 1 column 3"},
        {"[1,2,3]", "error: trailing characters at line 1 column 6"},
        {"[1,2,]", "error: trailing comma at line 1 column 6"},
        {"[1,]", "error: trailing comma at line 1 column 4"},
        // not a record
        {"null", "error: invalid type: null, expected struct TeamBan at line 1 column 4"},
        {R"("x")", "error: invalid type: string \"x\", expected struct TeamBan at line 1 column 3"},
        {"12", "error: invalid type: integer `12`, expected struct TeamBan at line 1 column 2"},
        // after the value
        {R"({"championId":1,"pickTurn":2} x)", "error: trailing characters at line 1 column 31"},
        {R"({"championId":1,"pickTurn":2}{})", "error: trailing characters at line 1 column 30"},
        {"[1,2]\n\n[3,4]", "error: trailing characters at line 3 column 1"},
        // malformed JSON, here or in a skipped value
        {"", "error: EOF while parsing a value at line 1 column 0"},
        {" \n ", "error: EOF while parsing a value at line 2 column 1"},
        {R"({"championId":1,"pickTurn":2)", "error: EOF while parsing an object at line 1 column 28"},
        {R"([1,2)", "error: EOF while parsing a list at line 1 column 4"},
        {R"({"championId":1,"pickTurn":"2)", "error: EOF while parsing a string at line 1 column 29"},
        {R"({"championId":1,"pickTurn":2,})", "error: trailing comma at line 1 column 30"},
        {R"({"x":[1,],"championId":1,"pickTurn":2})", "error: trailing comma at line 1 column 9"},
        {R"({"x":[1 2],"championId":1,"pickTurn":2})", "error: expected `,` or `]` at line 1 column 9"},
        {R"({"championId" 1,"pickTurn":2})", "error: expected `:` at line 1 column 15"},
        {R"({"championId":1 "pickTurn":2})", "error: expected `,` or `}` at line 1 column 17"},
        {R"({championId:1})", "error: key must be a string at line 1 column 2"},
    });
}

TEST(StatsRules, Integers) {
    // The error stands at the last byte of the value: its bracket for a container.
    const std::string prefix = R"({"pickTurn":0,"championId":)";
    // Whole numbers fall into three ranges. Up to 9223372036854775807 they fit i64; from there to
    // 18446744073709551615 they are still integers, so the value is refused; past that, or below
    // the i64 minimum, they turn into floating point and the type is refused. "-0" also counts as
    // floating point, because an integer cannot keep the sign of zero. Nothing is converted back,
    // so 5.0 and 1e3 fail although they are whole.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"0", R"({"championId":0,"pickTurn":0})"},
        {"-7", R"({"championId":-7,"pickTurn":0})"},
        {"9223372036854775807", R"({"championId":9223372036854775807,"pickTurn":0})"},
        {"-9223372036854775808", R"({"championId":-9223372036854775808,"pickTurn":0})"},
        {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
        {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected i64"},
        {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected i64"},
        {"-9223372036854775809", "invalid type: floating point `-9.223372036854776e18`, expected i64"},
        {"-0", "invalid type: floating point `-0.0`, expected i64"},
        {"5.0", "invalid type: floating point `5.0`, expected i64"},
        {"1e3", "invalid type: floating point `1000.0`, expected i64"},
        {"1e400", "number out of range"},
        {"\"3\"", "invalid type: string \"3\", expected i64"},
        {"true", "invalid type: boolean `true`, expected i64"},
        {"null", "invalid type: null, expected i64"},
        {"[1]", "invalid type: sequence, expected i64"},
        {"{}", "invalid type: map, expected i64"},
        {"01", "invalid number"},
        {"-", "invalid number"},
        {"1.", "invalid number"},
        {"1e", "invalid number"},
    };
    for (const auto& [v, expected] : cases) {
        std::string got = read_write<stats::TeamBan>(prefix + v + "}");
        // Rows that read hold the full written record and so start with a brace. The others hold
        // only the message, and the position is worked out below.
        if (expected.front() == '{') {
            EXPECT_EQ(got, expected) << v;
            continue;
        }
        // The prefix is 27 bytes long. "5.0" therefore fails at its last byte, column 30, while
        // "[1]" and "{}" fail at column 28, since the type is already wrong at the opening
        // bracket.
        std::size_t column = prefix.size() + (v.front() == '[' || v.front() == '{' ? 1 : v.size());
        // A malformed number fails at the byte that breaks it. In "01" that is the 1, column 29.
        // "-", "1." and "1e" end too early, so it is the closing brace behind them: column 29 for
        // "-" and 30 for the other two.
        if (expected == "invalid number") column = prefix.size() + (v == "01" ? 2 : v.size() + 1);
        EXPECT_EQ(got, "error: " + expected + " at line 1 column " + std::to_string(column)) << v;
    }
}

TEST(StatsRules, FloatsBooleansTexts) {
    // SynergyEntry: puuid, gameName?, tagLine?, gamesWith, winsWith, wrWith, wrBaseline, synergyDelta
    auto syn = [](const char* wr) { return std::string(R"(["p",null,null,1,1,)") + wr + ",0.5,-0.25]"; };
    // The written text need not match the text read, only the double it stands for.
    // 9007199254740993 is 2^53 + 1, which no double can hold, so it rounds to the even neighbour
    // ending in 992. A number too small for a double becomes 0.0 without an error, unlike one too
    // large, which fails in the next loop.
    const std::vector<std::pair<const char*, const char*>> floats{
        {"3", "3.0"},
        {"-3", "-3.0"},
        {"0.1", "0.1"},
        {"1e3", "1000.0"},
        {"-0", "-0.0"},
        {"2.5E-3", "0.0025"},
        {"1e-7", "1e-7"},
        {"1e22", "1e22"},
        {"123456789012345678901234567890", "1.2345678901234568e29"},
        {"18446744073709551616", "1.8446744073709552e19"},
        {"9007199254740993", "9007199254740992.0"},
        {"2.2250738585072011e-308", "2.225073858507201e-308"},
        {"4.9406564584124654e-324", "5e-324"},
        {"1e-400", "0.0"},
        {"1.7976931348623157e308", "1.7976931348623157e308"},
    };
    for (const auto& [in, out] : floats) {
        std::string expected = std::string(R"({"puuid":"p","gameName":null,"tagLine":null,"gamesWith":1,"winsWith":1,"wrWith":)") +
                               out + R"(,"wrBaseline":0.5,"synergyDelta":-0.25})";
        EXPECT_EQ(read_write<stats::SynergyEntry>(syn(in)), expected) << in;
    }
    // The column depends on the length of the bad number, so only the start of the error is
    // compared; rfind with position 0 can match nowhere but at the front.
    for (const char* bad : {"1e400", "-1e400", "1.8e308"})
        EXPECT_EQ(read_write<stats::SynergyEntry>(syn(bad)).rfind("error: number out of range at line 1 column ", 0), 0u) << bad;
    for (const char* bad : {"null", "\"1.0\"", "true", "[]", "{}"})
        EXPECT_NE(read_write<stats::SynergyEntry>(syn(bad)).find("error: invalid type: "), std::string::npos) << bad;

    // Season: code, label, startAt, endAt?, isCurrent
    check_cases<stats::Season>({
        {R"(["a","b",1,null,true])", R"({"code":"a","label":"b","startAt":1,"endAt":null,"isCurrent":true})"},
        {R"(["a","b",1,2,false])", R"({"code":"a","label":"b","startAt":1,"endAt":2,"isCurrent":false})"},
        {R"(["a","b",1,null,0])", "error: invalid type: integer `0`, expected a boolean at line 1 column 17"},
        {R"(["a","b",1,null,"true"])", "error: invalid type: string \"true\", expected a boolean at line 1 column 22"},
        {R"(["a","b",1,null,null])", "error: invalid type: null, expected a boolean at line 1 column 20"},
        {R"([7,"b",1,null,true])", "error: invalid type: integer `7`, expected a string at line 1 column 2"},
        {R"(["a\u00e9\ud83d\ude00\n\"\\\/\t\u0001\u001f\u007f","b",1,null,true])",
         "{\"code\":\"a\xc3\xa9\xf0\x9f\x98\x80\\n\\\"\\\\/\\t\\u0001\\u001f\x7f\",\"label\":\"b\",\"startAt\":1,\"endAt\":null,\"isCurrent\":true}"},
        {"[\"caf\xc3\xa9\",\"b\",1,null,true]",
         "{\"code\":\"caf\xc3\xa9\",\"label\":\"b\",\"startAt\":1,\"endAt\":null,\"isCurrent\":true}"},
        {R"(["\ud800","b",1,null,true])", "error: lone leading surrogate in hex escape at line 1 column 8"},
        {R"(["\x","b",1,null,true])", "error: invalid escape at line 1 column 4"},
        {"[\"a\x01\",\"b\",1,null,true]", "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
        {"[\"\xff\",\"b\",1,null,true]", "error: invalid unicode code point at line 1 column 3"},
        // optional: absent and null are none; a repeated key fails even after null
        {R"({"code":"a","label":"b","startAt":1,"isCurrent":true})", R"({"code":"a","label":"b","startAt":1,"endAt":null,"isCurrent":true})"},
        {R"({"code":"a","label":"b","startAt":1,"endAt":null,"isCurrent":true})", R"({"code":"a","label":"b","startAt":1,"endAt":null,"isCurrent":true})"},
        {R"({"endAt":null,"endAt":5,"code":"a","label":"b","startAt":1,"isCurrent":true})", "error: duplicate field `endAt` at line 1 column 21"},
        {R"({"code":"a","label":"b","startAt":1.7e12,"isCurrent":true})", "error: invalid type: floating point `1700000000000.0`, expected i64 at line 1 column 40"},
        {R"({"isCurrent":true,"startAt":1})", "error: missing field `code` at line 1 column 30"},
        {R"({"code":null,"label":"b","startAt":1,"isCurrent":true})", "error: invalid type: null, expected a string at line 1 column 12"},
    });
}

// MatchHistoryEntry: the only record with defaulted fields and shorter array forms.
std::string entry_array(std::size_t n) {
    // The order is that of the record's fields, since an array form has no keys. Counted from 0,
    // controlWardsPlaced is element 16, teamId 24 and roster 25. Past 25 the loop appends a plain
    // 0, which makes the array that is one element too long.
    static const char* elements[] = {
        R"("EUW1_1")", "420", "1700000000000", "1800", R"("15.3.1")", "103", R"("Ahri")", R"("MIDDLE")", "true", "5",
        "2", "9", "210", "12000", "25000", "30", "4", "[3020,6655,0]", "[4,14]", "8100", "8300", "8112", "null", "25",
        "100", R"([{"championId":1,"championName":"Annie","teamId":100}])"};
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        s += i < 26 ? elements[i] : "0";
    }
    return s + "]";
}

// The arguments are JSON text and go in unchanged, so a string must bring its own quotes. The
// remaining values must stay equal to those in entry_array and in object_without_defaults, as
// results from both are compared with this text.
std::string entry_written(const char* cwp, const char* team, const char* roster, const char* version = R"("15.3.1")") {
    return std::string(R"({"matchId":"EUW1_1","queueId":420,"gameCreation":1700000000000,"gameDuration":1800,"gameVersion":)") + version +
           R"(,"championId":103,"championName":"Ahri","position":"MIDDLE","win":true,"kills":5,"deaths":2,"assists":9,"cs":210,)"
           R"("goldEarned":12000,"totalDamageDealtToChampions":25000,"visionScore":30,"controlWardsPlaced":)" + cwp +
           R"(,"items":[3020,6655,0],"summonerSpells":[4,14],"primaryStyle":8100,"subStyle":8300,"primaryQuorvane":8112,)"
           R"("roleBoundItem":null,"teamKills":25,"teamId":)" + team + R"(,"roster":)" + roster + "}";
}

TEST(StatsRules, MatchHistoryEntryDefaults) {
    const std::string roster = R"([{"championId":1,"championName":"Annie","position":null,"teamId":100}])";
    const std::string object_without_defaults =
        R"({"teamKills":25,"roleBoundItem":null,"primaryQuorvane":8112,"subStyle":8300,"primaryStyle":8100,)"
        R"("summonerSpells":[4,14],"items":[3020,6655,0],"visionScore":30,"totalDamageDealtToChampions":25000,)"
        R"("goldEarned":12000,"cs":210,"assists":9,"deaths":2,"kills":5,"win":true,"position":"MIDDLE",)"
        R"("championName":"Ahri","championId":103,"gameVersion":"15.3.1","gameDuration":1800,)"
        R"("gameCreation":1700000000000,"queueId":420,"matchId":"EUW1_1"})";
    // The keys stand in another order than the fields, and controlWardsPlaced, teamId and roster
    // are absent. The written text still has declaration order, with 0, 0 and an empty list for
    // the absent ones.
    EXPECT_EQ(read_write<stats::MatchHistoryEntry>(object_without_defaults), entry_written("0", "0", "[]"));
    // Every array length, from nothing to one too many.
    for (std::size_t n = 0; n <= 27; ++n) {
        std::string got = read_write<stats::MatchHistoryEntry>(entry_array(n));
        std::string expected;
        if (n == 26) expected = entry_written("4", "100", roster.c_str());
        else if (n == 25) expected = entry_written("4", "100", "[]");
        else if (n == 24) expected = entry_written("4", "0", "[]");
        else if (n == 27) expected = "error: trailing characters at line 1 column " + std::to_string(entry_array(27).size() - 1);
        else {
            // The length in the message is the index of the first missing element that no default
            // can fill, which is not always the number of elements given. Elements 4, gameVersion,
            // and 16, controlWardsPlaced, are filled and passed over, so an array of 4 reports 5
            // and one of 16 reports 17.
            std::size_t position = n == 4 ? 5 : n == 16 ? 17 : n;
            expected = "error: invalid length " + std::to_string(position) +
                       ", expected struct MatchHistoryEntry with 26 elements at line 1 column " +
                       std::to_string(entry_array(n).size());
        }
        EXPECT_EQ(got, expected) << n << " elements";
    }
    auto without = [&](std::string_view drop, std::string_view replacement = "") {
        std::string body = object_without_defaults;
        auto at = body.find(drop);
        // The dropped text must occur in the body exactly as written, commas included: if find
        // gives npos, replace throws std::out_of_range.
        body.replace(at, drop.size(), replacement);
        return body;
    };
    // null never stands for a default
    for (const char* key : {"controlWardsPlaced", "teamId", "roster"}) {
        // The teamKills pair is replaced by itself plus the key under test with a null value, so
        // the body stays complete and the null is its only fault.
        std::string body = without(R"("teamKills":25,)", std::string(R"("teamKills":25,")") + key + "\":null,");
        EXPECT_NE(read_write<stats::MatchHistoryEntry>(body).find("error: invalid type: null"), std::string::npos) << key;
    }
    auto missing = [](const std::string& body) {
        auto r = stats::from_json<stats::MatchHistoryEntry>(body);
        // A body that reads gives "read" instead of a message, so a field wrongly taken as
        // optional shows up as a plain mismatch.
        return r ? std::string("read") : r.error().message;
    };
    EXPECT_EQ(missing(without(R"("teamKills":25,)")), "missing field `teamKills`");
    EXPECT_EQ(missing(without(R"("kills":5,)")), "missing field `kills`");
    std::string no_queue_no_kills = without(R"("kills":5,)");
    // The pair "queueId":420, is 14 bytes long. With both fields gone the error names queueId,
    // which is declared before kills, although kills comes first in the body: missing fields are
    // looked for in declaration order.
    no_queue_no_kills.replace(no_queue_no_kills.find(R"("queueId":420,)"), 14, "");
    EXPECT_EQ(missing(no_queue_no_kills), "missing field `queueId`");
    EXPECT_EQ(read_write<stats::MatchHistoryEntry>("{}"), "error: missing field `matchId` at line 1 column 2");
    // a nested entry keeps its defaults
    EXPECT_EQ(read_write<stats::CoplayerMatch>(R"({"otherChampionName":"Lux","playedWith":false,"entry":)" + object_without_defaults + "}"),
              R"({"entry":)" + entry_written("0", "0", "[]") + R"(,"playedWith":false,"otherChampionName":"Lux"})");
}

// Nesting depth: a record or list at level 128 fails; skipped values do not count.
struct Node {
    // A record that holds a list of itself can nest to any depth, which the limit test needs.
    // std::vector may be declared here with the still incomplete Node, as the standard allows
    // since C++17.
    std::vector<Node> children;
};
} // namespace

// A specialization of a quorvane::json template cannot be declared inside the unnamed namespace,
// so that namespace is closed above and opened again below. It must also stand before the first
// use of Node with from_text.
template <>
struct quorvane::json::Record<Node> {
    static constexpr std::string_view name = "Node";
    static constexpr auto fields = std::make_tuple(required("c", &Node::children));
};

namespace {

std::string nested_lists(std::size_t levels) {  // levels counted with the top list
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(StatsRules, DepthCountsFromTheTopValue) {
    // 5000 nested lists are far beyond the limit of the reader, but "x" is no field of TeamBan, so
    // they are skipped and not counted.
    EXPECT_EQ(read_write<stats::TeamBan>(R"({"championId":1,"pickTurn":2,"x":)" + nested_lists(5000) + "}"),
              R"({"championId":1,"pickTurn":2})");
    // {"c":[{"c":[ ... {"c":[]} ... ]}]}: each object and each list is one level;
    // with `pairs` outer pairs the innermost list is level 2 * pairs + 2.
    auto nodes = [](int pairs) {
        std::string s;
        for (int i = 0; i < pairs; ++i) s += R"({"c":[)";
        s += R"({"c":[]})";
        for (int i = 0; i < pairs; ++i) s += "]}";
        return s;
    };
    // These three reads close in on the limit from below. 62 pairs put the innermost list at level
    // 2 * 62 + 2 = 126; a vector around the same text adds one level and gives 127, which still
    // reads; 63 pairs give 128, the first level that fails.
    auto level126 = json::from_text<Node>(nodes(62));
    EXPECT_TRUE(level126) << level126.error().to_string();
    auto level127 = json::from_text<std::vector<Node>>("[" + nodes(62) + "]");
    EXPECT_TRUE(level127) << level127.error().to_string();
    auto level128 = json::from_text<Node>(nodes(63));
    ASSERT_FALSE(level128);
    EXPECT_EQ(level128.error().message, "recursion limit exceeded");
    // the same depth under an undeclared key is skipped
    EXPECT_TRUE(json::from_text<Node>(R"({"x":)" + nodes(400) + R"(,"c":[]})"));
}

// --- the 28 field tables -------------------------------------------------------------------

struct Expected {
    // One row of the expected table. first_required is the key that an empty object is reported to
    // lack, so it must be the first field in declaration order that has no default and is not
    // optional.
    std::string_view name;
    std::size_t fields;
    std::string_view first_required;
};

// The general template has no body, so a type in AllRecords without a row below stops the build
// when a typed test asks for its constexpr value.
template <class T> constexpr Expected expected_of();
// #T turns the type's name into the expected record name, so each row also checks that the name in
// error messages matches the C++ type.
#define EXPECT_RECORD(T, N, FIRST) \
    template <> constexpr Expected expected_of<stats::T>() { return {#T, N, FIRST}; }
EXPECT_RECORD(MatchDetail, 6, "matchId")
EXPECT_RECORD(TeamDetail, 5, "teamId")
EXPECT_RECORD(TeamObjectives, 8, "championKills")
EXPECT_RECORD(ObjectiveStat, 2, "first")
EXPECT_RECORD(PingCounts, 14, "allIn")
EXPECT_RECORD(Season, 5, "code")
EXPECT_RECORD(TeamBan, 2, "championId")
EXPECT_RECORD(ParticipantDetail, 60, "puuid")
EXPECT_RECORD(CompleteRunes, 7, "primaryStyle")
EXPECT_RECORD(PlayerProfile, 12, "puuid")
EXPECT_RECORD(RankEntry, 7, "queueType")
EXPECT_RECORD(MasteryEntry, 4, "championId")
EXPECT_RECORD(AggregateStats, 7, "gamesCount")
EXPECT_RECORD(PerformanceStats, 17, "gamesCount")
EXPECT_RECORD(ChampionStat, 11, "championId")
EXPECT_RECORD(SynergyEntry, 8, "puuid")
EXPECT_RECORD(RecentTarget, 8, "puuid")
EXPECT_RECORD(CoPlayer, 11, "puuid")
EXPECT_RECORD(ChampionAggregate, 7, "championId")
EXPECT_RECORD(CoplayerMatch, 3, "entry")
EXPECT_RECORD(RosterParticipant, 4, "championId")
EXPECT_RECORD(MatchHistoryEntry, 26, "matchId")
EXPECT_RECORD(RoleStat, 10, "position")
EXPECT_RECORD(ActivityTimeline, 5, "heatmap")
EXPECT_RECORD(HeatmapCell, 3, "dayOfWeek")
EXPECT_RECORD(StreakInfo, 2, "isWinStreak")
EXPECT_RECORD(LpPoint, 7, "queueType")
EXPECT_RECORD(DailyPlay, 4, "date")
#undef EXPECT_RECORD

template <class List>
struct ToGTest;
// GoogleTest takes its type list only as ::testing::Types, so the pack is moved over from the
// library's own list. A record added to AllRecords thereby joins each typed test without a change
// here.
template <class... T>
struct ToGTest<stats::TypeList<T...>> {
    using type = ::testing::Types<T...>;
};

template <class T>
class StatsTable : public ::testing::Test {};
TYPED_TEST_SUITE(StatsTable, ToGTest<stats::AllRecords>::type);

// The default record's written values, in declaration order.
template <class T>
std::vector<std::string> default_elements() {
    // boost::json::object iterates in insertion order, so the values come out in the order of the
    // written text. The array form depends on this, as its elements are matched to fields by
    // position alone.
    auto v = boost::json::parse(stats::to_json(T{}));
    std::vector<std::string> out;
    for (const auto& kv : v.as_object()) out.push_back(json::value_to_text(kv.value()));
    return out;
}

// n may be smaller than the number of elements, which cuts off the tail, but not larger, as the
// index is not checked.
std::string array_of(const std::vector<std::string>& elements, std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + elements[i];
    return s + "]";
}

TYPED_TEST(StatsTable, NameCountAndKeys) {
    using T = TypeParam;
    constexpr Expected e = expected_of<T>();
    EXPECT_EQ(stats::record_name<T>(), e.name);
    ASSERT_EQ(stats::field_count<T>(), e.fields);
    // A default record writes every key once, in declaration order.
    const std::string written = stats::to_json(T{});
    auto v = boost::json::parse(written);
    ASSERT_TRUE(v.is_object());
    // A parsed object keeps one value per key, so a key written twice would make this size smaller
    // than the field count.
    ASSERT_EQ(v.as_object().size(), e.fields) << written;
    std::size_t i = 0;
    for (const auto& kv : v.as_object()) {
        std::string_view key(kv.key().data(), kv.key().size());
        // A known key gives its index in declaration order and an unknown one gives the field
        // count, the first index past the end. For TeamBan "championId" is 0, "pickTurn" is 1 and
        // anything else is 2.
        EXPECT_EQ(stats::key_to_field<T>(key), i) << key;
        EXPECT_EQ(json::RecordInfo<T>::key_to_field(key), i);
        std::string other(key);
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, and a plain char may be negative.
        other[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(other[0])));
        EXPECT_EQ(stats::key_to_field<T>(other), e.fields) << other;
        EXPECT_EQ(stats::key_to_field<T>(std::string(key) + "x"), e.fields);
        ++i;
    }
    EXPECT_EQ(stats::key_to_field<T>(""), e.fields);
    // and it reads back as the same record, from both forms
    auto back = stats::from_json<T>(written);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, T{});
    auto elements = default_elements<T>();
    auto from_array = stats::from_json<T>(array_of(elements, elements.size()));
    ASSERT_TRUE(from_array) << from_array.error().to_string();
    // The array form is compared through its written text, so both forms of input must end in the
    // same bytes.
    EXPECT_EQ(stats::to_json(*from_array), written);
}

TYPED_TEST(StatsTable, EmptyObjectAndShortArray) {
    using T = TypeParam;
    constexpr Expected e = expected_of<T>();
    auto empty = stats::from_json<T>("{}");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().to_string(), "missing field `" + std::string(e.first_required) + "` at line 1 column 2");

    auto elements = default_elements<T>();
    std::string short_array = array_of(elements, e.fields - 1);
    auto r = stats::from_json<T>(short_array);
    // The branch has to be if constexpr, since the other records have no roster member and
    // r->roster would not compile for them. This is also the one record that still reads with its
    // last element cut off; the others must report the shorter length at the closing bracket.
    if constexpr (std::is_same_v<T, stats::MatchHistoryEntry>) {
        ASSERT_TRUE(r) << r.error().to_string();  // 25 elements: the roster is left out
        EXPECT_TRUE(r->roster.empty());
        EXPECT_TRUE(stats::from_json<T>(array_of(elements, 24)));
        auto r23 = stats::from_json<T>(array_of(elements, 23));
        ASSERT_FALSE(r23);
        EXPECT_EQ(r23.error().message, "invalid length 23, expected struct MatchHistoryEntry with 26 elements");
    } else {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(), "invalid length " + std::to_string(e.fields - 1) + ", expected struct " +
                                             std::string(e.name) + " with " + std::to_string(e.fields) +
                                             " elements at line 1 column " + std::to_string(short_array.size()));
    }
    std::string long_array = array_of(elements, e.fields);
    // The extra element goes in just before the closing bracket, so it is the last byte but one.
    // "[1,2]" would become "[1,2,0]", 7 bytes long, with the error at column 6.
    long_array.insert(long_array.size() - 1, ",0");
    auto too_long = stats::from_json<T>(long_array);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().to_string(), "trailing characters at line 1 column " + std::to_string(long_array.size() - 1));
    auto null = stats::from_json<T>("null");
    ASSERT_FALSE(null);
    EXPECT_EQ(null.error().message, "invalid type: null, expected struct " + std::string(e.name));
}

TEST(StatsTables, FieldTotal) {
    std::size_t total = 0;
    // The argument is there only so that the lambda can deduce the pack T from the type list; the
    // fold then adds up the field counts.
    [&]<class... T>(stats::TypeList<T...>) { total = (stats::field_count<T>() + ...); }(stats::AllRecords{});
    // This equals the sum of the counts in the EXPECT_RECORD rows, so a new field changes both its
    // row and this total, and a new record also the 28 below.
    EXPECT_EQ(total, 265u);
    EXPECT_EQ(stats::AllRecords::size, 28u);
}

// --- answer fixtures ---------------------------------------------------------------------

std::string slurp(const std::string& path) {
    // A path that cannot be opened gives an empty string. check_fixture asserts that the body is
    // not empty, and an empty expected text then fails the comparison with what was written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class T>
void check_fixture(const char* name) {
    const std::string dir = std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/stats/";
    const std::string body = slurp(dir + name + ".json");
    // The stored text may end in line breaks, which to_json does not write, so they are stripped
    // below. The rest must match byte for byte, including key order and number format.
    std::string expected = slurp(dir + name + ".expected.json");
    ASSERT_FALSE(body.empty()) << name;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    auto r = stats::from_json<T>(body);
    ASSERT_TRUE(r) << name << ": " << r.error().to_string();
    const std::string written = stats::to_json(*r);
    EXPECT_EQ(written, expected) << name;
    // the written text reads back as the same records and writes the same bytes
    auto again = stats::from_json<T>(written);
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(*again, *r);
    EXPECT_EQ(stats::to_json(*again), written);
}

TEST(StatsFixtures, Answers) {
    check_fixture<std::vector<stats::Season>>("seasons");
    check_fixture<std::vector<stats::RecentTarget>>("recent_targets");
    check_fixture<stats::PlayerProfile>("profile");
    check_fixture<std::vector<stats::CoPlayer>>("coplayers");
    check_fixture<std::vector<stats::CoplayerMatch>>("coplayer_matches");
    check_fixture<std::vector<stats::MatchHistoryEntry>>("match_history");
    check_fixture<std::vector<stats::RoleStat>>("role_stats");
    check_fixture<std::vector<stats::ChampionStat>>("champion_stats");
    check_fixture<stats::PerformanceStats>("performance_stats");
    check_fixture<stats::ActivityTimeline>("activity_timeline");
    check_fixture<std::vector<stats::SynergyEntry>>("synergies");
    check_fixture<stats::MatchDetail>("match_detail");
}

TEST(StatsFixtures, NamedReadersAgreeWithTheTemplate) {
    const std::string dir = std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/stats/";
    auto history = stats::match_history_from_json(slurp(dir + "match_history.json"));
    ASSERT_TRUE(history);
    // The named reader must give the same records as the template it stands for. Comparing whole
    // vectors covers their length as well as each entry.
    EXPECT_EQ(*history, *stats::from_json<std::vector<stats::MatchHistoryEntry>>(slurp(dir + "match_history.json")));
    auto detail = stats::match_detail_from_json(slurp(dir + "match_detail.json"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->teams.size(), 2u);
    // A list answer whose third record fails gives only the error.
    auto seasons = stats::seasons_from_json(
        R"([{"code":"a","label":"A","startAt":1,"isCurrent":false},{"code":"b","label":"B","startAt":2,"isCurrent":false},)"
        R"({"code":"c","label":"C","isCurrent":true}])");
    ASSERT_FALSE(seasons);
    EXPECT_EQ(seasons.error().message, "missing field `startAt`");
    EXPECT_EQ(stats::to_json(std::vector<stats::Season>{}), "[]");
}

// --- the writer -----------------------------------------------------------------------------

TEST(StatsWriter, Escapes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain", R"("plain")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x0b\x0e\x1f", 5), R"("\u0000\u0001\u000b\u000e\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"Zéphyr — 😀", "\"Zéphyr — 😀\""},
        {"", R"("")"},
    };
    for (const auto& [text, expected] : cases) {
        stats::Season s;
        s.code = text;
        const std::string written = stats::to_json(s);
        // code is the first field, so its value starts after the 8 bytes of {"code": and runs up
        // to the comma before "label". This holds as long as no text in the table contains
        // ,"label" itself.
        EXPECT_EQ(written.substr(8, written.find(",\"label\"") - 8), expected);
        auto back = stats::from_json<stats::Season>(written);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(back->code, text);
    }
}

TEST(StatsWriter, Floats) {
    const double inf = std::numeric_limits<double>::infinity();
    // Literals are rounded to a double before they are written. 1234567890123456.7 is stored as
    // ...456.75, which both .7 and .8 read back to, and the writer gives .8. NaN and the
    // infinities have no JSON form and are written as null, which a float field does not accept,
    // so such a record does not read back.
    const std::vector<std::pair<double, std::string>> cases{
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {3.25, "3.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        // Plain decimal notation for decimal exponents -5 to 15, exponent
        // notation outside; a whole value keeps ".0".
        {100000.0, "100000.0"},
        {0.0001, "0.0001"},
        {-2.5e-5, "-0.000025"},
        {1e-5, "0.00001"},
        {1.2345e-5, "0.000012345"},
        {9.5e-6, "9.5e-6"},
        {1e-6, "1e-6"},
        {-1.5e-7, "-1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.7, "1234567890123456.8"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e16, "1e16"},
        {1.5e17, "1.5e17"},
        {1e21, "1e21"},
        {123456789.0, "123456789.0"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& [d, expected] : cases) {
        stats::SynergyEntry s;
        s.wr_with = d;
        const std::string written = stats::to_json(s);
        // "wrWith": is 9 bytes long, so at is the first byte of the value. wrWith is not the last
        // field, so the value ends at the next comma.
        auto at = written.find("\"wrWith\":") + 9;
        EXPECT_EQ(written.substr(at, written.find(',', at) - at), expected) << expected;
    }
    // Shortest text that reads back as the same double, for any finite double.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, rather than random values in a range, reach both signs, the whole span of
        // exponents and the subnormal numbers. Patterns that form NaN or an infinity are skipped
        // below, as they are written as null.
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        stats::SynergyEntry s;
        s.synergy_delta = d;
        auto back = stats::from_json<stats::SynergyEntry>(stats::to_json(s));
        ASSERT_TRUE(back) << stats::to_json(s);
        // The bytes are compared because -0.0 == 0.0 is true, so a plain comparison would miss a
        // lost sign.
        ASSERT_EQ(std::memcmp(&back->synergy_delta, &d, sizeof d), 0) << stats::to_json(s);
    }
}

TEST(StatsWriter, EqualRecordsGiveEqualText) {
    auto a = stats::from_json<stats::RankEntry>(
        R"({"queueType":"RANKED_SOLO_5x5","tier":"MASTER","leaguePoints":12,"wins":3,"losses":4,"hotStreak":false})");
    // This body holds the same record as the first in another form: other key order, an unknown
    // key, and division as an explicit null where the first leaves it out. Neither difference may
    // show in the written text.
    auto b = stats::from_json<stats::RankEntry>(
        R"({"hotStreak":false,"x":1,"losses":4,"wins":3,"leaguePoints":12,"division":null,"tier":"MASTER","queueType":"RANKED_SOLO_5x5"})");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(stats::to_json(*a), stats::to_json(*b));
    EXPECT_EQ(stats::to_json(*a),
              R"({"queueType":"RANKED_SOLO_5x5","tier":"MASTER","division":null,"leaguePoints":12,"wins":3,"losses":4,"hotStreak":false})");
}

} // namespace
