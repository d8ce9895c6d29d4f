// The clip library on disk: the root rule, the listing, single clips, the
// size walk, the purge, the id rule, the bookmarks file and the kept live
// timeline.

#include "domain/clip_id.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/clip_store/files.hpp"
#include "json/json.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace cs = quorvane::infrastructure::clip_store;
namespace j = quorvane::json;
using namespace quorvane::domain;

namespace {

// The 64-bit type carries over into products: 3 * GiB is 3221225472, already too large for a
// signed 32-bit int, and 5 * GiB needs more than 32 bits.
constexpr std::uint64_t GiB = std::uint64_t(1) << 30;

// The fixture and the adapter share one object of this type, so a test can assign `result` after
// the adapter was built and have the next operation see the new settings or the new error.
class FakeSettings final : public StudioSettingsPort {
public:
    Result<StudioSettings> result = StudioSettings{};
    Result<StudioSettings> load_settings() override { return result; }
    // Reports success and leaves `result` alone, so a later load still gives what the test
    // assigned.
    Result<Unit> save_settings(const StudioSettings&) override { return Unit{}; }
};

// Keeps USERPROFILE and HOME as they were before the test.
class EnvGuard {
public:
    // The values are copied into strings because the pointer from getenv may be overwritten or
    // left dangling by the setenv calls a test makes afterwards.
    EnvGuard() {
        for (const char* n : {"USERPROFILE", "HOME"}) {
            const char* v = std::getenv(n);
            saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. A variable
    // that was absent is unset again, not set to an empty text, since those two states differ for
    // getenv.
    ~EnvGuard() {
        for (auto& [n, v] : saved_) {
            if (v) ::setenv(n, v->c_str(), 1);
            else ::unsetenv(n);
        }
    }

private:
    // The names are pointers to string literals, which live as long as the program, so keeping
    // them past the constructor's loop is valid.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A file that cannot be opened gives an empty string, so comparing with a non-empty text also
// proves that the file is there.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so a test can name a file in a clip folder, or under a library
// root, that does not exist yet.
void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that reports `size` bytes without using the disk for them.
void sparse_file(const fs::path& p, std::uint64_t size) {
    fs::create_directories(p.parent_path());
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A fatal assertion returns from this helper alone. The calling test records the failure but
    // runs on.
    ASSERT_GE(fd, 0) << p;
    // Growing the just emptied file leaves a hole: the size walk sees the full length, while the
    // file system stores next to nothing.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << p;
    ::close(fd);
}

// A folder that is missing or unreadable gives an empty list instead of an exception. The names
// are sorted because directory iteration has no fixed order, and only this level is listed, so a
// change deeper down needs its own check.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The times are in milliseconds: the end lies 1000 after the start, which agrees with the duration
// of 1 second. `size_bytes` is only what the description claims; whether a file of that size
// exists is up to put_clip.
ClipMetadata clip(std::string id, std::int64_t started_at, std::uint64_t size_bytes = 0, bool favorite = false) {
    ClipMetadata c;
    c.match_id = std::move(id);
    c.game_id = 7301;
    c.started_at = started_at;
    c.ended_at = started_at + 1000;
    c.duration_s = 1;
    c.size_bytes = size_bytes;
    c.encoder = Encoder::X264;
    c.favorite = favorite;
    return c;
}

// Puts a clip.json (and optionally a sparse full.mp4 of the recorded size) in
// `folder`, whatever the clip's matchId.
void put_clip(const fs::path& folder, const ClipMetadata& c, bool with_video = false) {
    write_file(folder / "clip.json", j::to_pretty_text(c));
    // With the video, the disk holds `size_bytes` plus the small clip.json. Without it, the
    // recorded size has nothing behind it, which the purge tests use to make record and disk
    // disagree.
    if (with_video) sparse_file(folder / "full.mp4", c.size_bytes);
}

// Keeps order and duplicates, and gives the matchId in the description, which may differ from the
// name of the folder it was read from.
std::vector<std::string> ids(const std::vector<ClipMetadata>& clips) {
    std::vector<std::string> out;
    for (const auto& c : clips) out.push_back(c.match_id);
    return out;
}

// Each test gets its own scratch folder, settings and adapter. The library is a subfolder of the
// scratch folder, so that tests can place files beside the root and check that operations on the
// library leave them alone.
class ClipStoreTest : public ::testing::Test {
protected:
    // Only the path of the root is chosen here. The folder is not created, and tests that need it
    // make it through put_clip, write_file or the store.
    void SetUp() override {
        root = base / "library";
        settings = std::make_shared<FakeSettings>();
        use_root(root);
        store = std::make_unique<cs::ClipStoreAdapter>(settings);
    }
    // Replaces the whole result, so settings that a test made fail or emptied become usable again.
    void use_root(const fs::path& p) {
        StudioSettings s;
        s.output_dir = p.string();
        settings->result = s;
    }

    // Must stay the first member: `base` is a reference into it, and members are initialized in
    // order of declaration. It is also destroyed last, so the folder outlives the store working in
    // it.
    quorvane::testing::TempDir scratch{"clip_store_test."};
    const fs::path& base = scratch.path();
    fs::path root;
    std::shared_ptr<FakeSettings> settings;
    std::unique_ptr<cs::ClipStoreAdapter> store;
};

} // namespace

// --- the id rule ------------------------------------------------------------------

TEST(ClipId, OneFolderNameOnly) {
    // Only the exact names "." and ".." are special, so "...", ".x" and "x.." pass, as do spaces
    // and letters outside ASCII.
    for (std::string_view id : {"EUW1_7301", "EUW1_7301-2", "AUTO-1718000000", "IMPORT-1", "MANUAL-1718000000000", "...", ".x",
                                "a b", "\u00e9t\u00e9", "x.."})
        EXPECT_TRUE(is_valid_clip_id(id)) << id;
    // Both kinds of slash and the colon are refused on every platform, wherever they stand, so an
    // id cannot name a parent folder, an absolute path or a drive.
    for (std::string_view id : {"", ".", "..", "a/b", "/", "/abs", "a\\b", "\\", "C:", "a:b", "../x", "x/"})
        EXPECT_FALSE(is_valid_clip_id(id)) << id;
    // The length is given because a view built from the pointer alone would end at the zero byte
    // and test the valid id "a" instead.
    EXPECT_FALSE(is_valid_clip_id(std::string_view("a\0b", 3)));
}

// The first clip of a game and the parts recorded after it, one form both ways.
TEST(ClipId, PartsOfAMatch) {
    using quorvane::domain::MatchClipId;
    using Parsed = std::optional<std::pair<std::int64_t, std::uint32_t>>;
    // Turns the parsed value into a pair, which EXPECT_EQ can compare, with nullopt for a refused
    // id.
    auto parse = [](std::string_view id) -> Parsed {
        auto p = quorvane::domain::parse_match_clip_id(id);
        return p ? Parsed({p->game_id, p->part}) : std::nullopt;
    };
    // Part 1 is written without a suffix, so "-1" is refused, as are part 0, a leading zero, a
    // sign and a second suffix. The game id must fit in 64 signed bits: 9223372036854775807 is the
    // largest and passes, while the value of twenty nines does not.
    const std::vector<std::pair<std::string_view, Parsed>> cases = {
        {"EUW1_7301", Parsed({7301, 1})},
        {"EUW1_7301-2", Parsed({7301, 2})},
        {"EUW1_7301-12", Parsed({7301, 12})},
        {"EUW1_9223372036854775807-3", Parsed({9223372036854775807, 3})},
        {"EUW1_7301-1", std::nullopt},
        {"EUW1_7301-0", std::nullopt},
        {"EUW1_7301-02", std::nullopt},
        {"EUW1_7301-", std::nullopt},
        {"EUW1_7301-2-3", std::nullopt},
        {"EUW1_7301-x", std::nullopt},
        {"EUW1_-2", std::nullopt},
        {"EUW1_", std::nullopt},
        {"EUW1_+5", std::nullopt},
        {"EUW1_-5", std::nullopt},
        {"EUW1_99999999999999999999", std::nullopt},
        {"euw1_7301", std::nullopt},
        {"AUTO-1718000000", std::nullopt},
        {"MANUAL-1", std::nullopt},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(parse(id), expected) << id;
    // Round trip: the text made from an id must be a valid folder name and parse back to the same
    // game and part, for a first part, a second one and a two-digit one.
    for (MatchClipId id : {MatchClipId{42, 1}, MatchClipId{42, 2}, MatchClipId{7301, 15}}) {
        const std::string text = quorvane::domain::match_clip_id(id);
        EXPECT_TRUE(is_valid_clip_id(text)) << text;
        EXPECT_EQ(parse(text), Parsed({id.game_id, id.part})) << text;
    }
    EXPECT_EQ(quorvane::domain::match_clip_id({42, 1}), "EUW1_42");
    EXPECT_EQ(quorvane::domain::match_clip_id({42, 3}), "EUW1_42-3");
}

TEST_F(ClipStoreTest, RefusedIdsTouchNothing) {
    // One clip inside the root and one file beside it, so a refused id that acted on either level
    // would show up in the snapshots below.
    put_clip(root / "keep", clip("keep", 1));
    write_file(base / "sentinel", "x");
    const auto root_before = entries(root);
    const auto base_before = entries(base);
    // "../library" leads back to the root itself, so deleting it would take the whole library. The
    // last id holds a zero byte: cut off there, it would name the existing clip "keep", which is
    // why its length of 6 is passed.
    const std::string refused[] = {"", ".", "..", "../library", "a/b", "/abs", "a\\b", "a:b", "..\\x",
                                   std::string("keep\0x", 6)};
    for (const std::string& id : refused) {
        std::vector<std::pair<const char*, std::optional<DomainError>>> results;
        // Generic because the five operations return different result types; it keeps just the
        // error, or nullopt when the id was accepted.
        auto err = [](const auto& r) { return r ? std::nullopt : std::optional<DomainError>(r.error()); };
        results.push_back({"get_clip", err(store->get_clip(id))});
        results.push_back({"save_clip", err(store->save_clip(clip(id, 1)))});
        results.push_back({"delete_clip", err(store->delete_clip(id))});
        results.push_back({"set_favorite", err(store->set_favorite(id, true))});
        results.push_back({"read_bookmarks", err(store->read_bookmarks(id))});
        for (const auto& [op, e] : results) {
            ASSERT_TRUE(e.has_value()) << op << " accepted " << id;
            EXPECT_TRUE(e->is<Infrastructure>()) << op;
            // rfind with position 0 matches only at the start, so this is a prefix check; the rest
            // of the text, which depends on the id, is left open.
            EXPECT_EQ(e->display().rfind("infrastructure failure: invalid clip id: ", 0), 0u) << op << ": " << e->display();
        }
    }
    EXPECT_EQ(entries(root), root_before);
    EXPECT_EQ(entries(base), base_before);
    // Checked apart from the root, whose listing does not go into subfolders: no bookmarks or
    // temporary file may have appeared beside the clip's description.
    EXPECT_EQ(entries(root / "keep"), std::vector<std::string>{"clip.json"});
}

// --- the root -------------------------------------------------------------------------

TEST_F(ClipStoreTest, MissingRootIsHarmlessAndCreatesNothing) {
    // Guards the premise of the test, since the fixture could otherwise create the root without
    // anyone noticing.
    ASSERT_FALSE(fs::exists(root));
    auto list = store->list_clips();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(store->storage_size().value(), 0u);
    EXPECT_TRUE(store->purge_storage(0).value().empty());
    // Absence is a normal answer for reading and deleting, but an error for set_favorite, which
    // has nothing to change.
    EXPECT_FALSE(store->get_clip("EUW1_1").value().has_value());
    EXPECT_TRUE(store->delete_clip("EUW1_1"));
    EXPECT_TRUE(store->read_bookmarks("EUW1_1").value().empty());
    auto fav = store->set_favorite("EUW1_1", true);
    ASSERT_FALSE(fav);
    EXPECT_TRUE(fav.error().is<NotFound>());
    EXPECT_FALSE(fs::exists(root));
    // The parent folder must be empty too, so that no file or folder was left beside the missing
    // root.
    EXPECT_TRUE(entries(base).empty());
}

TEST_F(ClipStoreTest, RootFromOutputDirThenUserProfileThenHome) {
    // Has to come before the first setenv, or it would save the test's own values and leave them
    // set for later tests.
    EnvGuard guard;
    EXPECT_EQ(store->clip_dir("EUW1_7301"), root / "EUW1_7301");
    EXPECT_EQ(store->video_path("EUW1_7301"), root / "EUW1_7301" / "full.mp4");

    settings->result = StudioSettings{}; // outputDir empty
    ::setenv("USERPROFILE", (base / "profile").c_str(), 1);
    ::setenv("HOME", (base / "home").c_str(), 1);
    // Both variables are set at this point, so this shows which one wins, not merely that either
    // works.
    EXPECT_EQ(cs::default_clip_root(), base / "profile" / ".quorvane" / "clips");
    EXPECT_EQ(store->clip_dir("EUW1_7301"), base / "profile" / ".quorvane" / "clips" / "EUW1_7301");
    // None of the folders on this path exists yet, so the save has to create the whole chain.
    ASSERT_TRUE(store->save_clip(clip("EUW1_7301", 1)));
    EXPECT_TRUE(fs::exists(base / "profile" / ".quorvane" / "clips" / "EUW1_7301" / "clip.json"));

    ::unsetenv("USERPROFILE");
    EXPECT_EQ(cs::default_clip_root(), base / "home" / ".quorvane" / "clips");
    // The path is computed from the root and the id alone; no clip "X" exists.
    EXPECT_EQ(store->video_path("X"), base / "home" / ".quorvane" / "clips" / "X" / "full.mp4");
    // The clip saved above lies under the profile folder. It is no longer listed because the root
    // is worked out again for each call, not remembered.
    EXPECT_TRUE(store->list_clips().value().empty());
}

TEST_F(ClipStoreTest, NoHomeDirectoryFailsEveryOperationButThePaths) {
    EnvGuard guard;
    ::unsetenv("USERPROFILE");
    ::unsetenv("HOME");
    // An empty output folder is what sends the store to the environment; with the fixture's root
    // still set, the missing variables would not matter.
    settings->result = StudioSettings{};
    EXPECT_FALSE(cs::default_clip_root().has_value());
    const std::string expected = "infrastructure failure: no home directory";
    EXPECT_EQ(store->list_clips().error().display(), expected);
    EXPECT_EQ(store->get_clip("X").error().display(), expected);
    EXPECT_EQ(store->save_clip(clip("X", 1)).error().display(), expected);
    EXPECT_EQ(store->delete_clip("X").error().display(), expected);
    EXPECT_EQ(store->set_favorite("X", true).error().display(), expected);
    EXPECT_EQ(store->storage_size().error().display(), expected);
    EXPECT_EQ(store->purge_storage(0).error().display(), expected);
    EXPECT_EQ(store->read_bookmarks("X").error().display(), expected);
    // These two return a plain path and have no way to report an error, so they fall back to the
    // current folder.
    EXPECT_EQ(store->clip_dir("X"), fs::path(".") / "X");
    EXPECT_EQ(store->video_path("X"), fs::path(".") / "X" / "full.mp4");
}

TEST_F(ClipStoreTest, UnreadableSettingsPassThroughUnchanged) {
    // The whole error is compared below, not just its text, so wrapping it or changing its kind on
    // the way through the store would fail the test.
    settings->result = std::unexpected(DomainError::infrastructure("settings: broken"));
    EXPECT_EQ(store->list_clips().error(), DomainError::infrastructure("settings: broken"));
    EXPECT_EQ(store->storage_size().error(), DomainError::infrastructure("settings: broken"));
    EXPECT_EQ(store->get_clip("X").error(), DomainError::infrastructure("settings: broken"));
    EXPECT_EQ(store->purge_storage(1).error(), DomainError::infrastructure("settings: broken"));
    EXPECT_EQ(store->video_path("X"), fs::path(".") / "X" / "full.mp4");
}

// --- the listing ----------------------------------------------------------------------

TEST_F(ClipStoreTest, ListingSkipsWhatIsNotAClipAndWarnsOnceForBadJson) {
    // The clip with the lower name is also the older one, so the expected order, newest first,
    // cannot come from sorting by name.
    put_clip(root / "EUW1_1", clip("EUW1_1", 100));
    put_clip(root / "EUW1_2", clip("EUW1_2", 200));
    write_file(root / "notes.txt", "not a clip");
    fs::create_directories(root / "no_clip_json");
    // A real clip outside the root, reachable only through the link. It would be the newest of the
    // three, so following the link would put it first in the list.
    put_clip(base / "elsewhere" / "EUW1_9", clip("EUW1_9", 900));
    fs::create_directory_symlink(base / "elsewhere" / "EUW1_9", root / "EUW1_9");
    write_file(root / "broken" / "clip.json", "{");

    // Starts after the setup, so it holds only what the listing itself logs.
    quorvane::log::Capture capture;
    auto list = store->list_clips();
    ASSERT_TRUE(list) << list.error().display();
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"EUW1_2", "EUW1_1"}));

