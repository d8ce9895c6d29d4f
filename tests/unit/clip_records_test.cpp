// The clip records' JSON: clip.json and bookmarks.json byte for byte, the
// compact form of the command results, and what the readers accept.

#include "domain/studio.hpp"
#include "json/json.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace j = quorvane::json;
using namespace quorvane::domain;

namespace {

// Binary mode keeps the bytes as stored, which a byte-for-byte comparison needs. A file that can't
// be opened records a failure but doesn't end the test: the result is then an empty string, so a
// caller has to check for that before using the text.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/clips/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text without the whitespace between tokens (strings kept as they are).
std::string without_layout(const std::string& s) {
    // One pass with a single state: whether the current character is inside a string. Whitespace
    // is dropped just outside strings, so `{ "a": "b c" }` becomes `{"a":"b c"}`.
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (in_string) {
            out += c;
            // An escape is copied as a pair. Otherwise the quote in `"a\" b"` would end the string
            // early and the space after it would be dropped as layout.
            if (c == '\\' && i + 1 < s.size()) out += s[++i];
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            out += c;
        }
    }
    return out;
}

ClipEvent event(ClipEventKind kind, std::string tag, std::string label, double offset, bool stolen) {
    return ClipEvent{kind, std::move(tag), std::move(label), offset, "", stolen};
}

// Has to equal clip_with_events.json both when written and when read, so a value changed here
// needs the same change in that file. The times are in milliseconds: 1718001800000 - 1718000000000
// is 1800000, which matches the 1800 seconds of duration_s.
ClipMetadata clip_with_events() {
    ClipMetadata c;
    c.match_id = "AUTO-1718000000";
    c.game_id = std::nullopt;
    c.started_at = 1718000000000;
    c.ended_at = 1718001800000;
    c.duration_s = 1800;
    c.size_bytes = 734003200;
    c.encoder = Encoder::Nvenc;
    c.resolution = Resolution::P1080;
    c.fps = FrameRate::Fps60;
    c.source = ClipSource::Recorded;
    c.favorite = false;
    // Both offsets are exact in binary (1204.375 is 1204 + 3/8), so comparing the record read back
    // with == can't fail on rounding.
    c.events = {event(ClipEventKind::FirstBlood, "first_blood", "Premier sang", 12.0, false),
                event(ClipEventKind::Baron, "baron", "Baron vol\u00e9", 1204.375, true)};
    return c;
}

// Covers the other branches: a gameId that is present and too large for 32 bits, an empty event
// list, and favorite set.
ClipMetadata clip_without_events() {
    ClipMetadata c;
    c.match_id = "EUW1_7301234567";
    c.game_id = 7301234567;
    c.started_at = 1718000000000;
    c.ended_at = 1718000065000;
    c.duration_s = 65;
    // This is 2^64 - 1, the largest value 64 bits hold. Passing it through a double would round it
    // to 2^64 and lose the exact number.
    c.size_bytes = 18446744073709551615ull;
    c.encoder = Encoder::X264;
    c.resolution = Resolution::P1440;
    c.fps = FrameRate::Fps30;
    c.source = ClipSource::Imported;
    c.favorite = true;
    return c;
}

// A valid clip.json in compact form with one member replaced or removed.
const std::string kBase =
    R"({"matchId":"M","gameId":5,"startedAt":1,"endedAt":2,"durationS":3,"sizeBytes":4,"encoder":"x264",)"
    R"("resolution":"p720","fps":"fps30","source":"recorded","favorite":false,"events":[]})";

// Edits the text without parsing it, so the result may be invalid on purpose. The replacement goes
// in as raw JSON; an empty one removes the member.
std::string with(const std::string& member, const std::string& replacement) {
    std::string s = kBase;
    const std::string key = "\"" + member + "\":";
    auto at = s.find(key);
    EXPECT_NE(at, std::string::npos) << member;
    auto end = at + key.size();
    int depth = 0;
    // Finds the end of the value: the first comma or closing bracket at depth 0. For `events` the
    // scan steps over `[]` and stops at the final brace. Quotes aren't tracked, so this works as
    // long as no string value in kBase contains a comma or a bracket.
    while (end < s.size()) {
        char c = s[end];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
        ++end;
    }
    if (replacement.empty()) {
        // Remove the member together with one neighbouring comma.
        if (end < s.size() && s[end] == ',') ++end;
        else if (at > 0 && s[at - 1] == ',') --at;
        // `gameId` in the middle takes the comma after it; `events` is last and takes the comma
        // before it. Either way the rest stays valid JSON.
        s.erase(at, end - at);
    } else {
        // Since the text is inserted as it is, it may carry further members: `false,"extra":1` for
        // `favorite` adds a key behind it. The tables below use this for undeclared and duplicate
        // keys.
        s.replace(at, end - at, key + replacement);
    }
    return s;
}

