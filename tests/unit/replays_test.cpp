// The replay side of the League client: the adapter's four requests against
// the fake client, the .rofl folder on disk, and the replay commands with
// their log lines.

#include "infrastructure/lcu/replays.hpp"
#include "infrastructure/lcu/rofl_files.hpp"
#include "lib/dispatch.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"
#include "presentation/commands/replays.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include "peer_test_support.hpp"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
namespace cmd = quorvane::presentation::commands;
namespace fs = std::filesystem;
using quorvane::domain::LocalReplay;
using quorvane::domain::ReplayMetadata;
using quorvane::domain::ReplayState;
using quorvane::domain::Result;
using quorvane::domain::Task;
using quorvane::domain::Unit;
using quorvane::infrastructure::lcu::LcuDeadlines;
using quorvane::infrastructure::lcu::parse_rofl_game_id;
using quorvane::infrastructure::lcu::ReplayAdapter;
using quorvane::base::run_sync;
using quorvane::testing::error_text;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;
using quorvane::testing::ScopedLocalAppData;
using quorvane::testing::starts_with;
using quorvane::testing::TempDir;

namespace {

// Checks how client answers and files on disk become replay results, and how those results look to
// the interface. The fixture's adapter finds the peer through a lockfile that with_client()
// writes, so a test that needs the client calls it first; without it the operations end in the
// text below. Folder tests then give the peer a folder path to report, fill a temporary directory,
// and compare what is listed or deleted. Most command tests put a scripted port in the adapter's
// place; the last one goes through the dispatcher with the real adapter. Coroutines are finished
// by run_sync before the test goes on.
constexpr const char* kNoClient = "client LoL non détecté";

// Creates the file, then sets its times; the other order would let the write replace the chosen
// time. The temporary stream is closed at the end of its statement, so the content is on file
// before utimensat runs. The default content has four bytes, which is where the size 4 in the
// listings comes from. A negative time lies before 1970.
void touch(const fs::path& p, std::int64_t mtime_s, std::string_view content = "rofl") {
    std::ofstream(p, std::ios::binary) << content;
    const struct timespec times[2] = {{mtime_s, 0}, {mtime_s, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder's entries in the order readdir gives them.
std::vector<std::string> readdir_order(const fs::path& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    // When the folder cannot be opened, the condition yields null at once and the list stays
    // empty.
    while (dirent* e = d ? ::readdir(d) : nullptr) {
        // Copied at once, because the entry belongs to the directory stream and a later readdir
        // may overwrite it.
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    if (d) ::closedir(d);
    return out;
}

// Keeps the order of the list, so that tests can check the sorting by ids alone.
std::vector<std::int64_t> ids_of(const std::vector<LocalReplay>& list) {
    std::vector<std::int64_t> out;
    for (const auto& r : list) out.push_back(r.game_id);
    return out;
}

// Starts with no lockfile written, so the client counts as closed until a test calls
// with_client(). The peer runs in either case, which lets a test prove that no request reached it.
class ReplayAdapterTest : public ::testing::Test {
protected:
    ReplayAdapterTest() : adapter(LcuDeadlines{10s, 10s}) {}

    void with_client() { appdata.write_lockfile(peer); }
    // The client reports `folder` as its replay folder.
    void report_folder(const fs::path& folder) {
        // The client answers with a JSON string, so the path is serialised to get its quotes and
        // escapes. A later call replaces the answer, which lets one test move on to another
        // folder.
        peer.on("GET", "/lol-replays/v1/rofls/path",
                FakeResponse::json(boost::json::serialize(boost::json::value(folder.string()))));
    }
    // Counts the POST requests received so far, whatever their answer was. Tests use it to see
    // whether a deletion asked for a rescan.
    std::size_t posts_to(std::string_view path) const {
        const auto all = peer.requests();
        return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.method == "POST" && r.path() == path; });
    }

    ScopedLocalAppData appdata;
    FakePeer peer;
    TempDir rofls{"quorvane-rofls-"};
    ReplayAdapter adapter;
};

// --- the common first step ---------------------------------------------------------------

TEST_F(ReplayAdapterTest, WithoutLockfileEveryOperationFailsAndNothingIsSent) {
    // A matching file and a folder answer are in place, so the missing lockfile is the only thing
    // that can make the operations fail.
    touch(rofls.path() / "EUW1-42.rofl", 100);
    report_folder(rofls.path());
    std::vector<std::string> texts;
    // Generic because the operations return different result types. A success becomes a visible
    // marker, so an operation that should have failed shows up in the comparison.
    auto text_of = [](const auto& r) { return r ? std::string("<success>") : error_text(r.error()); };
    texts.push_back(text_of(run_sync(adapter.get_replay_config())));
    texts.push_back(text_of(run_sync(adapter.get_replay_metadata(42))));
    texts.push_back(text_of(run_sync(adapter.download_replay(42))));
    texts.push_back(text_of(run_sync(adapter.watch_replay(42))));
    texts.push_back(text_of(run_sync(adapter.list_local_replays())));
    texts.push_back(text_of(run_sync(adapter.delete_replay(42))));
    EXPECT_EQ(texts, std::vector<std::string>(6, kNoClient));
    EXPECT_EQ(peer.request_count(), 0u);
    // The deletion has to stop before it touches the disk, too.
    EXPECT_TRUE(fs::exists(rofls.path() / "EUW1-42.rofl"));

    // A malformed lockfile is passed on as it is.
    appdata.write_lockfile_text("LeagueClient:1:2");
    auto config = run_sync(adapter.get_replay_config());
    ASSERT_FALSE(config);
    EXPECT_EQ(error_text(config.error()), "lockfile invalide");
}

// --- configuration and metadata ------------------------------------------------------------

TEST_F(ReplayAdapterTest, ConfigurationAnswers) {
    with_client();
    // The answer has no isPlayingGame and holds an extra isLoggedIn. The missing flag is read as
    // false, the third value expected below, and the extra key is ignored.
    peer.on("GET", "/lol-replays/v1/configuration",
            FakeResponse::json(R"({"gameVersion":"14.3.560.1234","isLoggedIn":true,"isReplaysEnabled":true,)"
                               R"("isPlayingReplay":true,"minutesUntilReplayConsideredLost":90})"));
    auto config = run_sync(adapter.get_replay_config());
    ASSERT_TRUE(config) << error_text(config.error());
    EXPECT_EQ(*config, (quorvane::domain::ReplayConfig{"14.3.560.1234", true, false, true, 90}));
    // The interface's form: five keys in order, the lost delay under its new name.
    EXPECT_EQ(quorvane::json::to_text(*config),
              R"({"gameVersion":"14.3.560.1234","isReplaysEnabled":true,"isPlayingGame":false,)"
              R"("isPlayingReplay":true,"minutesUntilLost":90})");
    EXPECT_EQ(peer.last_request()->header("authorization"), quorvane::testing::basic_authorization("riot", peer.password()));

    // The version is required: a missing key and a null both end as a JSON error. A 404 gets a
    // text of its own, while a 503 is passed on with its status and body.
    const std::pair<FakeResponse, std::string> failures[] = {
        {FakeResponse::json(R"({"isReplaysEnabled":true})"), "LCU JSON: "},
        {FakeResponse::json(R"({"gameVersion":null})"), "LCU JSON: "},
        {FakeResponse::with_status(404, R"({"message":"nope"})"), "replays configuration indisponible"},
        {FakeResponse::text("busy", 503), "LCU 503 Service Unavailable: busy"},
    };
    for (const auto& [answer, text] : failures) {
        peer.on("GET", "/lol-replays/v1/configuration", answer);
        auto r = run_sync(adapter.get_replay_config());
        ASSERT_FALSE(r) << text;
        // Only the beginning is compared, since the parser's own detail follows the JSON prefix.
        EXPECT_TRUE(starts_with(error_text(r.error()), text)) << error_text(r.error());
    }
}

TEST_F(ReplayAdapterTest, MetadataAnswers) {
    with_client();
    // When expected is empty, the case must fail with an error that begins with error_prefix;
    // otherwise the prefix is not looked at.
    struct Case {
        std::int64_t asked;
        FakeResponse answer;
        std::optional<ReplayMetadata> expected;
        std::string error_prefix;
    };
    // A 404 is no error here: it means that the replay can be downloaded, with progress 0. An
    // unknown state, such as one with a capital letter, becomes Other, but a missing state is an
    // error. Missing progress is 0, and 3000000000 is refused because it exceeds the signed 32-bit
    // maximum of 2147483647. The id comes from the answer, so asking for 42 can return 43, and
    // 42.0 is not accepted as an id.
    const Case cases[] = {
        {42, FakeResponse::with_status(404, R"({"errorCode":"RPC_ERROR"})"), ReplayMetadata{42, ReplayState::Download, 0}, ""},
        {42, FakeResponse::json(R"({"gameId":42,"state":"Downloading","downloadProgress":5})"),
         ReplayMetadata{42, ReplayState::Other, 5}, ""},
        {42, FakeResponse::json(R"({"gameId":42,"state":"missingOrExpired","downloadProgress":100})"),
         ReplayMetadata{42, ReplayState::MissingOrExpired, 100}, ""},
        {42, FakeResponse::json(R"({"gameId":43,"state":"checking"})"), ReplayMetadata{43, ReplayState::Checking, 0}, ""},
        {-5, FakeResponse::json(R"({"gameId":-5,"state":"watch","downloadProgress":0})"),
         ReplayMetadata{-5, ReplayState::Watch, 0}, ""},
        {42, FakeResponse::json(R"({"gameId":42,"state":"downloading","downloadProgress":3000000000})"), std::nullopt,
         "LCU JSON: "},
        {42, FakeResponse::json(R"({"gameId":42,"downloadProgress":1})"), std::nullopt, "LCU JSON: "},
        {42, FakeResponse::json(R"({"gameId":42.0,"state":"found"})"), std::nullopt, "LCU JSON: "},
    };
    for (const auto& c : cases) {
        const std::string path = "/lol-replays/v1/metadata/" + std::to_string(c.asked);
        SCOPED_TRACE(path + " " + c.answer.body);
        // Removes the route of the case before, so that only the path for the id asked now has an
        // answer.
        peer.clear_routes();
        peer.on("GET", path, c.answer);
        auto r = run_sync(adapter.get_replay_metadata(c.asked));
        if (c.expected) {
            ASSERT_TRUE(r) << error_text(r.error());
            EXPECT_EQ(*r, *c.expected);
        } else {
            ASSERT_FALSE(r);
            EXPECT_TRUE(starts_with(error_text(r.error()), c.error_prefix)) << error_text(r.error());
        }
    }
}

TEST(ReplayStateText, ExactAndCaseSensitive) {
    using quorvane::infrastructure::lcu::replay_state_from_text;
    // The match is exact, with no trimming and no folding of case; whatever is not in the list
    // becomes Other, the empty text included.
    const std::pair<const char*, ReplayState> table[] = {
        {"found", ReplayState::Found},           {"watch", ReplayState::Watch},
        {"download", ReplayState::Download},     {"retryDownload", ReplayState::RetryDownload},
        {"downloading", ReplayState::Downloading}, {"checking", ReplayState::Checking},
        {"incompatible", ReplayState::Incompatible}, {"missingOrExpired", ReplayState::MissingOrExpired},
        {"lost", ReplayState::Lost},             {"unsupported", ReplayState::Unsupported},
        {"", ReplayState::Other},                {"Found", ReplayState::Other},
        {"retrydownload", ReplayState::Other},   {"watch ", ReplayState::Other},
    };
    for (const auto& [text, state] : table) EXPECT_EQ(replay_state_from_text(text), state) << text;
}

// --- download and watch ------------------------------------------------------------------

TEST_F(ReplayAdapterTest, DownloadAndWatchPostTheMatchHistoryBody) {
    with_client();
    // A negative id goes into the path unchanged. The two routes also show that a 204 without a
    // body and a JSON answer both count as success.
    peer.on("POST", "/lol-replays/v1/rofls/-7/download/graceful", FakeResponse::with_status(204));
    peer.on("POST", "/lol-replays/v1/rofls/42/watch", FakeResponse::json("{}"));
    auto download = run_sync(adapter.download_replay(-7));
    EXPECT_TRUE(download) << error_text(download.error());
    auto watch = run_sync(adapter.watch_replay(42));
    EXPECT_TRUE(watch) << error_text(watch.error());

    // Taken before the refused calls below, so it holds just the two successful requests, in the
    // order they were made.
    const auto sent = peer.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/lol-replays/v1/rofls/-7/download/graceful");
    EXPECT_EQ(sent[1].target, "/lol-replays/v1/rofls/42/watch");
    for (const auto& r : sent) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, R"({"componentType":"match-history"})");
        EXPECT_EQ(r.header("content-type"), "application/json");
    }

    peer.on("POST", "/lol-replays/v1/rofls/9/download/graceful", FakeResponse::json(R"({"message":"no such game"})", 404));
    auto refused = run_sync(adapter.download_replay(9));
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_text(refused.error()), R"(LCU POST 404 Not Found: {"message":"no such game"})");
    auto unknown = run_sync(adapter.watch_replay(9));
    ASSERT_FALSE(unknown);
    // No route is set for watching game 9, so the peer answers 404 with an empty body and the text
    // ends right after the colon and the space.
    EXPECT_EQ(error_text(unknown.error()), "LCU POST 404 Not Found: ");
}