    const auto lines = capture.lines();
    // Exactly one line: the loose file, the folder without a clip.json and the link are passed
    // over silently, and only the broken JSON is worth a warning.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    // Ends before the parser's own message, whose wording is not fixed here.
    const std::string prefix = "WARN quorvane_lib::infrastructure::clip_store::adapter: skip \"" +
                               (root / "broken" / "clip.json").string() + "\": bad JSON: ";
    EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("target=\"studio.clip_store\""), std::string::npos) << lines[0];
}

TEST_F(ClipStoreTest, ListingWarnsForAClipJsonThatCannotBeRead) {
    put_clip(root / "EUW1_1", clip("EUW1_1", 100));
    fs::create_directories(root / "odd" / "clip.json"); // a folder where the file should be
    quorvane::log::Capture capture;
    EXPECT_EQ(ids(store->list_clips().value()), std::vector<std::string>{"EUW1_1"});
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("skip \"" + (root / "odd" / "clip.json").string() + "\": "), std::string::npos) << lines[0];
    // A file that cannot be read must not be reported as one with bad contents.
    EXPECT_EQ(lines[0].find("bad JSON"), std::string::npos) << lines[0];
}

TEST_F(ClipStoreTest, ListingOfARootThatIsNotAFolderFails) {
    write_file(root, "a file");
    auto list = store->list_clips();
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().display().rfind("infrastructure failure: read root: ", 0), 0u) << list.error().display();
    // The two operations differ on purpose in this state: the listing reports an error, while the
    // size of a root that is a plain file counts as 0.
    EXPECT_EQ(store->storage_size().value(), 0u);
}