const std::string kEvent = R"({"kind":"kill","tag":"kill","label":"Élimination","videoOffsetS":1.5,"clipFile":"","stolen":false})";

} // namespace

TEST(ClipRecordsGolden, PrettyWriterMatchesTheFilesByteForByte) {
    struct Case {
        const char* file;
        std::string written;
    };
    const Case cases[] = {
        {"clip_with_events.json", j::to_pretty_text(clip_with_events())},
        {"clip_without_events.json", j::to_pretty_text(clip_without_events())},
        {"bookmarks_two.json", j::to_pretty_text(BookmarksFile{{Bookmark{95}, Bookmark{12}}})},
        {"bookmarks_none.json", j::to_pretty_text(BookmarksFile{})},
    };
    for (const auto& c : cases) {
        const std::string golden = fixture(c.file);
        // Stops here for an empty or unreadable file, because back() on an empty string is
        // undefined.
        ASSERT_FALSE(golden.empty()) << c.file;
        EXPECT_EQ(c.written, golden) << c.file;
        EXPECT_EQ(golden.back(), '}') << c.file << ": nothing after the final brace";
    }
}

TEST(ClipRecordsGolden, FilesReadBackToTheSameRecords) {
    auto a = j::from_text<ClipMetadata>(fixture("clip_with_events.json"));
    ASSERT_TRUE(a) << a.error().to_string();
    EXPECT_EQ(*a, clip_with_events());
    auto b = j::from_text<ClipMetadata>(fixture("clip_without_events.json"));
    ASSERT_TRUE(b) << b.error().to_string();
    EXPECT_EQ(*b, clip_without_events());
    auto c = j::from_text<BookmarksFile>(fixture("bookmarks_two.json"));
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c, (BookmarksFile{{Bookmark{95}, Bookmark{12}}}));
}

TEST(ClipRecordsCompact, DiffersFromThePrettyFormOnlyInWhitespace) {
    for (const ClipMetadata& c : {clip_with_events(), clip_without_events()}) {
        const std::string compact = j::to_text(c);
        EXPECT_EQ(compact.find('\n'), std::string::npos);
        // Comparing text rather than parsed values means that both forms must agree on member
        // order, number format and escapes as well.
        EXPECT_EQ(compact, without_layout(j::to_pretty_text(c)));
    }
    EXPECT_EQ(j::to_text(BookmarksFile{{Bookmark{95}, Bookmark{12}}}), R"({"bookmarks":[{"offsetS":95},{"offsetS":12}]})");
    // The label keeps its space and its accent in both forms.
    EXPECT_NE(j::to_text(clip_with_events()).find("\"label\":\"Baron vol\u00e9\""), std::string::npos);
}

TEST(ClipRecordsCompact, CommandResultsInDeclarationOrderWithNulls) {
    // A default record shows which members are optional: those are written as null, not left out,
    // while the counts are 0 and the flag is false.
    EXPECT_EQ(j::to_text(RecordingState{}),
              R"({"running":false,"matchId":null,"startedAt":null,"durationS":0,"sizeBytes":0,"encoder":null})");
    RecordingState running{true, "EUW1_1", 1718000000000, 42, 1048576, Encoder::Qsv};
    EXPECT_EQ(j::to_text(running),
              R"({"running":true,"matchId":"EUW1_1","startedAt":1718000000000,"durationS":42,"sizeBytes":1048576,"encoder":"qsv"})");
    EXPECT_EQ(j::to_text(EncoderCapabilities{true, false, true, false}),
              R"({"nvenc":true,"amf":false,"qsv":true,"x264":false})");
}

