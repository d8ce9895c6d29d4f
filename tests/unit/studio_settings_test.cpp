// StudioSettings: its JSON reading rules (object and array forms, the
// enumerations' string and single-key forms, the integer bounds) and its two
// writers (compact in declaration order, value tree sorted by key).

#include "domain/studio.hpp"
#include "json/json.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <string>

namespace json = quorvane::json;
using quorvane::domain::BitrateProfile;
using quorvane::domain::EncoderPreference;
using quorvane::domain::FrameRate;
using quorvane::domain::Resolution;
using quorvane::domain::StudioSettings;

namespace {

// Parsing and reading are separate steps: `boost::json::parse` throws on malformed text, so a
// `ReadResult` error here comes from `from_value` turning down well-formed JSON. Case texts must
// therefore be valid JSON.
json::ReadResult<StudioSettings> read(const std::string& text) {
    return json::from_value<StudioSettings>(boost::json::parse(text));
}

// The monitor is 2 rather than 0 so that a value that was read differs from the 0 given for a
// missing key, and the spaces around the path would reveal trimming. `kSample` must spell out the
// same eight values, because the read and write tests compare the two.
StudioSettings sample() {
    StudioSettings s;
    s.encoder = EncoderPreference::Nvenc;
    s.resolution = Resolution::P1440;
    s.bitrate = BitrateProfile::High;
    s.fps = FrameRate::Fps30;
    s.output_dir = " /mnt/clips ";
    s.hotkey_bookmark = "Alt+F9";
    s.storage_cap_gb = 120;
    s.game_monitor = 2;
    return s;
}

// `sample()` as a JSON object.
constexpr const char* kSample =
    R"({"encoder":"nvenc","resolution":"p1440","bitrate":"high","fps":"fps30",)"
    R"("outputDir":" /mnt/clips ","hotkeyBookmark":"Alt+F9","storageCapGb":120,"gameMonitor":2})";

// `kSample` with `key` set to the JSON `value`.
std::string replaced(const std::string& key, const std::string& value) {
    // Working on a parsed object keeps the result valid JSON, but the number's spelling is lost on
    // the way: `50.0` and `5e1` both become the double 50, which is why both refusal cases expect
    // `50.0` in the message.
    boost::json::object o = boost::json::parse(kSample).as_object();
    // Keys are case-sensitive and `operator[]` inserts an absent one, so `encoder` overwrites the
    // sample's value while `Encoder` adds a ninth, undeclared key.
    o[key] = boost::json::parse(value);
    return boost::json::serialize(o);
}

// A key that isn't there is ignored and the full sample comes back, so a misspelt key would leave
// the case testing nothing. `erase` may also move the last member into the gap, so callers can't
// rely on the order of the remaining keys.
std::string without(const std::string& key) {
    boost::json::object o = boost::json::parse(kSample).as_object();
    o.erase(key);
    return boost::json::serialize(o);
}

// Takes a plain function pointer, so the lambdas passed in must not capture anything. The change
// is made to a fresh copy, leaving other cases unaffected.
StudioSettings sample_with(void (*change)(StudioSettings&)) {
    StudioSettings s = sample();
    change(s);
    return s;
}

// One accepted input: `name` becomes the test's suffix, and `expected` is the whole record, so a
// case also catches changes to fields it isn't about.
struct ReadOk {
    const char* name;
    std::string text;
    StudioSettings expected;
};

class StudioSettingsReads : public ::testing::TestWithParam<ReadOk> {};

TEST_P(StudioSettingsReads, GiveTheRecord) {
    const ReadOk& c = GetParam();
    auto r = read(c.text);
    // Has to be an ASSERT, since the next line dereferences `r`, which holds no record after a
    // failure.
    ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().to_string();
    EXPECT_EQ(*r, c.expected);
}

// GoogleTest needs each `name` to be unique within the suite and made of letters, digits or
// underscores. The monitor is the one field shown here as optional: leaving out its key, or the
// eighth array element, gives 0. 4294967295 is the largest 32-bit unsigned value.
INSTANTIATE_TEST_SUITE_P(Cases, StudioSettingsReads, ::testing::Values(
    ReadOk{"AllKeys", kSample, sample()},
    ReadOk{"MissingGameMonitorIsZero", without("gameMonitor"), sample_with([](StudioSettings& s) { s.game_monitor = 0; })},
    ReadOk{"UndeclaredKeySkipped", replaced("Encoder", R"({"deep":[1,{"x":null}]})"), sample()},
    ReadOk{"KeysInAnyOrder",
           R"({"gameMonitor":2,"storageCapGb":120,"hotkeyBookmark":"Alt+F9","outputDir":" /mnt/clips ",)"
           R"("fps":"fps30","bitrate":"high","resolution":"p1440","encoder":"nvenc"})",
           sample()},
    ReadOk{"EnumAsSingleKeyObject", replaced("encoder", R"({"x264":null})"),
           sample_with([](StudioSettings& s) { s.encoder = EncoderPreference::X264; })},
    ReadOk{"StorageCapZero", replaced("storageCapGb", "0"), sample_with([](StudioSettings& s) { s.storage_cap_gb = 0; })},
    ReadOk{"WidestMonitorIndex", replaced("gameMonitor", "4294967295"),
           sample_with([](StudioSettings& s) { s.game_monitor = 4294967295u; })},
    ReadOk{"EmptyTextsKept", replaced("hotkeyBookmark", R"("")"),
           sample_with([](StudioSettings& s) { s.hotkey_bookmark.clear(); })},
    ReadOk{"ArrayOfEight", R"(["nvenc","p1440","high","fps30"," /mnt/clips ","Alt+F9",120,2])", sample()},
    ReadOk{"ArrayOfSevenHasMonitorZero", R"(["nvenc","p1440","high","fps30"," /mnt/clips ","Alt+F9",120])",
           sample_with([](StudioSettings& s) { s.game_monitor = 0; })}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused input with its complete message; the comparison is exact, so rewording an error in
// the reader means updating `error` here.
struct ReadFails {
    const char* name;
    std::string text;
    std::string error;
};

class StudioSettingsRefuses : public ::testing::TestWithParam<ReadFails> {};

TEST_P(StudioSettingsRefuses, WithTheReadersMessage) {
    const ReadFails& c = GetParam();
    auto r = read(c.text);
    // Stops the case if the text was accepted, because `error()` is only meaningful on a failed
    // result.
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().to_string(), c.error) << c.text;
}

// Bounds and order matter in these cases. 4294967296 is one more than the widest index accepted
// above. With six keys absent, only `encoder`, the first declared, is reported. An array of six
// lacks the storage cap as well as the monitor, so it fails where seven elements pass, and nine is
// refused for its extra element.
INSTANTIATE_TEST_SUITE_P(Cases, StudioSettingsRefuses, ::testing::Values(
    ReadFails{"MissingEncoder", without("encoder"), "missing field `encoder`"},
    ReadFails{"FirstMissingInDeclarationOrder", R"({"storageCapGb":1,"outputDir":""})", "missing field `encoder`"},
    ReadFails{"MissingStorageCap", without("storageCapGb"), "missing field `storageCapGb`"},
    ReadFails{"EncoderUpperCase", replaced("encoder", R"("NVENC")"),
              "unknown variant `NVENC`, expected one of `auto`, `nvenc`, `amf`, `qsv`, `x264`"},
    ReadFails{"ResolutionOtherSpelling", replaced("resolution", R"("1080p")"),
              "unknown variant `1080p`, expected one of `p720`, `p1080`, `p1440`"},
    ReadFails{"FrameRateUnknown", replaced("fps", R"("fps120")"), "unknown variant `fps120`, expected `fps30` or `fps60`"},
    ReadFails{"EnumEmptyObject", replaced("encoder", "{}"), "invalid value: map, expected map with a single key"},
    ReadFails{"EnumTwoKeys", replaced("encoder", R"({"x264":null,"qsv":null})"),
              "invalid value: map, expected map with a single key"},
    ReadFails{"EnumKeyWithValue", replaced("bitrate", R"({"low":1})"), "invalid type: integer `1`, expected unit variant"},
    ReadFails{"EnumNumber", replaced("encoder", "3"), "invalid type: integer `3`, expected string or map"},
    ReadFails{"EnumNull", replaced("fps", "null"), "invalid type: null, expected string or map"},
    ReadFails{"StorageCapTooLarge", replaced("storageCapGb", "4294967296"),
              "invalid value: integer `4294967296`, expected u32"},
    ReadFails{"StorageCapNegative", replaced("storageCapGb", "-1"), "invalid value: integer `-1`, expected u32"},
    ReadFails{"StorageCapFraction", replaced("storageCapGb", "50.5"),
              "invalid type: floating point `50.5`, expected u32"},
    ReadFails{"StorageCapWholeFloat", replaced("storageCapGb", "50.0"),
              "invalid type: floating point `50.0`, expected u32"},
    ReadFails{"StorageCapExponent", replaced("storageCapGb", "5e1"),
              "invalid type: floating point `50.0`, expected u32"},
    ReadFails{"StorageCapAsString", replaced("storageCapGb", R"("50")"), "invalid type: string \"50\", expected u32"},
    ReadFails{"GameMonitorNull", replaced("gameMonitor", "null"), "invalid type: null, expected u32"},
    ReadFails{"OutputDirNumber", replaced("outputDir", "1"), "invalid type: integer `1`, expected a string"},
    ReadFails{"HotkeyNull", replaced("hotkeyBookmark", "null"), "invalid type: null, expected a string"},
    ReadFails{"ArrayOfSix", R"(["nvenc","p1440","high","fps30","","Alt+F9"])",
              "invalid length 6, expected struct StudioSettings with 8 elements"},
    ReadFails{"ArrayOfNine", R"(["nvenc","p1440","high","fps30","","Alt+F9",120,2,0])",
              "invalid length 9, expected fewer elements in array"},
    ReadFails{"Null", "null", "invalid type: null, expected struct StudioSettings"},
    ReadFails{"Text", R"("auto")", "invalid type: string \"auto\", expected struct StudioSettings"},
    ReadFails{"Number", "7", "invalid type: integer `7`, expected struct StudioSettings"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares text rather than parsed values, so key order and spacing are part of what is checked:
// `encoder` comes first and `gameMonitor` last, as in `kSample`.
TEST(StudioSettingsWrite, CommandResultIsCompactInDeclarationOrder) {
    EXPECT_EQ(json::to_text(sample()),
              R"({"encoder":"nvenc","resolution":"p1440","bitrate":"high","fps":"fps30","outputDir":" /mnt/clips ",)"
              R"("hotkeyBookmark":"Alt+F9","storageCapGb":120,"gameMonitor":2})");
}

TEST(StudioSettingsWrite, ValueTreeSortsKeysAndBothFormsReadBack) {
    const boost::json::value v = json::to_value(sample());
    // Same record as the compact writer's, but `bitrate` now leads and `storageCapGb` ends the
    // text.
    EXPECT_EQ(json::value_to_text(v, true),
              R"({"bitrate":"high","encoder":"nvenc","fps":"fps30","gameMonitor":2,"hotkeyBookmark":"Alt+F9",)"
              R"("outputDir":" /mnt/clips ","resolution":"p1440","storageCapGb":120})");
    // The tree is read directly, with no text in between, while the second read goes through the
    // compact text.
    auto from_tree = json::from_value<StudioSettings>(v);
    auto from_text = json::from_text<StudioSettings>(json::to_text(sample()));
    ASSERT_TRUE(from_tree.has_value());
    ASSERT_TRUE(from_text.has_value());
    EXPECT_EQ(*from_tree, sample());
    EXPECT_EQ(*from_text, sample());
}

TEST(StudioSettingsWrite, RewriteAddsGameMonitorAndDropsUndeclaredKeys) {
    // Index 1 is just after the opening brace, and the inserted text ends in a comma because other
    // members follow: `{"legacyKey":true,` and then the rest.
    auto r = read(without("gameMonitor").insert(1, R"("legacyKey":true,)"));
    ASSERT_TRUE(r.has_value());
    const std::string again = json::to_text(*r);
    // The 0 filled in for the missing key is written out explicitly, so the rewritten text has a
    // key the input lacked.
    EXPECT_NE(again.find(R"("gameMonitor":0)"), std::string::npos) << again;
    EXPECT_EQ(again.find("legacyKey"), std::string::npos) << again;
}

} // namespace