// --- the replay folder ---------------------------------------------------------------------

TEST(RoflName, GameIdTable) {
    // The id is the text after the last dash and before a lower-case .rofl. So x--4.rofl gives 4,
    // not -4, and 44.rofl has no id because it has no dash. A plus sign is allowed in front of
    // digits but not alone. The last signed 64-bit value is accepted and the next one is not. A
    // name that is not valid UTF-8 is refused even when its ending fits, while an accented letter
    // in valid UTF-8 does no harm.
    const std::pair<const char*, std::optional<std::int64_t>> table[] = {
        {"EUW1-42.rofl", 42},
        {"a-b-42.rofl", 42},
        {"x-+42.rofl", 42},
        {"KR-9223372036854775807.rofl", 9223372036854775807},
        {"KR-9223372036854775808.rofl", std::nullopt},
        {"notes.txt", std::nullopt},
        {"EUW1-abc.rofl", std::nullopt},
        {"EUW1-43.ROFL", std::nullopt},
        {"44.rofl", std::nullopt},
        {"x-.rofl", std::nullopt},
        {"x-+.rofl", std::nullopt},
        {"x--4.rofl", 4},
        {"x-4 .rofl", std::nullopt},
        {"x-42.rofl.bak", std::nullopt},
        {".rofl", std::nullopt},
        {"-42", std::nullopt},
        {"\xff-42.rofl", std::nullopt},
        {"é-42.rofl", 42},
    };
    for (const auto& [name, id] : table) EXPECT_EQ(parse_rofl_game_id(name), id) << name;
}