TEST(ClipRecordsWriter, EscapesOnlyQuotesBackslashesAndControls) {
    ClipEvent e = event(ClipEventKind::Bookmark, "bookmark", "a\"b\\c\nd\x01 \u00e9", 12.0, false);
    EXPECT_EQ(j::to_text(e),
              "{\"kind\":\"bookmark\",\"tag\":\"bookmark\",\"label\":\"a\\\"b\\\\c\\nd\\u0001 \u00e9\","
              "\"videoOffsetS\":12.0,\"clipFile\":\"\",\"stolen\":false}");
    // Shortest round-trip form of the offset; a value that is not finite as null.
    e.video_offset_s = 0.1;
    // The comma belongs to the search text: `0.10000000000000001`, the 17-digit form of the same
    // double, would not match.
    EXPECT_NE(j::to_text(e).find("\"videoOffsetS\":0.1,"), std::string::npos);
    // JSON has no notation for infinity, so the member stays in place with null as its value.
    e.video_offset_s = std::numeric_limits<double>::infinity();
    EXPECT_NE(j::to_text(e).find("\"videoOffsetS\":null,"), std::string::npos);
}

TEST(ClipRecordsWriter, EveryEnumerationWritesItsText) {
    const std::pair<ClipEventKind, const char*> kinds[] = {
        {ClipEventKind::Kill, "kill"}, {ClipEventKind::Death, "death"}, {ClipEventKind::Assist, "assist"},
        {ClipEventKind::DoubleKill, "double_kill"}, {ClipEventKind::TripleKill, "triple_kill"},
        {ClipEventKind::QuadraKill, "quadra_kill"}, {ClipEventKind::PentaKill, "penta_kill"},
        {ClipEventKind::FirstBlood, "first_blood"}, {ClipEventKind::Ace, "ace"}, {ClipEventKind::Dragon, "dragon"},
        {ClipEventKind::Baron, "baron"}, {ClipEventKind::Herald, "herald"}, {ClipEventKind::Voidgrubs, "voidgrubs"},
        {ClipEventKind::Turret, "turret"}, {ClipEventKind::Inhibitor, "inhibitor"}, {ClipEventKind::Bookmark, "bookmark"},
    };
    // An enumeration value is a complete JSON text by itself, quotes included. The event kinds are
    // stored in clip.json and unknown ones are refused on reading, so renaming one would make
    // existing files unreadable.
    for (auto [kind, text] : kinds) EXPECT_EQ(j::to_text(kind), std::string("\"") + text + "\"");
    EXPECT_EQ(j::to_text(ClipSource::Imported), "\"imported\"");
    EXPECT_EQ(j::to_text(Encoder::Amf), "\"amf\"");
}

// --- readers -------------------------------------------------------------------

TEST(ClipMetadataReader, AcceptsAndFills) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::int64_t> game_id;
        std::size_t events;
    };
    // A record may also be an array, with its members by position in declaration order. In that
    // form the trailing `events` may be left off, hence 11 or 12 elements. gameId may be missing
    // or null in the object form; in these arrays its place is filled, if need be with null. An
    // enumeration is also accepted as an object with one key and null.
    const Case cases[] = {
        {"events missing", with("events", ""), 5, 0},
        {"one event", with("events", "[" + kEvent + "]"), 5, 1},
        {"gameId missing", with("gameId", ""), std::nullopt, 0},
        {"gameId null", with("gameId", "null"), std::nullopt, 0},
        {"undeclared key", with("favorite", R"(false,"extra":{"deep":[1,{"x":null}]})"), 5, 0},
        {"enum as object", with("encoder", R"({"nvenc":null})"), 5, 0},
        {"trailing line break", kBase + "\n", 5, 0},
        {"whitespace around", " \t\r\n" + kBase + " \r\n\t", 5, 0},
        {"array of 12", R"(["M",5,1,2,3,4,"x264","p720","fps30","recorded",false,[]])", 5, 0},
        {"array of 11", R"(["M",null,1,2,3,4,"x264","p720","fps30","recorded",false])", std::nullopt, 0},
        {"array event", R"(["M",5,1,2,3,4,"x264","p720","fps30","recorded",false,[["kill","kill","",1,"",false]]])", 5, 1},
        {"i64 bounds", with("startedAt", "-9223372036854775808"), 5, 0},
        {"u64 max", with("sizeBytes", "18446744073709551615"), 5, 0},
    };
    for (const auto& c : cases) {
        auto r = j::from_text<ClipMetadata>(c.text);
        ASSERT_TRUE(r) << c.name << ": " << r.error().to_string();
        EXPECT_EQ(r->game_id, c.game_id) << c.name;
        EXPECT_EQ(r->events.size(), c.events) << c.name;
    }
}