TEST_F(ClipStoreTest, EqualStartTimesKeepTheListingOrder) {
    put_clip(root / "c1", clip("c1", 300, 10));
    put_clip(root / "c2", clip("c2", 100, 10));
    put_clip(root / "c3", clip("c3", 300, 10));
    put_clip(root / "c4", clip("c4", 100, 10));
    // The order in which the system lists the folders.
    std::vector<std::string> listing;
    // The order depends on the file system, so the expectation is built from a real listing rather
    // than written down. Nothing may change in the root between this loop and the calls below.
    for (const auto& e : fs::directory_iterator(root)) listing.push_back(e.path().filename().string());
    std::vector<std::string> newest, oldest;
    // Splits the names by start time, 300 and 100, keeping the listed order in each group. A
    // listing of c4, c1, c3, c2 gives c1, c3 and c4, c2, hence the expected order c1, c3, c4, c2.
    for (const auto& n : listing) (n == "c1" || n == "c3" ? newest : oldest).push_back(n);

    std::vector<std::string> expected = newest;
    expected.insert(expected.end(), oldest.begin(), oldest.end());
    EXPECT_EQ(ids(store->list_clips().value()), expected);

    // The purge starts with the oldest, the first listed of the two.
    const std::uint64_t total = store->storage_size().value();
    // The cap is one byte below the total, so the 10 bytes recorded for one clip are enough and
    // the purge must stop after it.
    EXPECT_EQ(store->purge_storage(total - 1).value(), std::vector<std::string>{oldest.front()});
}

