// settings.json: the key-value store (loading, atomic sorted saves, unreadable
// files kept aside) and SettingsStoreAdapter's three ports over it.

#include "domain/lcu.hpp"
#include "domain/replay.hpp"
#include "platform/key_value_store.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "json/json.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <future>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
namespace json = quorvane::json;
namespace qlog = quorvane::log;
using quorvane::domain::CurrentSummonerInfo;
using quorvane::domain::DomainError;
using quorvane::domain::EncoderPreference;
using quorvane::domain::Infrastructure;
using quorvane::domain::ReplayPerspective;
using quorvane::domain::StudioSettings;
using quorvane::platform::KeyValueStore;
using quorvane::infrastructure::SettingsStoreAdapter;
using quorvane::testing::HeadlessApp;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A missing file reads as an empty string,
    // not as an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& text) {
    // The data folder may not exist yet, and one that is already there is no error. The stream
    // closes on return, so the text is on disk before a following restart() loads it.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string infra_text(const DomainError& e) {
    const Infrastructure* i = e.get_if<Infrastructure>();
    // An error of another kind yields a marker text instead of a null dereference, so the failed
    // comparison shows what came back.
    return i ? i->text : "<not an infrastructure error: " + e.display() + ">";
}

// A fresh data folder (not created yet) under a temporary root; each test has
// its own, so the process-wide store registry never shares stores between tests.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is set but the folder is not created, which the test of reads without a file
        // depends on.
        data_dir_ = root_ / "data";
        start();
    }
    void TearDown() override {
        // The path is computed now, so a test that has changed data_dir_ releases the store of its
        // new location.
        KeyValueStore::release(settings_path());
    }

    // A new "process start": the store is loaded from the file again.
    void restart() {
        // Must come before start(). While the registry holds the store, opening the path again
        // gives the same in-memory object, and a changed file would go unnoticed.
        KeyValueStore::release(settings_path());
        start();
    }
    void start() {
        app_ = std::make_shared<HeadlessApp>(data_dir_);
        adapter_ = std::make_shared<SettingsStoreAdapter>(app_);
    }

    fs::path settings_path() const { return data_dir_ / "settings.json"; }
    // Reads the disk and not the store, so it shows what a save really wrote. A missing or
    // malformed file makes parse() throw and fails the test.
    boost::json::value file_json() const { return boost::json::parse(read_file(settings_path())); }

    // Writes settings.json and starts over it.
    void start_with(const std::string& text) {
        // The file is written first and the old store released after it, so the next load finds
        // the new text.
        write_file(settings_path(), text);
        restart();
    }

    // Declared ahead of root_, which binds to its path: members are initialised in declaration
    // order. It is also destroyed last, after the app and the adapter that use the folder.
    quorvane::testing::TempDir scratch_{"quorvane-settings-"};
    const fs::path& root_ = scratch_.path();
    fs::path data_dir_;
    std::shared_ptr<HeadlessApp> app_;
    std::shared_ptr<SettingsStoreAdapter> adapter_;
};

// --- no file ------------------------------------------------------------------------

TEST_F(SettingsFile, WithoutAFileReadsGiveDefaultsAndWriteNothing) {
    auto summoner = adapter_->load_cached_summoner();
    auto perspectives = adapter_->get_replay_perspectives();
    auto settings = adapter_->load_settings();
    // Tests that the three reads succeeded. Having nothing stored is a success with an empty
    // value, which the next lines check separately.
    ASSERT_TRUE(summoner && perspectives && settings);
    EXPECT_FALSE(summoner->has_value());
    EXPECT_TRUE(perspectives->empty());
    EXPECT_EQ(*settings, quorvane::domain::default_studio_settings());
    // Pinned as literals as well, because the comparison above would follow a change of the
    // defaults without failing.
    EXPECT_EQ(settings->hotkey_bookmark, "CmdOrCtrl+Shift+B");
    EXPECT_EQ(settings->storage_cap_gb, 50u);
    EXPECT_FALSE(fs::exists(data_dir_)) << "reading must not create the folder";

    // The first write has to create the folder as well as the file.
    ASSERT_TRUE(adapter_->save_settings(*settings));
    EXPECT_TRUE(fs::is_regular_file(settings_path()));
}

TEST_F(SettingsFile, BlankFileIsAnEmptyStoreWithoutBackup) {
    start_with(" \n");
    auto summoner = adapter_->load_cached_summoner();
    ASSERT_TRUE(summoner);
    EXPECT_FALSE(summoner->has_value());
    // Whitespace alone is not treated as an unreadable file, which would have been moved to a .bak
    // copy.
    EXPECT_FALSE(fs::exists(data_dir_ / "settings.json.bak"));
}