TEST(ClipMetadataReader, Refuses) {
    // Arrays fail in two ways. One that is too short is reported with the length found; one that
    // is too long has its declared members read first, and what follows counts as trailing
    // characters.
    struct Case {
        const char* name;
        std::string text;
        std::string error; // a part of the reader's message
    };
    // Integer errors depend on the size. 9223372036854775808 is 2^63: it fits an unsigned 64-bit
    // integer but not startedAt, so its value is wrong. 18446744073709551616 is 2^64 and fits no
    // 64-bit integer, so its type is wrong. A point or an exponent is refused even if the number
    // is whole, as in 12.0 and 1e3. Of several missing members, the first required one in
    // declaration order is named: startedAt, not gameId, which is optional.
    const Case cases[] = {
        {"events null", with("events", "null"), "invalid type: null, expected a sequence"},
        {"durationS 12.5", with("durationS", "12.5"), "invalid type: floating point `12.5`"},
        {"durationS 12.0", with("durationS", "12.0"), "invalid type: floating point `12.0`"},
        {"durationS 1e3", with("durationS", "1e3"), "invalid type"},
        {"sizeBytes -1", with("sizeBytes", "-1"), "invalid value: integer `-1`"},
        {"sizeBytes beyond 64 bits", with("sizeBytes", "18446744073709551616"), "invalid type"},
        {"startedAt above i64", with("startedAt", "9223372036854775808"), "invalid value"},
        {"startedAt missing", with("startedAt", ""), "missing field `startedAt`"},
        {"first missing in order", R"({"favorite":false,"matchId":"M","durationS":1})", "missing field `startedAt`"},
        {"encoder auto", with("encoder", "\"auto\""),
         "unknown variant `auto`, expected one of `nvenc`, `amf`, `qsv`, `x264`"},
        {"encoder upper case", with("encoder", "\"NVENC\""), "unknown variant `NVENC`"},
        {"encoder object of two", with("encoder", R"({"nvenc":null,"x264":null})"), "map with a single key"},
        {"encoder number", with("encoder", "1"), "expected string or map"},
        {"favorite null", with("favorite", "null"), "invalid type: null"},
        {"favorite as text", with("favorite", "\"true\""), "invalid type"},
        {"matchId number", with("matchId", "5"), "invalid type"},
        {"duplicate key", with("favorite", R"(false,"matchId":"N")"), "duplicate field `matchId`"},
        {"second object", kBase + "\n{}", "trailing characters"},
        {"not a record", "5", "invalid type: integer `5`, expected struct ClipMetadata"},
        {"array of 10", R"(["M",5,1,2,3,4,"x264","p720","fps30","recorded"])",
         "invalid length 10, expected struct ClipMetadata with 12 elements"},
        {"array without gameId", R"(["M"])", "invalid length 1, expected struct ClipMetadata with 12 elements"},
        {"array of 13", R"(["M",5,1,2,3,4,"x264","p720","fps30","recorded",false,[],0])", "trailing characters"},
        {"event without clipFile", with("events", "[" + std::string(R"({"kind":"kill","tag":"kill","label":"","videoOffsetS":1,"stolen":false})") + "]"),
         "missing field `clipFile`"},
        {"event without stolen", with("events", "[" + std::string(R"({"kind":"kill","tag":"kill","label":"","videoOffsetS":1,"clipFile":""})") + "]"),
         "missing field `stolen`"},
        {"event array of 5", with("events", R"([["kill","kill","",1,""]])"), "invalid length 5, expected struct ClipEvent with 6 elements"},
        {"event not a record", with("events", "[true]"), "expected struct ClipEvent"},
        {"event offset text", with("events", "[" + std::string(R"({"kind":"kill","tag":"kill","label":"","videoOffsetS":"1","clipFile":"","stolen":false})") + "]"),
         "invalid type"},
        {"event kind unknown", with("events", R"([["pentakill","","",1,"",false]])"), "unknown variant `pentakill`"},
        {"truncated", "{", "line 1"},
    };
    for (const auto& c : cases) {
        auto r = j::from_text<ClipMetadata>(c.text);
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.name << ": " << r.error().to_string();
        // A position is expected for each refusal, also for a missing member or a wrong length and
        // not just for broken syntax.
        EXPECT_TRUE(r.error().has_position) << c.name;
    }
}