TEST_F(ReplayAdapterTest, ListingKeepsReplayNamesNewestFirst) {
    with_client();
    report_folder(rofls.path());
    // None of these names gives an id. Their time of 500 is newer than the others in the folder,
    // so one that was kept by mistake would stand at the head of the list.
    for (const char* other : {"notes.txt", "EUW1-abc.rofl", "EUW1-43.ROFL", "44.rofl", "x-.rofl", "x-42.rofl.bak"})
        touch(rofls.path() / other, 500);
    // Ten bytes against the default four, so the expected size of 10 must have been read from this
    // very file. The files are also created out of time order, so the sorting has work to do.
    touch(rofls.path() / "EUW1-10.rofl", 10, "0123456789");
    touch(rofls.path() / "EUW1-30.rofl", 30);
    touch(rofls.path() / "EUW1-20.rofl", 20);
    // One day before 1970. The listing reports such a time as 0 and not as a negative number.
    touch(rofls.path() / "old-1.rofl", -86400);
    // A folder whose name fits is listed too, with size 0.
    fs::create_directory(rofls.path() / "dir-50.rofl");
    // touch() writes a regular file, so the folder's time has to be set by hand. It is set to 50
    // s, which appears as 50000 ms and puts the folder first.
    const struct timespec t50[2] = {{50, 0}, {50, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (rofls.path() / "dir-50.rofl").c_str(), t50, 0), 0);

    auto list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list) << error_text(list.error());
    // The fields are id, size in bytes and modification time in milliseconds; 30 s becomes 30000.
    EXPECT_EQ(*list, (std::vector<LocalReplay>{{50, 0, 50000}, {30, 4, 30000}, {20, 4, 20000}, {10, 10, 10000}, {1, 4, 0}}));
    EXPECT_EQ(quorvane::json::to_text(list->at(1)), R"({"gameId":30,"sizeBytes":4,"modifiedAtMs":30000})");
}