// --- the file's layout ----------------------------------------------------------------

TEST_F(SettingsFile, SavedFileMatchesTheGoldenLayout) {
    // The foreign keys are out of order at both levels and hold a null, a fraction, an empty list
    // and an empty object, so the golden file fixes sorting and layout for these too.
    start_with(R"({"zeta_extra":{"d":[],"b":[{"y":true,"x":null}],"c":{},"a":1.5},"aaa_first":"kept"})");

    ASSERT_TRUE(adapter_->save_cached_summoner({"p-1", "Nova", "EUW", 31, 4567}));
    ASSERT_TRUE(adapter_->save_replay_perspective(42, "Zed", "KR1"));
    // A negative id and a non-ASCII name: the key is the signed decimal text, and the name has to
    // match the golden file's bytes.
    ASSERT_TRUE(adapter_->save_replay_perspective(-5, "Élodie", "FR"));
    StudioSettings s;
    s.encoder = EncoderPreference::Qsv;
    s.resolution = quorvane::domain::Resolution::P720;
    s.bitrate = quorvane::domain::BitrateProfile::Low;
    s.fps = quorvane::domain::FrameRate::Fps30;
    s.output_dir = "/home/élodie/clips";
    s.hotkey_bookmark = "Alt+Shift+F9";
    s.storage_cap_gb = 75;
    s.game_monitor = 1;
    ASSERT_TRUE(adapter_->save_settings(s));

    const std::string golden = read_file(fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/settings/golden_settings.json");
    // read_file() gives an empty string for a missing path, so a fixture that was not found is
    // reported here and not as a layout difference.
    ASSERT_FALSE(golden.empty());
    // Compares bytes, so indentation, key order and the end of the file count as well as the
    // values.
    EXPECT_EQ(read_file(settings_path()), golden);
}

TEST_F(SettingsFile, SaveLeavesNoTemporaryFileAndKeepsPermissions) {
    start_with(R"({"x":1})");
    ::chmod(settings_path().c_str(), 0600);
    // The file is 0600 at this point. A save that puts a new file in its place has to carry that
    // mode over, or the settings could become readable to other users.
    ASSERT_TRUE(adapter_->save_cached_summoner({"p", "", "", 0, 0}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data_dir_)) names.push_back(e.path().filename().string());
    // Compares the whole listing, so a leftover temporary file fails whatever it is called.
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    struct stat st {};
    ASSERT_EQ(::stat(settings_path().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each write, from a file holding a key the program does not use.
struct WriteCase {
    // Becomes the suffix of the test's name, for which GoogleTest accepts letters, digits and
    // underscores.
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*write)(SettingsStoreAdapter&);
    const char* key;
};

class ExtraKeySurvives : public SettingsFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ExtraKeySurvives, AnyWrite) {
    // The old cached_summoner lacks most of its fields, so the write that targets it replaces a
    // partial record, while the other two write next to it.
    start_with(R"({"window_state":{"w":1280,"nested":{"z":[1,2.25,"x"]}},"cached_summoner":{"puuid":"old"}})");
    GetParam().write(*adapter_);
    const boost::json::value v = file_json();
    // The expected text has nested before w although the input has w first: the content survives a
    // save, the original key order does not.
    EXPECT_EQ(json::value_to_text(v.at("window_state"), true), R"({"nested":{"z":[1,2.25,"x"]},"w":1280})");
    EXPECT_TRUE(v.as_object().contains(GetParam().key));
}

// An ASSERT inside these lambdas returns from the lambda and not from the test, so the file checks
// still run after a failed save.
INSTANTIATE_TEST_SUITE_P(Writes, ExtraKeySurvives, ::testing::Values(
    WriteCase{"CachedSummoner", [](SettingsStoreAdapter& a) { ASSERT_TRUE(a.save_cached_summoner({"p", "n", "t", 1, 2})); },
              "cached_summoner"},
    WriteCase{"Perspective", [](SettingsStoreAdapter& a) { ASSERT_TRUE(a.save_replay_perspective(1, "n", "t")); },
              "replay_perspectives"},
    WriteCase{"StudioSettings", [](SettingsStoreAdapter& a) { ASSERT_TRUE(a.save_settings(StudioSettings{})); },
              "studio_settings"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// --- cached summoner ----------------------------------------------------------------------

struct SummonerCase {
    const char* name;
    const char* stored; // the value of cached_summoner
    // Empty means that nothing usable is cached, which the read reports as a success.
    std::optional<CurrentSummonerInfo> expected;
};

class CachedSummonerReads : public SettingsFile, public ::testing::WithParamInterface<SummonerCase> {};

TEST_P(CachedSummonerReads, Leniently) {
    // The stored text is pasted in as raw JSON, so a case can supply null or a list as easily as
    // an object.
    start_with(std::string(R"({"cached_summoner":)") + GetParam().stored + "}");
    auto r = adapter_->load_cached_summoner();
    // None of the cases may come back as an error: a damaged cache entry counts as absent or
    // partly filled.
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(*r, GetParam().expected) << GetParam().stored;
}

// Only puuid decides whether there is a summoner: it must be a text, though it may be empty. Other
// fields of the wrong type fall back to an empty text or 0. A level of 30.0 is a floating-point
// number and gives 0, and 9223372036854775808, one above the largest signed 64-bit value, gives 0
// instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, CachedSummonerReads, ::testing::Values(
    SummonerCase{"Whole", R"({"puuid":"p","gameName":"Nova","tagLine":"EUW","summonerLevel":30,"profileIconId":7})",
                 CurrentSummonerInfo{"p", "Nova", "EUW", 30, 7}},
    SummonerCase{"OnlyPuuid", R"({"puuid":"p"})", CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"EmptyPuuidAccepted", R"({"puuid":""})", CurrentSummonerInfo{"", "", "", 0, 0}},
    SummonerCase{"FractionLevel", R"({"puuid":"p","summonerLevel":30.5})", CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"WholeFloatLevel", R"({"puuid":"p","summonerLevel":30.0})", CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"TextIcon", R"({"puuid":"p","profileIconId":"7"})", CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"LevelAboveI64", R"({"puuid":"p","summonerLevel":9223372036854775808})",
                 CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"LargestLevel", R"({"puuid":"p","summonerLevel":9223372036854775807,"profileIconId":-3})",
                 CurrentSummonerInfo{"p", "", "", 9223372036854775807, -3}},
    SummonerCase{"NamesNotTexts", R"({"puuid":"p","gameName":5,"tagLine":null})", CurrentSummonerInfo{"p", "", "", 0, 0}},
    SummonerCase{"PuuidNumber", R"({"puuid":5,"gameName":"Nova"})", std::nullopt},
    SummonerCase{"PuuidMissing", R"({"gameName":"Nova"})", std::nullopt},
    SummonerCase{"NotAnObject", R"(["p","Nova","EUW",30,7])", std::nullopt},
    SummonerCase{"Null", "null", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, CachedSummonerRoundTripsWithSortedKeys) {
    // An empty tag line, a negative level and the largest 64-bit icon id must all come back
    // unchanged, so a save may not route the integers through a double.
    const CurrentSummonerInfo info{"p-9", "Zoé", "", -1, 9223372036854775807};
    ASSERT_TRUE(adapter_->save_cached_summoner(info));
    // The keys are in alphabetical order here, unlike the order of the record's fields, which
    // starts with puuid.
    EXPECT_EQ(boost::json::serialize(file_json().at("cached_summoner")),
              R"({"gameName":"Zoé","profileIconId":9223372036854775807,"puuid":"p-9","summonerLevel":-1,"tagLine":""})");
    restart();
    auto r = adapter_->load_cached_summoner();
    // Two levels: the read succeeded, and it found a summoner.
    ASSERT_TRUE(r && r->has_value());
    EXPECT_EQ(**r, info);
}

// --- replay perspectives ---------------------------------------------------------------------

struct KeyCase {
    const char* key;
    // Empty when the key is not a game id.
    std::optional<std::int64_t> id;
};

class PerspectiveKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PerspectiveKeys, Parse) {
    // The quotes make leading and trailing spaces visible in a failure message.
    EXPECT_EQ(quorvane::infrastructure::parse_game_id_key(GetParam().key), GetParam().id) << '"' << GetParam().key << '"';
}

// One sign and leading zeros are accepted, so different keys can mean the same id: 7, 007 and +7
// all give 7. The range is judged by value and not by length, since +0009223372036854775807 still
// fits, and the minimum is accepted although its magnitude is one more than the maximum. A digit
// outside ASCII is refused.
INSTANTIATE_TEST_SUITE_P(Cases, PerspectiveKeys, ::testing::Values(
    KeyCase{"7", 7}, KeyCase{"007", 7}, KeyCase{"+7", 7}, KeyCase{"-5", -5}, KeyCase{"-0", 0}, KeyCase{"0", 0},
    KeyCase{"9223372036854775807", INT64_MAX}, KeyCase{"-9223372036854775808", INT64_MIN},
    KeyCase{"+0009223372036854775807", INT64_MAX},
    KeyCase{"9223372036854775808", std::nullopt}, KeyCase{"-9223372036854775809", std::nullopt},
    KeyCase{"99999999999999999999999", std::nullopt},
    KeyCase{"", std::nullopt}, KeyCase{"+", std::nullopt}, KeyCase{"-", std::nullopt}, KeyCase{"7x", std::nullopt},
    KeyCase{" 7", std::nullopt}, KeyCase{"7 ", std::nullopt}, KeyCase{"+-5", std::nullopt}, KeyCase{"--5", std::nullopt},
    KeyCase{"0x10", std::nullopt}, KeyCase{"1e3", std::nullopt}, KeyCase{"1.0", std::nullopt},
    KeyCase{"\xd9\xa1", std::nullopt} /* ARABIC-INDIC DIGIT ONE */));

TEST_F(SettingsFile, PerspectivesSkipBadEntriesAndLaterKeysWin) {
    // 007 becomes 7. Both +8 and 8 mean 8, and the later entry, Bare, replaces Plus. 7x and the
    // empty key are not ids, 9 and 10 each have an empty text, 11 has a number for a tag line, 12
    // has none, and 13 and 14 are not objects.
    start_with(R"({"replay_perspectives":{
        "007": {"gameName":"Seven","tagLine":"EUW"},
        "+8": {"gameName":"Plus","tagLine":"P"},
        "8": {"gameName":"Bare","tagLine":"B"},
        "-5": {"gameName":"Neg","tagLine":"N","extra":1},
        "7x": {"gameName":"Bad","tagLine":"Key"},
        "": {"gameName":"Empty","tagLine":"Key"},
        "9": {"gameName":"NoTag","tagLine":""},
        "10": {"gameName":"","tagLine":"T"},
        "11": {"gameName":"Num","tagLine":5},
        "12": {"gameName":"Missing"},
        "13": "not an object",
        "14": ["a","b"]
    }})");
    auto r = adapter_->get_replay_perspectives();
    ASSERT_TRUE(r.has_value());
    using Entry = std::pair<std::string, std::string>;
    // The unknown member in the entry for -5 does not disqualify it.
    const std::map<std::int64_t, Entry> expected{
        {-5, {"Neg", "N"}}, {7, {"Seven", "EUW"}}, {8, {"Bare", "B"}}};
    EXPECT_EQ(*r, expected);
}

TEST_F(SettingsFile, PerspectivesOfANonObjectAreEmpty) {
    // The element would be a valid entry, but a list has no keys to take game ids from.
    start_with(R"({"replay_perspectives":[{"gameName":"a","tagLine":"b"}]})");
    auto r = adapter_->get_replay_perspectives();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->empty());
}

TEST_F(SettingsFile, SavingAPerspectiveWritesTheDecimalKeyAndKeepsOtherEntries) {
    // The 7x entry can't be read as a perspective, yet a save must leave it in the file.
    start_with(R"({"replay_perspectives":{"7x":1,"42":{"gameName":"Old","tagLine":"O"},"-5":{"gameName":"Older","tagLine":"X"}}})");
    ASSERT_TRUE(adapter_->save_replay_perspective(-5, "Neg", "N"));
    ASSERT_TRUE(adapter_->save_replay_perspective(INT64_MIN, "Min", "M"));
    // Saving accepts an empty tag line; the filter applies on reading.
    ASSERT_TRUE(adapter_->save_replay_perspective(3, "NoTag", ""));
    // The keys sort as text and not as numbers: -5 comes before -9223372036854775808 because 5 is
    // less than 9, and 42 comes before 7x because 4 is less than 7.
    EXPECT_EQ(boost::json::serialize(file_json().at("replay_perspectives")),
              R"({"-5":{"gameName":"Neg","tagLine":"N"},"-9223372036854775808":{"gameName":"Min","tagLine":"M"},)"
              R"("3":{"gameName":"NoTag","tagLine":""},"42":{"gameName":"Old","tagLine":"O"},"7x":1})");
    auto r = adapter_->get_replay_perspectives();
    ASSERT_TRUE(r.has_value());
    // The file holds five entries. Reading drops 3 for its empty tag line and 7x for its key,
    // which leaves -5, the minimum id and 42.
    EXPECT_EQ(r->size(), 3u);
    EXPECT_FALSE(r->contains(3)) << "an entry with an empty tag line is written but not returned";
    EXPECT_EQ(r->at(-5), std::make_pair(std::string("Neg"), std::string("N")));
}

TEST_F(SettingsFile, AListOfPerspectivesIsReplacedByTheNewEntry) {
    // A list has no place for a game id key, so the save starts a new object and the old content
    // is dropped.
    start_with(R"({"replay_perspectives":["junk"]})");
    ASSERT_TRUE(adapter_->save_replay_perspective(12, "A", "B"));
    EXPECT_EQ(boost::json::serialize(file_json().at("replay_perspectives")), R"({"12":{"gameName":"A","tagLine":"B"}})");
}

// Overlapping saves of different games through separate adapters (as the
// application's ports are) must all survive, in memory and in the file.
TEST_F(SettingsFile, ConcurrentPerspectiveSavesAreAllKept) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 8;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own adapter over the shared app, so a lock kept inside an
            // adapter would not protect the entries. The read, change and write must be one step
            // in the shared store.
            SettingsStoreAdapter own(app_);
            // Each thread reports in and then spins until all 16 have, so the saves overlap
            // instead of running one after another.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                // Gives each save its own id: thread 0 uses 1000 to 1007, thread 1 starts at 1008
                // and thread 15 ends at 1127. No save may replace another, so a missing id is a
                // lost update.
                const std::int64_t id = 1000 + t * kRounds + round;
                // Counted in an atomic and checked after the join, so one failed save does not end
                // the thread's remaining rounds.
                if (!own.save_replay_perspective(id, "P" + std::to_string(id), "T")) failures.fetch_add(1);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);

    // Memory and file are checked apart. Memory can hold all 128 entries while an older snapshot,
    // written last, leaves fewer on disk; the restart below exposes that.
    auto in_memory = adapter_->get_replay_perspectives();
    ASSERT_TRUE(in_memory.has_value());
    EXPECT_EQ(in_memory->size(), static_cast<std::size_t>(kThreads * kRounds));

    restart();
    auto from_file = adapter_->get_replay_perspectives();
    ASSERT_TRUE(from_file.has_value());
    EXPECT_EQ(from_file->size(), static_cast<std::size_t>(kThreads * kRounds));
    for (std::int64_t id = 1000; id < 1000 + kThreads * kRounds; ++id)
        EXPECT_EQ(from_file->count(id), 1u) << id;
}