TEST(ClipMetadataReader, RoundTripsWhatItReads) {
    // gameId missing is written back as null; an undeclared key is gone;
    // a whole videoOffsetS is written with .0.
    std::string text = with("gameId", "");
    // Cuts the text before `events`, which also removes the closing brace; the added text brings
    // an undeclared key, a new event list and the brace.
    text = text.substr(0, text.find(",\"events\"")) +
           R"(,"note":"x","events":[{"kind":"bookmark","tag":"bookmark","label":"Marqueur","videoOffsetS":12,"clipFile":"","stolen":false}]})";
    auto ok = j::from_text<ClipMetadata>(text);
    ASSERT_TRUE(ok) << ok.error().to_string();
    EXPECT_EQ(ok->events.at(0).video_offset_s, 12.0);
    const std::string back = j::to_text(*ok);
    EXPECT_EQ(back,
              R"({"matchId":"M","gameId":null,"startedAt":1,"endedAt":2,"durationS":3,"sizeBytes":4,"encoder":"x264",)"
              R"("resolution":"p720","fps":"fps30","source":"recorded","favorite":false,)"
              R"("events":[{"kind":"bookmark","tag":"bookmark","label":"Marqueur","videoOffsetS":12.0,"clipFile":"","stolen":false}]})");
}

TEST(BookmarksReader, Table) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<std::uint64_t>> offsets; // none: refused
        std::string error;
    };
    // `[[[95],{"offsetS":12}]]` is the file record as an array whose first element is the list; in
    // that list the first bookmark is an array and the second an object, so the forms may be
    // mixed. An absent list counts as empty, in `{}` as in `[]`, but a null list is refused.
    const Case cases[] = {
        {"empty object", "{}", std::vector<std::uint64_t>{}, ""},
        {"empty list", R"({"bookmarks":[]})", std::vector<std::uint64_t>{}, ""},
        {"two, in file order", R"({"bookmarks":[{"offsetS":95},{"offsetS":12}]})", std::vector<std::uint64_t>{95, 12}, ""},
        {"array forms", "[[[95],{\"offsetS\":12}]]", std::vector<std::uint64_t>{95, 12}, ""},
        {"empty array form", "[]", std::vector<std::uint64_t>{}, ""},
        {"undeclared keys", R"({"v":2,"bookmarks":[{"offsetS":1,"at":"x"}]})", std::vector<std::uint64_t>{1}, ""},
        {"offset 12.5", R"({"bookmarks":[{"offsetS":12.5}]})", std::nullopt, "invalid type: floating point `12.5`"},
        {"offset -1", R"({"bookmarks":[{"offsetS":-1}]})", std::nullopt, "invalid value"},
        {"offset missing", R"({"bookmarks":[{}]})", std::nullopt, "missing field `offsetS`"},
        {"bookmark array empty", R"({"bookmarks":[[]]})", std::nullopt, "expected struct Bookmark with 1 element"},
        {"bookmark array of 2", R"({"bookmarks":[[1,2]]})", std::nullopt, "trailing characters"},
        {"file array of 2", "[[],[]]", std::nullopt, "trailing characters"},
        {"bookmarks null", R"({"bookmarks":null})", std::nullopt, "invalid type: null"},
        {"duplicate", R"({"bookmarks":[],"bookmarks":[]})", std::nullopt, "duplicate field `bookmarks`"},
        {"not a record", "\"x\"", std::nullopt, "expected struct BookmarksFile"},
        {"bookmark not a record", R"({"bookmarks":[7]})", std::nullopt, "expected struct Bookmark"},
        {"only a brace", "{", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto r = j::from_text<BookmarksFile>(c.text);
        // Tests whether a list is expected at all, not whether it has entries: an empty list is
        // still a successful read.
        if (c.offsets) {
            ASSERT_TRUE(r) << c.name << ": " << r.error().to_string();
            std::vector<std::uint64_t> got;
            for (const auto& b : r->bookmarks) got.push_back(b.offset_s);
            EXPECT_EQ(got, *c.offsets) << c.name;
        } else {
            ASSERT_FALSE(r) << c.name;
            // The empty text of the last case is found in any message, so that case just requires
            // a refusal.
            EXPECT_NE(r.error().message.find(c.error), std::string::npos) << c.name << ": " << r.error().to_string();
        }
    }
}