TEST_F(ReplayAdapterTest, EqualTimesKeepTheFolderOrder) {
    with_client();
    report_folder(rofls.path());
    // Eight files with the same time leave the sort nothing to choose by, so a sort that is not
    // stable could mix them up.
    for (int id = 1; id <= 8; ++id) touch(rofls.path() / ("EUW1-" + std::to_string(id) + ".rofl"), 1000);
    touch(rofls.path() / "EUW1-99.rofl", 2000);
    // The newest file leads and the rest follow in the order readdir gives. That order is read
    // from the disk, because it need not follow names or creation.
    std::vector<std::int64_t> expected{99};
    for (const auto& name : readdir_order(rofls.path()))
        if (name != "EUW1-99.rofl") expected.push_back(*parse_rofl_game_id(name));

    auto list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list) << error_text(list.error());
    EXPECT_EQ(ids_of(*list), expected);
}

TEST_F(ReplayAdapterTest, NoFolderIsAnEmptyListButADeletionFailure) {
    with_client();
    // The client knows no folder.
    auto list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list) << error_text(list.error());
    EXPECT_TRUE(list->empty());
    // The same missing answer that gives an empty list is an error here, since a deletion without
    // a folder cannot have done what was asked.
    auto del = run_sync(adapter.delete_replay(42));
    ASSERT_FALSE(del);
    EXPECT_EQ(error_text(del.error()), "rofls path indisponible");

    // The folder it names does not exist.
    report_folder(rofls.path() / "missing");
    // A folder that does not exist counts as one without replays when listing. The deletion below
    // passes on the system's error text instead.
    list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list) << error_text(list.error());
    EXPECT_TRUE(list->empty());
    del = run_sync(adapter.delete_replay(42));
    ASSERT_FALSE(del);
    EXPECT_EQ(error_text(del.error()), "scan rofls dir: No such file or directory");

    // A file where the folder should be cannot be listed.
    touch(rofls.path() / "plain", 1);
    report_folder(rofls.path() / "plain");
    // Only a missing folder is forgiven: any file in its place makes even the listing fail.
    list = run_sync(adapter.list_local_replays());
    ASSERT_FALSE(list);
    EXPECT_EQ(error_text(list.error()), "scan rofls dir: Not a directory");
    // None of the deletions above removed anything, so no rescan was requested.
    EXPECT_EQ(posts_to("/lol-replays/v1/rofls/scan"), 0u);
}