// --- single clips ---------------------------------------------------------------------

TEST_F(ClipStoreTest, SaveWritesThePrettyFileAtomicallyAndGetReadsIt) {
    ClipMetadata c = clip("EUW1_7301", 1718000000000, 123);
    // The label has a letter outside ASCII, which must come through writing and reading unchanged.
    c.events.push_back(ClipEvent{ClipEventKind::Baron, "baron", "Baron vol\u00e9", 12.0, "", true});
    ASSERT_TRUE(store->save_clip(c));
    EXPECT_EQ(read_file(root / "EUW1_7301" / "clip.json"), j::to_pretty_text(c));
    EXPECT_EQ(store->get_clip("EUW1_7301").value(), c);

    // A shorter description replaces the whole file, and no temporary file stays.
    c.events.clear();
    ASSERT_TRUE(store->save_clip(c));
    EXPECT_EQ(read_file(root / "EUW1_7301" / "clip.json"), j::to_pretty_text(c));
    EXPECT_EQ(entries(root / "EUW1_7301"), std::vector<std::string>{"clip.json"});
}

// A capture's own folder, whatever the root says now: the clip is written,
// updated and its bookmarks read there; a folder that is not the clip's id,
// or a link in its place, is refused.
TEST_F(ClipStoreTest, AClipInItsOwnFolderIsAddressedThereWhateverTheRoot) {
    // Lies outside the configured root, so files found here cannot have come from the usual lookup
    // by id.
    const fs::path kept = base / "kept";
    const fs::path folder = kept / "EUW1_5";
    write_file(folder / "bookmarks.json", R"({"bookmarks":[{"offsetS":3}]})");
    ClipMetadata c = clip("EUW1_5", 10);
    ASSERT_TRUE(store->save_clip_in(folder, c));
    EXPECT_EQ(read_file(folder / "clip.json"), j::to_pretty_text(c));
    EXPECT_FALSE(fs::exists(root / "EUW1_5"));
    EXPECT_EQ(store->read_bookmarks_in(folder, "EUW1_5").value(), std::vector<double>{3.0});
    // The result has two layers: an error, or a flag telling whether there was a clip to update.
    // Both must be good here.
    auto updated = store->update_clip_in(folder, "EUW1_5", [](ClipMetadata& m) { m.favorite = true; });
    ASSERT_TRUE(updated && *updated);
    c.favorite = true;
    EXPECT_EQ(read_file(folder / "clip.json"), j::to_pretty_text(c));

    // The description still says EUW1_5, so the mismatch is with the folder's last name, and that
    // name is the one the error quotes.
    auto elsewhere = store->save_clip_in(kept / "other", c);
    ASSERT_FALSE(elsewhere);
    EXPECT_EQ(elsewhere.error().display(), "infrastructure failure: invalid clip id: \"other\"");
    EXPECT_FALSE(fs::exists(kept / "other"));

    put_clip(base / "outside", clip("EUW1_6", 1));
    const std::string before = read_file(base / "outside" / "clip.json");
    fs::create_directory_symlink(base / "outside", kept / "EUW1_6");
    EXPECT_FALSE(store->save_clip_in(kept / "EUW1_6", clip("EUW1_6", 2)));
    auto linked = store->update_clip_in(kept / "EUW1_6", "EUW1_6", [](ClipMetadata& m) { m.favorite = true; });
    // A link in the folder's place counts as no clip: the update succeeds with false, whereas the
    // save above, which had to write, fails.
    ASSERT_TRUE(linked);
    EXPECT_FALSE(*linked);
    EXPECT_EQ(read_file(base / "outside" / "clip.json"), before);
}