// --- studio settings ---------------------------------------------------------------------------

TEST_F(SettingsFile, StudioSettingsRoundTripThroughAnotherAdapter) {
    StudioSettings s;
    s.encoder = EncoderPreference::Nvenc;
    // The spaces around the path must survive, so nothing may trim it. The empty hotkey below must
    // stay empty and not turn into the default, and the storage cap is the largest unsigned 32-bit
    // value.
    s.output_dir = "  D:\\clips  ";
    s.hotkey_bookmark = "";
    s.storage_cap_gb = 4294967295u;
    s.game_monitor = 3;
    ASSERT_TRUE(adapter_->save_settings(s));
    // The three ports are separate objects over the one in-memory store.
    SettingsStoreAdapter other(app_);
    // Reads through a second adapter without a restart, so the value comes from the shared store.
    auto same_process = other.load_settings();
    ASSERT_TRUE(same_process.has_value());
    EXPECT_EQ(*same_process, s);
    // Replaces adapter_ and loads the file again, so the last comparison covers the written text
    // and not the values in memory.
    restart();
    auto next_start = adapter_->load_settings();
    ASSERT_TRUE(next_start.has_value());
    EXPECT_EQ(*next_start, s);
}

struct StoredSettingsCase {
    const char* name;
    // Raw JSON for the value of studio_settings, not the whole file.
    const char* stored;
    const char* error; // nullptr: reads
};