TEST_F(ReplayAdapterTest, DeletionRemovesOneFileThenAsksForARescan) {
    with_client();
    report_folder(rofls.path());
    touch(rofls.path() / "EUW1-42.rofl", 100);
    touch(rofls.path() / "KR-42.rofl", 200);
    touch(rofls.path() / "EUW1-7.rofl", 300);
    peer.on("POST", "/lol-replays/v1/rofls/scan", FakeResponse::with_status(204));
    // Two files carry the id 42 and one call removes one of them: the first in folder order, not
    // the newest. The name is worked out before the deletion, while both are still there.
    std::string first_42;
    for (const auto& name : readdir_order(rofls.path()))
        if (first_42.empty() && parse_rofl_game_id(name) == 42) first_42 = name;

    auto del = run_sync(adapter.delete_replay(42));
    ASSERT_TRUE(del) << error_text(del.error());
    EXPECT_FALSE(fs::exists(rofls.path() / first_42));
    auto list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list);
    // Whichever file for 42 is left, its time is 100 or 200, both older than the 300 of game 7, so
    // this order holds in either case.
    EXPECT_EQ(ids_of(*list), (std::vector<std::int64_t>{7, 42}));
    ASSERT_EQ(posts_to("/lol-replays/v1/rofls/scan"), 1u);
    const auto scan = peer.requests();
    const auto it = std::find_if(scan.begin(), scan.end(), [](const auto& r) { return r.method == "POST"; });
    // The rescan is the only POST in this test so far, so the first one found is the right one. It
    // carries an empty JSON object as its body.
    EXPECT_EQ(it->body, "{}");

    auto none = run_sync(adapter.delete_replay(99));
    ASSERT_FALSE(none);
    EXPECT_EQ(error_text(none.error()), "aucun .rofl trouvé pour gameId 99");
    // The count has not moved: a deletion that finds no file does not ask for a rescan.
    EXPECT_EQ(posts_to("/lol-replays/v1/rofls/scan"), 1u);

    // A rescan the client refuses changes nothing.
    peer.on("POST", "/lol-replays/v1/rofls/scan", FakeResponse::text("no", 500));
    del = run_sync(adapter.delete_replay(7));
    EXPECT_TRUE(del) << error_text(del.error());
    EXPECT_FALSE(fs::exists(rofls.path() / "EUW1-7.rofl"));
}