TEST_F(ClipStoreTest, GetReportsUnreadableAndInvalidFiles) {
    // The three cases below stay distinct: contents that do not parse, a file that cannot be read,
    // and a folder without a clip.json, which is simply no clip and no error.
    write_file(root / "bad" / "clip.json", "{");
    auto bad = store->get_clip("bad");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display().rfind("infrastructure failure: parse clip.json: ", 0), 0u) << bad.error().display();

    fs::create_directories(root / "odd" / "clip.json");
    auto odd = store->get_clip("odd");
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().display().rfind("infrastructure failure: read clip.json: ", 0), 0u) << odd.error().display();

    fs::create_directories(root / "empty");
    EXPECT_FALSE(store->get_clip("empty").value().has_value());
}

TEST_F(ClipStoreTest, SetFavoriteRewritesTheFileItRead) {
    // An undeclared key disappears when the clip is written again.
    std::string text = j::to_text(clip("EUW1_1", 5));
    // Position 1 is just behind the opening brace, and the trailing comma joins the extra key to
    // the first existing one, so the text remains valid JSON.
    text.insert(1, "\"legacy\":true,");
    write_file(root / "EUW1_1" / "clip.json", text);
    ASSERT_TRUE(store->set_favorite("EUW1_1", true));
    ClipMetadata expected = clip("EUW1_1", 5, 0, true);
    EXPECT_EQ(read_file(root / "EUW1_1" / "clip.json"), j::to_pretty_text(expected));
    ASSERT_TRUE(store->set_favorite("EUW1_1", true)); // unchanged value, still written
    ASSERT_TRUE(store->set_favorite("EUW1_1", false));
    EXPECT_FALSE(store->get_clip("EUW1_1").value()->favorite);

    // A copied folder whose clip.json names another clip: the copy changes,
    // the clip it names is neither created nor touched.
    put_clip(root / "backup", clip("EUW1_2", 7));
    // The clip is addressed by its folder; writing by the matchId inside would create EUW1_2,
    // which the check below rules out.
    ASSERT_TRUE(store->set_favorite("backup", true));
    EXPECT_TRUE(store->get_clip("backup").value()->favorite);
    EXPECT_FALSE(fs::exists(root / "EUW1_2"));

    auto missing = store->set_favorite("EUW1_404", true);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is<NotFound>());
    EXPECT_FALSE(fs::exists(root / "EUW1_404"));
}