class StoredStudioSettings : public SettingsFile, public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(StoredStudioSettings, ReadOrFail) {
    start_with(std::string(R"({"studio_settings":)") + GetParam().stored + "}");
    auto r = adapter_->load_settings();
    if (!GetParam().error) {
        ASSERT_TRUE(r.has_value()) << r.error().display();
        // game_monitor may be missing and then reads as 0, whereas a missing encoder is an error.
        EXPECT_EQ(r->game_monitor, 0u);
        EXPECT_EQ(r->encoder, EncoderPreference::Amf);
    } else {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(infra_text(r.error()), GetParam().error);
    }
}

// A key that is present but null is an error, while a file without the key gives the defaults. The
// empty object names encoder, although every other field is missing too.
INSTANTIATE_TEST_SUITE_P(Cases, StoredStudioSettings, ::testing::Values(
    StoredSettingsCase{"MissingGameMonitor",
                       R"({"encoder":"amf","resolution":"p1080","bitrate":"medium","fps":"fps60","outputDir":"",)"
                       R"("hotkeyBookmark":"x","storageCapGb":50})",
                       nullptr},
    StoredSettingsCase{"MissingEncoder",
                       R"({"resolution":"p1080","bitrate":"medium","fps":"fps60","outputDir":"",)"
                       R"("hotkeyBookmark":"x","storageCapGb":50})",
                       "studio settings deserialize: missing field `encoder`"},
    StoredSettingsCase{"Null", "null", "studio settings deserialize: invalid type: null, expected struct StudioSettings"},
    StoredSettingsCase{"EmptyObject", "{}", "studio settings deserialize: missing field `encoder`"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- failures --------------------------------------------------------------------------------------

// The data folder's parent is a regular file: the folder cannot be created.
TEST_F(SettingsFile, FailedSaveReportsAndKeepsTheChangeInMemory) {
    // A regular file in the path stops the folder from being created even for root, which
    // permission bits would not.
    write_file(root_ / "blocker", "not a folder");
    data_dir_ = root_ / "blocker" / "data";
    // start() is enough, since the new location has no store to release yet.
    start();

    StudioSettings s;
    s.encoder = EncoderPreference::X264;
    auto saved = adapter_->save_settings(s);
    ASSERT_FALSE(saved.has_value());
    const std::string text = infra_text(saved.error());
    // rfind() with position 0 looks at the start of the text alone, so this is a prefix test.
    EXPECT_EQ(text.rfind("store save: ", 0), 0u) << text;
    EXPECT_NE(text.find((root_ / "blocker").string()), std::string::npos) << text;

    auto loaded = adapter_->load_settings();
    ASSERT_TRUE(loaded.has_value());
    // The failed save reports an error but does not roll back: the session goes on with the new
    // value.
    EXPECT_EQ(loaded->encoder, EncoderPreference::X264);

    auto perspective = adapter_->save_replay_perspective(5, "A", "B");
    ASSERT_FALSE(perspective.has_value());
    EXPECT_EQ(infra_text(perspective.error()).rfind("store save: ", 0), 0u);
    auto perspectives = adapter_->get_replay_perspectives();
    ASSERT_TRUE(perspectives.has_value());
    // The second change is kept in memory as well, so one failed save does not block later ones.
    EXPECT_EQ(perspectives->size(), 1u);
}

// settings.json is a folder: the store cannot be obtained, and every
// operation says so.
struct OperationCase {
    const char* name;
    // Returns the error, or nothing when the operation succeeded, which the test treats as a
    // failure.
    std::optional<DomainError> (*run)(SettingsStoreAdapter&);
};

// The operations return different result types; this reduces each to its error so that they fit
// one function pointer.
template <class R>
std::optional<DomainError> error_of(const R& r) {
    if (r) return std::nullopt;
    return r.error();
}

class UnobtainableStore : public SettingsFile, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(UnobtainableStore, FailsWithStorePrefix) {
    // The folder must be there before the restart, so that the store is opened against it and not
    // against a missing file, which would simply be empty.
    fs::create_directories(settings_path());
    restart();
    auto e = GetParam().run(*adapter_);
    ASSERT_TRUE(e.has_value());
    const std::string text = infra_text(*e);
    // The prefix is "store: " and not the "store save: " of a failed write: the operation fails
    // before it has a store to change.
    EXPECT_EQ(text.rfind("store: ", 0), 0u) << text;
    EXPECT_EQ(e->display(), "infrastructure failure: " + text);
    EXPECT_TRUE(fs::is_directory(settings_path())) << "nothing may be moved or replaced";
}

INSTANTIATE_TEST_SUITE_P(Operations, UnobtainableStore, ::testing::Values(
    OperationCase{"LoadCachedSummoner", [](SettingsStoreAdapter& a) { return error_of(a.load_cached_summoner()); }},
    OperationCase{"SaveCachedSummoner", [](SettingsStoreAdapter& a) { return error_of(a.save_cached_summoner({})); }},
    OperationCase{"GetPerspectives", [](SettingsStoreAdapter& a) { return error_of(a.get_replay_perspectives()); }},
    OperationCase{"SavePerspective", [](SettingsStoreAdapter& a) { return error_of(a.save_replay_perspective(1, "a", "b")); }},
    OperationCase{"LoadSettings", [](SettingsStoreAdapter& a) { return error_of(a.load_settings()); }},
    OperationCase{"SaveSettings", [](SettingsStoreAdapter& a) { return error_of(a.save_settings({})); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An unreadable file is kept aside before the store starts empty, and a
// second unreadable start never overwrites the first copy.
TEST_F(SettingsFile, UnreadableFilesAreKeptAsideOneCopyEach) {
    // Two ways of being unreadable: text cut off in the middle, and valid JSON whose top level is
    // not an object.
    const std::string first = R"({"studio_settings":{"encoder":"nvenc", truncated)";
    const std::string second = R"(["a JSON value, but not an object"])";
    {
        // Opened before the store is started, so the warning is caught whether the file is read at
        // the start or at the first use.
        qlog::Capture capture;
        start_with(first);
        auto loaded = adapter_->load_settings();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, quorvane::domain::default_studio_settings());
        const auto lines = capture.lines();
        // One warning for the one unreadable file, even though the load itself succeeds with
        // defaults.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("WARN quorvane_lib::infrastructure::settings: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("settings.json.bak"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(read_file(data_dir_ / "settings.json.bak"), first);
    // The file was moved and not copied, and a read does not write a new one.
    EXPECT_FALSE(fs::exists(settings_path()));

    start_with(second);
    // A read makes sure that the store has been loaded, and with it that the file has been set
    // aside.
    ASSERT_TRUE(adapter_->load_cached_summoner());
    EXPECT_EQ(read_file(data_dir_ / "settings.json.bak"), first);
    // The plain .bak name is taken, so the copy gets the next free number: .bak.1 here and .bak.2
    // for the third file.
    EXPECT_EQ(read_file(data_dir_ / "settings.json.bak.1"), second);

    start_with("{invalid");
    ASSERT_TRUE(adapter_->save_replay_perspective(1, "A", "B"));
    EXPECT_EQ(read_file(data_dir_ / "settings.json.bak.2"), "{invalid");
    // The store started empty, so nothing of the unreadable text reaches the new file.
    EXPECT_EQ(boost::json::serialize(file_json()), R"({"replay_perspectives":{"1":{"gameName":"A","tagLine":"B"}}})");
}

// --- the store itself ----------------------------------------------------------------------------------

TEST_F(SettingsFile, OneStorePerFileWhateverThePathSpelling) {
    auto a = KeyValueStore::open(settings_path());
    // Neither the data folder nor sub exists at this point, so matching the spellings cannot
    // depend on looking the path up on disk.
    auto b = KeyValueStore::open(data_dir_ / "." / "sub" / ".." / "settings.json");
    auto c = app_->open_store("settings.json");
    ASSERT_TRUE(a && b && c);
    // Compares the addresses of the stores and not their contents.
    EXPECT_EQ(a->get(), b->get());
    EXPECT_EQ(a->get(), c->get());
    (*a)->set("k", 1);
    // Set through one handle and read through another, with no save in between.
    EXPECT_EQ((*c)->get("k"), boost::json::value(1));
    EXPECT_FALSE((*c)->get("other").has_value());
}

TEST_F(SettingsFile, StoreFileNamesMustBePlainNames) {
    // The first three do not name a file, and the other two contain a separator that would lead
    // out of the folder or into a subfolder.
    for (const char* bad : {"", ".", "..", "../settings.json", "sub/settings.json"}) {
        auto s = app_->open_store(bad);
        EXPECT_FALSE(s.has_value()) << bad;
        EXPECT_EQ(app_->store(bad), nullptr) << bad;
    }
}

TEST_F(SettingsFile, WithLockHoldsTheLockForTheWholeSequence) {
    auto store = KeyValueStore::open(settings_path());
    ASSERT_TRUE(store);
    std::atomic<bool> inside{false};
    std::atomic<bool> other_done{false};
    // Declared outside the sequence because it is joined after the lock is released. A join inside
    // would wait for a set that is itself waiting for the lock.
    std::thread other;
    (*store)->with_lock([&](KeyValueStore::Locked& s) {
        s.set("n", 1);
        other = std::thread([&] {
            (*store)->set("n", 2);
            other_done = true;
        });
        inside = true;
        // Gives the other thread time to reach its set and, if the lock did not hold, to finish
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(other_done.load()) << "a plain set ran while the sequence held the lock";
        EXPECT_EQ(s.get("n"), boost::json::value(1));
    });
    other.join();
    EXPECT_TRUE(inside.load());
    // The blocked set was delayed and not dropped: it ran after the sequence and its value is the
    // last.
    EXPECT_EQ((*store)->get("n"), boost::json::value(2));
}

TEST_F(SettingsFile, ReadsDoNotWaitBehindASequenceThatHoldsTheLock) {
    // The interface thread reads settings while a save may be writing the
    // file: a read sees the last completed set and returns at once.
    auto store = KeyValueStore::open(settings_path());
    ASSERT_TRUE(store);
    (*store)->set("n", 1);
    // Carries the result out of the reader thread. Unlike a join, a future can be waited on with a
    // limit, so a blocked read fails the check instead of hanging inside the sequence.
    std::promise<std::optional<boost::json::value>> read;
    auto result = read.get_future();
    std::thread reader;
    (*store)->with_lock([&](KeyValueStore::Locked& s) {
        s.set("n", 2);
        // Goes through the store and not through the locked view, as a reader on any other thread
        // would.
        reader = std::thread([&] { read.set_value((*store)->get("n")); });
        // Still inside the sequence: the reader must not be waiting for it.
        EXPECT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "a read waited for the lock";
    });
    reader.join();
    const auto seen = result.get();
    ASSERT_TRUE(seen);
    // Whether a read during the sequence sees the old or the new value is left open, but it must
    // be one of the two. After the sequence it has to be 2.
    EXPECT_TRUE(*seen == boost::json::value(1) || *seen == boost::json::value(2));
    EXPECT_EQ((*store)->get("n"), boost::json::value(2));
}

// --- the records the settings store keeps and returns ------------------------------------------------------

TEST(SettingsRecords, CurrentSummonerInfoWritesItsKeysInOrder) {
    // This text keeps the record's own field order, unlike the sorted keys in settings.json.
    EXPECT_EQ(json::to_text(CurrentSummonerInfo{"p", "Nova", "EUW", 30, 7}),
              R"({"puuid":"p","gameName":"Nova","tagLine":"EUW","summonerLevel":30,"profileIconId":7})");
    EXPECT_EQ(json::to_text(std::optional<CurrentSummonerInfo>{}), "null");
}

struct SummonerArgCase {
    const char* name;
    const char* text;
    const char* error; // nullptr: reads as {"p","Nova","EUW",30,7}
};

class CurrentSummonerInfoReads : public ::testing::TestWithParam<SummonerArgCase> {};

TEST_P(CurrentSummonerInfoReads, Strictly) {
    // The strict reading: the same record that the cached summoner read repairs with defaults is
    // refused here, with a message that names the problem.
    auto r = json::from_value<CurrentSummonerInfo>(boost::json::parse(GetParam().text));
    if (!GetParam().error) {
        ASSERT_TRUE(r.has_value()) << r.error().to_string();
        EXPECT_EQ(*r, (CurrentSummonerInfo{"p", "Nova", "EUW", 30, 7}));
    } else {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().to_string(), GetParam().error);
    }
}

// Keys may come in any order and an unknown one is ignored. A list is read by position and needs
// all five elements. What the cache read turns into 0 or an empty text is an error here: 30.0 is
// not an integer, 9223372036854775808 is out of range, and a null name is not a text.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentSummonerInfoReads, ::testing::Values(
    SummonerArgCase{"Object", R"({"profileIconId":7,"summonerLevel":30,"tagLine":"EUW","gameName":"Nova","puuid":"p","x":[1]})", nullptr},
    SummonerArgCase{"ArrayOfFive", R"(["p","Nova","EUW",30,7])", nullptr},
    SummonerArgCase{"MissingIcon", R"({"puuid":"p","gameName":"Nova","tagLine":"EUW","summonerLevel":30})",
                    "missing field `profileIconId`"},
    SummonerArgCase{"ArrayOfFour", R"(["p","Nova","EUW",30])",
                    "invalid length 4, expected struct CurrentSummonerInfo with 5 elements"},
    SummonerArgCase{"FloatLevel", R"({"puuid":"p","gameName":"Nova","tagLine":"EUW","summonerLevel":30.0,"profileIconId":7})",
                    "invalid type: floating point `30.0`, expected i64"},
    SummonerArgCase{"LevelAboveI64", R"(["p","Nova","EUW",9223372036854775808,7])",
                    "invalid value: integer `9223372036854775808`, expected i64"},
    SummonerArgCase{"NullName", R"(["p",null,"EUW",30,7])", "invalid type: null, expected a string"},
    SummonerArgCase{"NotARecord", R"("p")", "invalid type: string \"p\", expected struct CurrentSummonerInfo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRecords, ReplayPerspectiveWritesItsKeysInOrder) {
    // The game id is a number inside the record here, while settings.json keeps it as the text key
    // of the entry.
    EXPECT_EQ(json::to_text(ReplayPerspective{-5, "Neg", "N"}), R"({"gameId":-5,"gameName":"Neg","tagLine":"N"})");
}

} // namespace