TEST_F(ReplayAdapterTest, DeletionNeverRemovesAFolderOrWhatALinkPointsTo) {
    with_client();
    report_folder(rofls.path());
    // The link's target lies outside the replay folder, so its survival shows that only the link
    // was removed.
    TempDir elsewhere;
    touch(elsewhere.path() / "kept.bin", 1);
    fs::create_symlink(elsewhere.path() / "kept.bin", rofls.path() / "link-6.rofl");
    fs::create_directory(rofls.path() / "dir-5.rofl");
    // A file inside lets the test see that the folder's content was left alone as well.
    touch(rofls.path() / "dir-5.rofl" / "inside", 1);

    auto link = run_sync(adapter.delete_replay(6));
    ASSERT_TRUE(link) << error_text(link.error());
    // is_symlink looks at the link itself, whereas exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::is_symlink(rofls.path() / "link-6.rofl"));
    EXPECT_TRUE(fs::exists(elsewhere.path() / "kept.bin"));

    auto dir = run_sync(adapter.delete_replay(5));
    ASSERT_FALSE(dir);
    // The folder's name matches, so it is picked for deletion, and the removal then fails with the
    // system's text.
    EXPECT_EQ(error_text(dir.error()), "delete rofl: Is a directory");
    EXPECT_TRUE(fs::exists(rofls.path() / "dir-5.rofl" / "inside"));
    // The single rescan belongs to the link; the failed deletion of the folder added none.
    EXPECT_EQ(posts_to("/lol-replays/v1/rofls/scan"), 1u);
}