TEST_F(ClipStoreTest, DeleteRemovesTheFolderButNeverFollowsALink) {
    put_clip(root / "EUW1_1", clip("EUW1_1", 1, 10), true);
    // A nested folder shows that the removal is recursive and not limited to the files the store
    // writes itself.
    write_file(root / "EUW1_1" / "sub" / "x.bin", "x");
    ASSERT_TRUE(store->delete_clip("EUW1_1"));
    EXPECT_FALSE(fs::exists(root / "EUW1_1"));
    EXPECT_TRUE(store->delete_clip("EUW1_1")); // already gone

    put_clip(base / "outside", clip("EUW1_2", 1));
    fs::create_directory_symlink(base / "outside", root / "EUW1_2");
    ASSERT_TRUE(store->delete_clip("EUW1_2"));
    // symlink_status looks at the link itself. Plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "EUW1_2")));
    EXPECT_TRUE(fs::exists(base / "outside" / "clip.json"));
}

TEST_F(ClipStoreTest, ALinkedClipFolderIsAbsentForEveryOperation) {
    // The link points at a real clip outside the root; nothing may be read
    // or written through it.
    put_clip(base / "outside", clip("EUW1_9", 1));
    write_file(base / "outside" / "bookmarks.json", R"({"bookmarks":[{"offsetS":5}]})");
    const std::string before = read_file(base / "outside" / "clip.json");
    fs::create_directories(root);
    fs::create_directory_symlink(base / "outside", root / "linked");

    EXPECT_EQ(store->get_clip("linked").value(), std::nullopt);
    auto fav = store->set_favorite("linked", true);
    ASSERT_FALSE(fav);
    EXPECT_TRUE(fav.error().is<NotFound>());
    EXPECT_EQ(store->read_bookmarks("linked").value(), std::vector<double>{});
    // Carries the folder's own name as its id, so the id rule is met and the link alone can be the
    // reason for the refusal.
    ClipMetadata c = clip("linked", 2);
    auto saved = store->save_clip(c);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "infrastructure failure: create clip dir: Not a directory");
    EXPECT_EQ(read_file(base / "outside" / "clip.json"), before);
    // Also shows that the refused save left no temporary file behind in the link's target.
    EXPECT_EQ(entries(base / "outside"), (std::vector<std::string>{"bookmarks.json", "clip.json"}));
}

TEST_F(ClipStoreTest, AFileInAClipFolderPlaceIsNotFoundAndNotDeleted) {
    write_file(root / "EUW1_1", "not a folder");
    EXPECT_EQ(store->get_clip("EUW1_1").value(), std::nullopt);
    auto fav = store->set_favorite("EUW1_1", true);
    ASSERT_FALSE(fav);
    EXPECT_TRUE(fav.error().is<NotFound>());
    EXPECT_EQ(store->read_bookmarks("EUW1_1").value(), std::vector<double>{});
    // Deleting counts as done because there is no clip folder of that name, yet the file in its
    // place must survive.
    EXPECT_TRUE(store->delete_clip("EUW1_1"));
    EXPECT_EQ(read_file(root / "EUW1_1"), "not a folder");
}

// --- size and purge -------------------------------------------------------------------

TEST_F(ClipStoreTest, StorageSizeCountsLinksByThemselves) {
    write_file(root / "loose.bin", std::string(100, 'a'));
    write_file(root / "EUW1_1" / "full.mp4", std::string(1000, 'b'));
    write_file(root / "EUW1_1" / "deeper" / "part.bin", std::string(10, 'c'));
    // If a link to this file or its folder were followed, 3 GiB would swamp the expected total of
    // little more than a thousand bytes.
    sparse_file(base / "outside" / "big.bin", 3 * GiB);
    const fs::path to_dir = base / "outside";
    const fs::path to_file = base / "outside" / "big.bin";
    const fs::path dangling = base / "nowhere";
    fs::create_directory_symlink(to_dir, root / "dir_link");
    fs::create_symlink(to_file, root / "EUW1_1" / "file_link");
    fs::create_symlink(dangling, root / "dangling");
    // The size of a symbolic link is the length of the path it stores, so the three links count
    // with the lengths of their targets' paths, even the one that leads nowhere.
    const std::uint64_t links = to_dir.string().size() + to_file.string().size() + dangling.string().size();
    EXPECT_EQ(store->storage_size().value(), 100u + 1000u + 10u + links);

    // The root itself may be a link; it is followed.
    fs::create_directory_symlink(root, base / "root_link");
    use_root(base / "root_link");
    EXPECT_EQ(store->storage_size().value(), 100u + 1000u + 10u + links);
    // A folder that does not exist measures 0 and is no error.
    EXPECT_EQ(cs::dir_size(base / "missing"), 0u);
}

TEST_F(ClipStoreTest, PurgeKeepsFavouritesAndSubtractsRecordedSizes) {
    // 12 GiB in all, 10 GiB allowed: the oldest is a favourite of 5 GiB and
    // stays, the next (3 GiB) goes, which leaves 9 GiB.
    put_clip(root / "A", clip("A", 100, 5 * GiB, true), true);
    put_clip(root / "B", clip("B", 200, 3 * GiB), true);
    put_clip(root / "C", clip("C", 300, 4 * GiB), true);
    const std::uint64_t before = store->storage_size().value();
    ASSERT_GE(before, 12 * GiB);
    // The slack of 64 KiB is for the three clip.json files, which the size walk counts on top of
    // the videos.
    ASSERT_LT(before, 12 * GiB + 65536);

    EXPECT_EQ(store->purge_storage(10 * GiB).value(), std::vector<std::string>{"B"});
    EXPECT_EQ(entries(root), (std::vector<std::string>{"A", "C"}));
    EXPECT_LT(store->storage_size().value(), 9 * GiB + 65536);

    // With a cap of 0, C goes although it is the newest, while the older A stays: being a
    // favourite outweighs age.
    EXPECT_EQ(store->purge_storage(0).value(), std::vector<std::string>{"C"});
    // Only the favourite is left above the cap: nothing more goes.
    EXPECT_TRUE(store->purge_storage(0).value().empty());
    EXPECT_EQ(entries(root), std::vector<std::string>{"A"});
}

TEST_F(ClipStoreTest, PurgeStopsAtTheCapAndWhenARecordedSizeExceedsTheTotal) {
    put_clip(root / "old", clip("old", 100, 100 * GiB)); // records more than is on disk
    put_clip(root / "new", clip("new", 200, 1 * GiB), true);
    // About 1 GiB: the video of "new" plus two small descriptions. The 100 GiB of "old" exist only
    // in its clip.json.
    const std::uint64_t total = store->storage_size().value();
    EXPECT_TRUE(store->purge_storage(total).value().empty()); // total equal to the cap
    EXPECT_EQ(entries(root), (std::vector<std::string>{"new", "old"}));

    // Taking the recorded 100 GiB from a total of about 1 GiB must stop at 0. An unsigned wrap
    // would leave a huge total, and the purge would go on to delete "new" as well.
    EXPECT_EQ(store->purge_storage(0).value(), std::vector<std::string>{"old"}); // the total becomes 0
    EXPECT_EQ(entries(root), std::vector<std::string>{"new"});
}

TEST_F(ClipStoreTest, PurgeDeletesTheListedFolderNotTheOneItsMatchIdNames) {
    // A backup copy of a favourite clip, made before it was marked: same
    // matchId, not a favourite. The copy goes; the favourite stays.
    put_clip(root / "EUW1_1", clip("EUW1_1", 100, 1 * GiB, true), true);
    put_clip(root / "EUW1_1-backup", clip("EUW1_1", 100, 1 * GiB, false), true);
    // The returned text is the matchId of what was deleted, which is the same for both folders;
    // only the entries below tell which one went.
    EXPECT_EQ(store->purge_storage(0).value(), std::vector<std::string>{"EUW1_1"});
    EXPECT_EQ(entries(root), std::vector<std::string>{"EUW1_1"});
    EXPECT_TRUE(store->get_clip("EUW1_1").value()->favorite);
    EXPECT_TRUE(fs::exists(root / "EUW1_1" / "full.mp4"));
}

TEST_F(ClipStoreTest, PurgeCountsEachListedFolderOnce) {
    // Two folders holding the same matchId are two clips on disk: both are
    // removed and each frees its own size, so the newer clip is kept.
    put_clip(root / "X", clip("X", 100, 1 * GiB), true);
    put_clip(root / "X-copy", clip("X", 100, 1 * GiB), true);
    put_clip(root / "Y", clip("Y", 300, 1 * GiB), true);
    // The total starts a little above 3 GiB. The first X leaves about 2 GiB, still over the cap,
    // and the second about 1 GiB, which the 64 KiB of slack for clip.json lets pass, so Y stays.
    EXPECT_EQ(store->purge_storage(1 * GiB + 65536).value(), (std::vector<std::string>{"X", "X"}));
    EXPECT_EQ(entries(root), std::vector<std::string>{"Y"});
    EXPECT_LT(store->storage_size().value(), 1 * GiB + 65536);
}

// --- bookmarks ------------------------------------------------------------------------

TEST_F(ClipStoreTest, AppendBookmarkCreatesAppendsAndNeverSorts) {
    const fs::path file = root / "EUW1_1" / "bookmarks.json";
    // Neither the file nor its folder exists yet; the first append creates both.
    ASSERT_TRUE(cs::append_bookmark(file, 95));
    // Pins the exact bytes: two spaces per level and no line break at the end.
    EXPECT_EQ(read_file(file), "{\n  \"bookmarks\": [\n    {\n      \"offsetS\": 95\n    }\n  ]\n}");
    ASSERT_TRUE(cs::append_bookmark(file, 12));
    ASSERT_TRUE(cs::append_bookmark(file, 12));
    ASSERT_TRUE(cs::append_bookmark(file, 3));
    EXPECT_EQ(read_file(file), j::to_pretty_text(BookmarksFile{{Bookmark{95}, Bookmark{12}, Bookmark{12}, Bookmark{3}}}));
    // The file holds whole seconds, but the store hands them out as doubles, with the repeated 12
    // kept and the later 3 still last.
    EXPECT_EQ(store->read_bookmarks("EUW1_1").value(), (std::vector<double>{95.0, 12.0, 12.0, 3.0}));
    EXPECT_EQ(entries(root / "EUW1_1"), std::vector<std::string>{"bookmarks.json"});
}