// A link is an entry like any other: listed with its own size and time
// (whatever it names, if anything), deleted as listed, itself only.
TEST_F(ReplayAdapterTest, LinksAreListedAsThemselvesAndDeletedAsListed) {
    with_client();
    report_folder(rofls.path());
    peer.on("POST", "/lol-replays/v1/rofls/scan", FakeResponse::with_status(204));
    TempDir elsewhere;
    const fs::path file = elsewhere.path() / "kept.rofl";
    touch(file, 100, std::string(5000, 'r'));
    const fs::path folder = elsewhere.path() / "folder";
    fs::create_directory(folder);
    touch(folder / "inside", 1);
    const fs::path nothing = elsewhere.path() / "gone";
    struct Link {
        std::string name;
        fs::path target;
        std::int64_t mtime_s;
        std::int64_t id;
    };
    const std::vector<Link> links = {
        {"to-file-6.rofl", file, 600, 6}, {"dangling-7.rofl", nothing, 700, 7}, {"to-folder-8.rofl", folder, 800, 8}};
    for (const auto& l : links) {
        fs::create_symlink(l.target, rofls.path() / l.name);
        const struct timespec t[2] = {{l.mtime_s, 0}, {l.mtime_s, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (rofls.path() / l.name).c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << l.name;
    }
    touch(rofls.path() / "EUW1-5.rofl", 500);

    auto list = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(list) << error_text(list.error());
    // A link's own size is the length of the path it holds.
    const auto size_of = [](const fs::path& target) { return static_cast<std::uint64_t>(target.string().size()); };
    EXPECT_EQ(*list, (std::vector<LocalReplay>{{8, size_of(folder), 800000},
                                               {7, size_of(nothing), 700000},
                                               {6, size_of(file), 600000},
                                               {5, 4, 500000}}));

    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        auto del = run_sync(adapter.delete_replay(l.id));
        ASSERT_TRUE(del) << error_text(del.error());
        EXPECT_FALSE(fs::is_symlink(rofls.path() / l.name));
    }
    EXPECT_EQ(read_all(file), std::string(5000, 'r'));
    EXPECT_TRUE(fs::exists(folder / "inside"));
    auto after = run_sync(adapter.list_local_replays());
    ASSERT_TRUE(after);
    EXPECT_EQ(ids_of(*after), std::vector<std::int64_t>{5});
    EXPECT_EQ(posts_to("/lol-replays/v1/rofls/scan"), 3u);
}

// --- the commands --------------------------------------------------------------------------

// A ReplayPort that answers what the test says.
class ScriptedReplays final : public quorvane::domain::ReplayPort {
public:
    // Tests overwrite this value and the next one between calls, and each call returns a copy of
    // what is set at that moment. The ids passed in are ignored, and the other operations always
    // succeed with empty values.
    Result<ReplayMetadata> metadata = ReplayMetadata{};
    Result<Unit> download = Unit{};
    Task<quorvane::domain::ReplayConfig> get_replay_config() override { co_return quorvane::domain::ReplayConfig{}; }
    Task<ReplayMetadata> get_replay_metadata(std::int64_t) override { co_return metadata; }
    Task<Unit> download_replay(std::int64_t) override { co_return download; }
    Task<Unit> watch_replay(std::int64_t) override { co_return Unit{}; }
    Task<std::vector<LocalReplay>> list_local_replays() override { co_return std::vector<LocalReplay>{}; }
    Task<Unit> delete_replay(std::int64_t) override { co_return Unit{}; }
};

TEST(ReplayCommands, UiStateTable) {
    // Held under its concrete type as well as through state.replays, so the test can change the
    // answers after the state has been set up.
    auto port = std::make_shared<ScriptedReplays>();
    quorvane::presentation::AppState state;
    state.replays = port;
    // Eleven states fold into four words for the interface. Checking is shown as downloading, and
    // a state that was not recognised as unavailable.
    const std::pair<ReplayState, const char*> table[] = {
        {ReplayState::Found, "downloaded"},       {ReplayState::Watch, "downloaded"},
        {ReplayState::Download, "available"},     {ReplayState::RetryDownload, "available"},
        {ReplayState::Downloading, "downloading"}, {ReplayState::Checking, "downloading"},
        {ReplayState::Incompatible, "unavailable"}, {ReplayState::MissingOrExpired, "unavailable"},
        {ReplayState::Lost, "unavailable"},       {ReplayState::Unsupported, "unavailable"},
        {ReplayState::Other, "unavailable"},
    };
    for (const auto& [replay_state, ui] : table) {
        // The port answers with id 77 although the command asks for 12, which shows that the id
        // sent to the interface is the one from the answer. The progress of 64 is passed on
        // unchanged in each state.
        port->metadata = ReplayMetadata{77, replay_state, 64};
        auto r = run_sync(cmd::get_replay_metadata(12, state));
        ASSERT_TRUE(r);
        EXPECT_EQ(quorvane::json::to_text(*r),
                  std::string(R"({"gameId":77,"uiState":")") + ui + R"(","downloadProgress":64})");
    }
    // A failure of the port reaches the caller with its kind written in front of the original
    // text.
    port->metadata = quorvane::domain::infra("LCU request: refused");
    auto failed = run_sync(cmd::get_replay_metadata(12, state));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "infrastructure failure: LCU request: refused");
}

TEST(ReplayCommands, DownloadWritesItsLogLines) {
    auto port = std::make_shared<ScriptedReplays>();
    quorvane::presentation::AppState state;
    state.replays = port;
    const std::string module = "quorvane_lib::presentation::commands::replays: ";
    {
        // Each half opens its own capture in its own block, so the second comparison does not see
        // the lines of the first.
        quorvane::log::Capture capture;
        auto ok = run_sync(cmd::download_replay(42, state));
        ASSERT_TRUE(ok);
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                       "INFO " + module + "download_replay invoked game_id=\"42\"",
                                       "INFO " + module + "download_replay LCU graceful accepted game_id=\"42\"",
                                   }));
    }
    {
        // After the line for the call, a failure writes a warning with the error text in place of
        // the line about acceptance. The negative id is logged as it was given.
        port->download = quorvane::domain::infra(kNoClient);
        quorvane::log::Capture capture;
        auto failed = run_sync(cmd::download_replay(-3, state));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().text(), std::string("infrastructure failure: ") + kNoClient);
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{
                      "INFO " + module + "download_replay invoked game_id=\"-3\"",
                      "WARN " + module + "download_replay LCU failed game_id=\"-3\" error=\"infrastructure failure: " +
                          kNoClient + "\"",
                  }));
    }
}