TEST_F(ClipStoreTest, AnInvalidBookmarksFileIsNeverOverwritten) {
    // In turn: cut off, a fractional offset, text after the object, an empty file and a null list.
    // An empty file is invalid, unlike a missing one, which reads as having no bookmarks.
    const std::string bad[] = {"{", R"({"bookmarks":[{"offsetS":12.5}]})", R"({"bookmarks":[{"offsetS":1}]} x)", "",
                               R"({"bookmarks":null})"};
    for (const std::string& content : bad) {
        const fs::path file = root / "EUW1_1" / "bookmarks.json";
        write_file(file, content);
        auto r = cs::append_bookmark(file, 7);
        ASSERT_FALSE(r) << content;
        EXPECT_FALSE(r.error().empty());
        // The file must keep its bytes after the refused append, so whatever could still be
        // recovered from it is not lost.
        EXPECT_EQ(read_file(file), content);
        auto read = store->read_bookmarks("EUW1_1");
        ASSERT_FALSE(read) << content;
        EXPECT_EQ(read.error().display().rfind("infrastructure failure: read bookmarks.json: ", 0), 0u)
            << read.error().display();
        EXPECT_EQ(entries(root / "EUW1_1"), std::vector<std::string>{"bookmarks.json"});
    }
}

TEST_F(ClipStoreTest, ReadBookmarksKeepsFileOrder) {
    write_file(root / "EUW1_1" / "bookmarks.json", R"({"bookmarks":[{"offsetS":95},{"offsetS":12}]})");
    EXPECT_EQ(store->read_bookmarks("EUW1_1").value(), (std::vector<double>{95.0, 12.0}));
    // A missing key means an empty list, while the explicit null in the test above is an error.
    // The line break after the object is accepted.
    write_file(root / "EUW1_2" / "bookmarks.json", "{}\n");
    EXPECT_TRUE(store->read_bookmarks("EUW1_2").value().empty());
    EXPECT_TRUE(cs::read_bookmarks_file(root / "nothing" / "bookmarks.json").value().bookmarks.empty());
}

// The live timeline kept beside a capture's video: written and read back
// whole, in the folder given whatever the root; a bad file is an error, not
// an empty timeline; its removal leaves the clip; a clip that still holds
// one is listed, measured with it and deleted with it.
TEST_F(ClipStoreTest, TheKeptLiveTimelineIsReadRemovedAndNeverInTheWay) {
    const fs::path folder = base / "kept" / "EUW1_5";
    EXPECT_EQ(store->read_live_timeline_in(folder, "EUW1_5").value(), std::nullopt) << "no folder yet";
    LiveTimeline timeline;
    // The two events fill different optional fields, and the time base is negative and fractional,
    // so the comparison after reading back covers more than default values.
    timeline.game_time_base = -1.25;
    timeline.local_player = "Nova#EUW";
    LiveEvent kill;
    kill.event_id = 3;
    kill.event_name = "ChampionKill";
    kill.event_time = 70.5;
    kill.killer_name = "Nova";
    kill.assisters = {"Ally"};
    LiveEvent dragon;
    dragon.event_id = 4;
    dragon.event_name = "DragonKill";
    dragon.event_time = 80;
    dragon.dragon_type = "Fire";
    dragon.stolen = true;
    timeline.events = {kill, dragon};
    fs::create_directories(folder);
    ASSERT_TRUE(cs::write_live_timeline_file(folder / "live-events.json", timeline));
    EXPECT_EQ(store->read_live_timeline_in(folder, "EUW1_5").value(), timeline);
    // Unlike clip.json, this file is written compactly: there is no space after the colon.
    EXPECT_NE(read_file(folder / "live-events.json").find("\"EventName\":\"DragonKill\""), std::string::npos);
    // The last part of the folder is not the clip's id, which is an error here and not the empty
    // answer given for a folder that does not exist.
    EXPECT_FALSE(store->read_live_timeline_in(folder.parent_path() / "other", "EUW1_5"));
    ASSERT_TRUE(store->remove_live_timeline_in(folder, "EUW1_5"));
    EXPECT_FALSE(fs::exists(folder / "live-events.json"));
    EXPECT_TRUE(store->remove_live_timeline_in(folder, "EUW1_5")) << "nothing left to remove";

    write_file(root / "EUW1_6" / "live-events.json", "{");
    // An empty folder stands for the clip's usual place under the root, where the broken file was
    // just written.
    auto bad = store->read_live_timeline_in({}, "EUW1_6");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display().rfind("infrastructure failure: parse live-events.json: ", 0), 0u)
        << bad.error().display();
    put_clip(root / "EUW1_6", clip("EUW1_6", 1, 10), true);
    EXPECT_EQ(ids(store->list_clips().value()), std::vector<std::string>{"EUW1_6"});
    // The root holds this one folder, so the size of the library and the size of the folder must
    // agree.
    EXPECT_EQ(store->storage_size().value(), cs::dir_size(root / "EUW1_6"));
    // The video has 10 bytes, so anything above that and the clip.json comes from the leftover
    // timeline, here a single byte.
    EXPECT_GT(cs::dir_size(root / "EUW1_6"), 10u + read_file(root / "EUW1_6" / "clip.json").size());
    ASSERT_TRUE(store->delete_clip("EUW1_6"));
    EXPECT_FALSE(fs::exists(root / "EUW1_6"));
}