// Through the dispatcher, with the real adapter and a closed client: the
// texts the interface recognises.
TEST(ReplayCommands, DispatchedWithTheClientClosed) {
    // No lockfile is written into it, and that is what makes the client count as closed.
    ScopedLocalAppData appdata;
    TempDir data;
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(data.path());
    auto state = std::make_shared<quorvane::presentation::AppState>();
    state->replays = std::make_shared<ReplayAdapter>();
    // The commands are not handed the state here, so they have to get it from the application.
    app->manage_state(state);
    const std::pair<const char*, const char*> calls[] = {
        {"get_replay_config", "{}"},   {"get_replay_metadata", R"({"gameId":1})"},
        {"download_replay", R"({"gameId":1})"}, {"watch_replay", R"({"gameId":1})"},
        {"list_local_replays", "{}"},  {"delete_replay", R"({"gameId":1})"},
    };
    for (const auto& [name, args] : calls) {
        // A promise cannot be copied, so the callback holds it through a shared pointer, which
        // also keeps it alive until the answer has been given.
        auto promise = std::make_shared<std::promise<std::pair<bool, std::string>>>();
        auto future = promise->get_future();
        quorvane::platform::Invocation inv;
        inv.name = name;
        inv.args = boost::json::parse(args);
        inv.app = app;
        inv.respond = [promise](bool ok, std::string json) { promise->set_value({ok, std::move(json)}); };
        // The return value is checked apart from the outcome of the command, which arrives through
        // respond, with a flag for success and a JSON text.
        ASSERT_TRUE(quorvane::lib::dispatch_command(std::move(inv))) << name;
        ASSERT_EQ(future.wait_for(20s), std::future_status::ready) << name;
        const auto [ok, json] = future.get();
        EXPECT_FALSE(ok) << name;
        // The answer is JSON, so the error text stands in quotes of its own. Each of the six
        // commands must give this same text.
        EXPECT_EQ(json, "\"infrastructure failure: client LoL non détecté\"") << name;
    }
}

} // namespace
