// The thirteen profile, statistics and match commands through the
// dispatcher: identifier checks, defaults and bounds, the error conversion,
// and whole round trips through the statistics client and the fake service.

#include "infrastructure/empty/empty_adapters.hpp"
#include "infrastructure/http_api/client.hpp"
#include "lib/dispatch.hpp"
#include "support/headless_app.hpp"
#include "presentation/state/app_state.hpp"
#include "stats_model/stats_model.hpp"

#include "fixtures/fake_peer.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;

namespace {

// The one text for every refused identifier: blank player and match identifiers answer with it
// too, not just malformed Riot IDs.
constexpr const char* kRiotIdText = "Invalid Riot ID format \u2014 expected `gameName#tagLine`";

// Quotes tell an empty string from an absent value: the first is written as "" and the second as
// none. Several commands must keep that difference on the way to the port.
std::string show(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "none"; }
std::string show(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "none"; }

// A statistics port that writes down each call with its arguments and
// answers with an empty record or list, or with the error it is given.
class RecordingStats final : public domain::StatsApiPort {
public:
    // Returns a copy made under the lock, so a test can go through the list while a command may
    // still be running on another thread.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The error stays in force for each later call until it is replaced; an empty optional brings
    // back the empty answers.
    void fail_with(std::optional<domain::DomainError> e) {
        std::lock_guard lock(mutex_);
        error_ = std::move(e);
    }

    // Like the methods below, it writes its call as text and leaves the recording and the choice
    // of answer to answer(). The texts have to agree with the expected ones in the tests character
    // for character.
    domain::Task<std::vector<stats::Season>> get_seasons() override { co_return answer<std::vector<stats::Season>>("get_seasons()"); }
    domain::Task<std::vector<stats::RecentTarget>> get_recent_targets(std::int64_t limit) override {
        co_return answer<std::vector<stats::RecentTarget>>("get_recent_targets(" + std::to_string(limit) + ")");
    }
    domain::Task<stats::PlayerProfile> get_profile(std::string puuid, std::optional<std::string> season) override {
        co_return answer<stats::PlayerProfile>("get_profile(\"" + puuid + "\", " + show(season) + ")");
    }
    domain::Task<stats::PlayerProfile> get_profile_by_riot_id(std::string name, std::string tag,
                                                              std::optional<std::string> season) override {
        // Name and tag are quoted separately, which shows where the command split the Riot ID and
        // that it trimmed both halves.
        co_return answer<stats::PlayerProfile>("get_profile_by_riot_id(\"" + name + "\", \"" + tag + "\", " + show(season) + ")");
    }
    domain::Task<std::vector<stats::CoPlayer>> get_coplayers(std::string puuid, std::optional<std::string> season,
                                                            std::int64_t limit) override {
        co_return answer<std::vector<stats::CoPlayer>>("get_coplayers(\"" + puuid + "\", " + show(season) + ", " +
                                                       std::to_string(limit) + ")");
    }
    domain::Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string root, std::string other,
                                                                        std::optional<std::string> season) override {
        co_return answer<std::vector<stats::CoplayerMatch>>("get_coplayer_matches(\"" + root + "\", \"" + other + "\", " +
                                                            show(season) + ")");
    }
    domain::Task<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string puuid,
                                                                         domain::MatchHistoryQuery q) override {
        // The order is season, limit, before, from, to, queue, position, champion. A query without
        // filters therefore reads get_match_history("p", none, 50, none, none, none, none, none,
        // none). Changing the order here means changing every expected text of this command.
        co_return answer<std::vector<stats::MatchHistoryEntry>>(
            "get_match_history(\"" + puuid + "\", " + show(q.season_code) + ", " + std::to_string(q.limit) + ", " +
            show(q.before_ms) + ", " + show(q.from_ms) + ", " + show(q.to_ms) + ", " + show(q.queue_id) + ", " +
            show(q.position) + ", " + show(q.champion_id) + ")");
    }
    domain::Task<std::vector<stats::RoleStat>> get_role_stats(std::string puuid, std::optional<std::string> season) override {
        co_return answer<std::vector<stats::RoleStat>>("get_role_stats(\"" + puuid + "\", " + show(season) + ")");
    }
    domain::Task<std::vector<stats::ChampionStat>> get_champion_stats(std::string puuid, std::optional<std::string> season,
                                                                     std::int64_t limit) override {
        co_return answer<std::vector<stats::ChampionStat>>("get_champion_stats(\"" + puuid + "\", " + show(season) + ", " +
                                                           std::to_string(limit) + ")");
    }
    domain::Task<stats::PerformanceStats> get_performance_stats(std::string puuid, std::optional<std::string> season) override {
        co_return answer<stats::PerformanceStats>("get_performance_stats(\"" + puuid + "\", " + show(season) + ")");
    }
    domain::Task<stats::ActivityTimeline> get_activity_timeline(std::string puuid, std::optional<std::string> season) override {
        co_return answer<stats::ActivityTimeline>("get_activity_timeline(\"" + puuid + "\", " + show(season) + ")");
    }
    domain::Task<std::vector<stats::SynergyEntry>> get_synergies(std::string puuid, std::optional<std::string> season,
                                                                std::int64_t min_games, std::int64_t limit) override {
        // The minimum number of games comes before the limit. Both are plain numbers in the text,
        // so their order is all that reveals a swap.
        co_return answer<std::vector<stats::SynergyEntry>>("get_synergies(\"" + puuid + "\", " + show(season) + ", " +
                                                           std::to_string(min_games) + ", " + std::to_string(limit) + ")");
    }
    domain::Task<stats::MatchDetail> get_match_detail(std::string match_id) override {
        co_return answer<stats::MatchDetail>("get_match_detail(\"" + match_id + "\")");
    }

private:
    template <class T>
    domain::Result<T> answer(std::string call) {
        std::lock_guard lock(mutex_);
        // Recorded before the error is considered, so a call that is told to fail counts as having
        // reached the port.
        calls_.push_back(std::move(call));
        // Copies the stored error instead of moving it, because the following calls need it as
        // well.
        if (error_) return std::unexpected(*error_);
        return T{};
    }

    // Mutable because calls() is const and still has to take the lock.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::optional<domain::DomainError> error_;
};

struct Answer {
    bool ok = false;
    // The command's answer as JSON text in both cases: the result when ok, otherwise the error as
    // a JSON string.
    std::string json;
    // The error's text when !ok.
    std::string error() const {
        // A test that expects a failure but gets a success compares against this marker and so
        // prints the unexpected result.
        if (ok) return "<success " + json + ">";
        // Parsing removes the quotes and escapes, so tests compare with the plain text. The error
        // has to be a JSON string for this to work.
        return std::string(boost::json::parse(json).as_string().c_str());
    }
};

class StatsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests apart that run at the same time in
        // separate processes.
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvane-stats-commands-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers come round again, so a folder left by an earlier run that broke off may
        // still be there.
        std::filesystem::remove_all(dir_);
        // The application has to exist before use_port hands it a state.
        app_ = std::make_shared<quorvane::testing::HeadlessApp>(dir_);
        use_port(stats_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Gives the application a state whose statistics port is the given one, with the empty
    // adapters for everything else, so the commands under test can reach nothing real.
    // StatsCommandsServiceTest calls it a second time after the base set-up and relies on the
    // later state taking over.
    void use_port(std::shared_ptr<domain::StatsApiPort> port) {
        namespace empty = infrastructure::empty;
        presentation::AppState state;
        state.stats_api = std::move(port);
        state.lcu = empty::lcu();
        state.replays = empty::replays();
        state.encoder_detector = empty::encoder_detector();
        state.recorder = empty::recorder();
        state.clip_store = empty::clip_store();
        state.live_client = empty::live_client();
        state.clip_extractor = empty::clip_extractor();
        state.overlay = empty::overlay();
        app_->manage_state(std::make_shared<const presentation::AppState>(std::move(state)));
    }

    // Sends one command through the dispatcher and waits for its answer, which turns the callback
    // into a plain return value. An unknown command or a missing answer is recorded as a test
    // failure, and the caller still gets an Answer back.
    Answer call(const std::string& name, std::string_view args_json = "{}") {
        // Shared with the callback and not kept on the stack: after a timeout this function
        // returns, and an answer that comes late still needs a promise to write to.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        platform::Invocation inv;
        inv.name = name;
        inv.args = boost::json::parse(args_json);
        inv.app = app_;
        inv.respond = [promise, answered](bool ok, std::string json) {
            // Lets the first answer through and ignores later ones. Setting a promise twice would
            // throw inside the callback.
            if (!answered->exchange(true)) promise->set_value(Answer{ok, std::move(json)});
        };
        auto fut = promise->get_future();
        // False means that the dispatcher knows no command of this name, in which case waiting for
        // an answer would be pointless.
        if (!lib::dispatch_command(std::move(inv))) {
            ADD_FAILURE() << name << " is not a command";
            return {};
        }
        // Longer than the 10 s the statistics client is given in the service tests, so a request
        // that runs into its deadline still comes back as an answer.
        if (fut.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << name << " never answered";
            // Written as a quoted JSON string, so that error() can parse it like a real error.
            return {false, "\"<no answer>\""};
        }
        return fut.get();
    }

    std::filesystem::path dir_;
    std::shared_ptr<quorvane::testing::HeadlessApp> app_;
    // Shared with the application's state: the commands write to this object while the test reads
    // its calls and sets its errors.
    std::shared_ptr<RecordingStats> stats_ = std::make_shared<RecordingStats>();
};

// --- defaults, bounds and what reaches the port -----------------------------------

struct PortCallCase {
    const char* command;
    const char* args;
    // The call as RecordingStats writes it, after defaults and bounds have been applied.
    std::string port_call;
};

// Numbers outside the bounds are moved to the nearest bound, not refused: a limit of 51 becomes 50
// for the recent targets, and the smallest 64-bit number becomes 1. Null counts as left out and
// gives the default. The co-players have a lower bound but no upper one, so the largest 64-bit
// number passes as it is. Strings go through with their spaces and case, except the Riot ID: "
// Hide on bush  #  KR1 " arrives as "Hide on bush" and "KR1".
TEST_F(StatsCommandsTest, AppliesDefaultsAndBoundsAndPassesTheRestUnchanged) {
    const PortCallCase cases[] = {
        {"get_seasons", "{}", "get_seasons()"},
        // get_recent_targets: default 6, 1..50
        {"get_recent_targets", "{}", "get_recent_targets(6)"},
        {"get_recent_targets", R"({"limit":null})", "get_recent_targets(6)"},
        {"get_recent_targets", R"({"limit":51})", "get_recent_targets(50)"},
        {"get_recent_targets", R"({"limit":-9223372036854775808})", "get_recent_targets(1)"},
        {"get_recent_targets", R"({"limit":7})", "get_recent_targets(7)"},
        // get_coplayers: default 10000, at least 1, no upper bound
        {"get_coplayers", R"({"puuid":"p"})", "get_coplayers(\"p\", none, 10000)"},
        {"get_coplayers", R"({"puuid":"p","limit":0})", "get_coplayers(\"p\", none, 1)"},
        {"get_coplayers", R"({"puuid":"p","limit":50000,"seasonCode":"S1"})", "get_coplayers(\"p\", \"S1\", 50000)"},
        {"get_coplayers", R"({"puuid":"p","limit":9223372036854775807})", "get_coplayers(\"p\", none, 9223372036854775807)"},
        // get_match_history: default 50, 1..10000, filters passed on
        {"get_match_history", R"({"puuid":"p"})", "get_match_history(\"p\", none, 50, none, none, none, none, none, none)"},
        {"get_match_history", R"({"puuid":"p","limit":null})", "get_match_history(\"p\", none, 50, none, none, none, none, none, none)"},
        {"get_match_history", R"({"puuid":"p","limit":0})", "get_match_history(\"p\", none, 1, none, none, none, none, none, none)"},
        {"get_match_history", R"({"puuid":"p","limit":-3})", "get_match_history(\"p\", none, 1, none, none, none, none, none, none)"},
        {"get_match_history", R"({"puuid":"p","limit":20000})", "get_match_history(\"p\", none, 10000, none, none, none, none, none, none)"},
        {"get_match_history", R"({"puuid":"p","limit":250})", "get_match_history(\"p\", none, 250, none, none, none, none, none, none)"},
        {"get_match_history",
         R"({"puuid":" p ","seasonCode":" S1 ","limit":500,"beforeMs":1700000000000,"fromMs":-5,"toMs":0,"queueId":420,"position":"bottom","championId":22})",
         "get_match_history(\" p \", \" S1 \", 500, 1700000000000, -5, 0, 420, \"bottom\", 22)"},
        {"get_match_history", R"({"puuid":"p","seasonCode":"","position":""})",
         "get_match_history(\"p\", \"\", 50, none, none, none, none, \"\", none)"},
        // get_champion_stats: default 15, 1..200
        {"get_champion_stats", R"({"puuid":"p"})", "get_champion_stats(\"p\", none, 15)"},
        {"get_champion_stats", R"({"puuid":"p","limit":201})", "get_champion_stats(\"p\", none, 200)"},
        {"get_champion_stats", R"({"puuid":"p","limit":0,"seasonCode":null})", "get_champion_stats(\"p\", none, 1)"},
        // get_synergies: minGames default 5, 1..50; limit default 30, 1..200
        {"get_synergies", R"({"puuid":"p"})", "get_synergies(\"p\", none, 5, 30)"},
        {"get_synergies", R"({"puuid":"p","minGames":0,"limit":500})", "get_synergies(\"p\", none, 1, 200)"},
        {"get_synergies", R"({"puuid":"p","minGames":51,"limit":0})", "get_synergies(\"p\", none, 50, 1)"},
        {"get_synergies", R"({"puuid":"p","minGames":3,"limit":40,"seasonCode":"S1"})", "get_synergies(\"p\", \"S1\", 3, 40)"},
        // identifiers are passed untrimmed; seasons unchanged
        {"get_profile", R"({"puuid":" p q "})", "get_profile(\" p q \", none)"},
        {"get_profile", R"({"puuid":"p","seasonCode":""})", "get_profile(\"p\", \"\")"},
        {"get_coplayer_matches", R"({"rootPuuid":"r","otherPuuid":"o","seasonCode":"S1"})",
         "get_coplayer_matches(\"r\", \"o\", \"S1\")"},
        {"get_role_stats", R"({"puuid":"p"})", "get_role_stats(\"p\", none)"},
        {"get_performance_stats", R"({"puuid":"p","seasonCode":"S1"})", "get_performance_stats(\"p\", \"S1\")"},
        {"get_activity_timeline", R"({"puuid":"p"})", "get_activity_timeline(\"p\", none)"},
        {"get_match_detail", R"({"matchId":" EUW1_1 "})", "get_match_detail(\" EUW1_1 \")"},
        // the Riot ID as the parser left it
        {"get_profile_by_riot_id", R"({"riotId":"Faker#KR1"})", "get_profile_by_riot_id(\"Faker\", \"KR1\", none)"},
        {"get_profile_by_riot_id", R"({"riotId":"  Hide on bush  #  KR1 ","seasonCode":"S1"})",
         "get_profile_by_riot_id(\"Hide on bush\", \"KR1\", \"S1\")"},
        {"get_profile_by_riot_id", R"({"riotId":"Faker##KR1"})", "get_profile_by_riot_id(\"Faker\", \"KR1\", none)"},
    };
    for (const auto& c : cases) {
        // The record grows across the cases, so each case looks at the difference.
        const auto before = stats_->calls().size();
        auto a = call(c.command, c.args);
        EXPECT_TRUE(a.ok) << c.command << " " << c.args << ": " << a.json;
        auto calls = stats_->calls();
        // Exactly one new call. The check is fatal because back() below must not be used on an
        // empty list.
        ASSERT_EQ(calls.size(), before + 1) << c.command << " " << c.args;
        EXPECT_EQ(calls.back(), c.port_call) << c.command << " " << c.args;
    }
}

// White space alone counts as empty, and that includes the ideographic space U+3000. Where a
// command takes two identifiers, either one being blank is enough. The refused Riot IDs are one
// without "#", a name of two characters, a tag of six, a name with two spaces in a row, and an
// empty one.
TEST_F(StatsCommandsTest, InvalidIdentifiersAnswerTheRiotIdTextAndSendNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"get_profile", R"({"puuid":""})"},
        {"get_profile", R"({"puuid":"   "})"},
        {"get_profile", R"({"puuid":"\t\u3000\n"})"},
        {"get_coplayers", R"({"puuid":" ","limit":5})"},
        {"get_coplayer_matches", R"({"rootPuuid":"r","otherPuuid":""})"},
        {"get_coplayer_matches", R"({"rootPuuid":" ","otherPuuid":"o"})"},
        {"get_match_history", R"({"puuid":""})"},
        {"get_role_stats", R"({"puuid":""})"},
        {"get_champion_stats", R"({"puuid":""})"},
        {"get_performance_stats", R"({"puuid":""})"},
        {"get_activity_timeline", R"({"puuid":""})"},
        {"get_synergies", R"({"puuid":""})"},
        {"get_match_detail", R"({"matchId":""})"},
        {"get_match_detail", R"({"matchId":"  "})"},
        {"get_profile_by_riot_id", R"({"riotId":"FakerKR1"})"},
        {"get_profile_by_riot_id", R"({"riotId":"Fa#KR1"})"},
        {"get_profile_by_riot_id", R"({"riotId":"Faker#KR1234"})"},
        {"get_profile_by_riot_id", R"({"riotId":"Two  spaces#KR1"})"},
        {"get_profile_by_riot_id", R"({"riotId":""})"},
    };
    for (const auto& [command, args] : cases) {
        auto a = call(command, args);
        EXPECT_FALSE(a.ok) << command << " " << args;
        EXPECT_EQ(a.error(), kRiotIdText) << command << " " << args;
    }
    // Checked once after all cases: a single call that slipped through to the port would be listed
    // here with its arguments.
    EXPECT_EQ(stats_->calls(), std::vector<std::string>{});
}

// These fail while the arguments are read, before a command looks at their meaning, and so carry a
// different text from a blank identifier. There is no conversion between types: 2.0 is not
// accepted as a whole number, nor "5" as a number. Null is an error for the required riotId,
// although it means the default for an optional limit.
TEST_F(StatsCommandsTest, ArgumentErrorsAreTheShellsAndSendNothing) {
    struct Case {
        const char* command;
        const char* args;
        // Only the beginning is compared, up to the names of the argument and the command; most
        // cases leave open how the rest describes the mismatch.
        const char* text_prefix;
    };
    const Case cases[] = {
        {"get_profile", "{}", "invalid args `puuid` for command `get_profile`: command get_profile missing required key puuid"},
        {"get_match_history", R"({"puuid":"p","limit":2.0})", "invalid args `limit` for command `get_match_history`"},
        {"get_match_history", R"({"puuid":"p","limit":1.5})", "invalid args `limit` for command `get_match_history`"},
        {"get_match_history", R"({"puuid":"p","position":3})", "invalid args `position` for command `get_match_history`"},
        {"get_synergies", R"({"puuid":"p","minGames":"5"})", "invalid args `minGames` for command `get_synergies`"},
        {"get_coplayer_matches", R"({"rootPuuid":"r"})", "invalid args `otherPuuid` for command `get_coplayer_matches`"},
        {"get_profile_by_riot_id", R"({"riotId":null})", "invalid args `riotId` for command `get_profile_by_riot_id`"},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, c.args);
        EXPECT_FALSE(a.ok) << c.args;
        EXPECT_EQ(a.error().rfind(c.text_prefix, 0), 0u) << c.args << " gave " << a.json;
    }
    EXPECT_EQ(stats_->calls(), std::vector<std::string>{});
}

TEST_F(StatsCommandsTest, ConvertsPortErrors) {
    // A missing record becomes "not found", and an infrastructure text passes through word for
    // word. The two identifier errors lose their own detail, "empty", and give the common Riot ID
    // text.
    const std::pair<domain::DomainError, std::string> cases[] = {
        {domain::DomainError::not_found(), "not found"},
        {domain::DomainError::infrastructure("API returned 503 Service Unavailable: down"), "API returned 503 Service Unavailable: down"},
        {domain::DomainError::infrastructure("API request failed: connecting to x: refused"), "API request failed: connecting to x: refused"},
        {domain::DomainError(domain::InvalidPuuid{"empty"}), kRiotIdText},
        {domain::DomainError(domain::InvalidMatchId{"empty"}), kRiotIdText},
    };
    for (const auto& [error, text] : cases) {
        stats_->fail_with(error);
        // A command without arguments, one with a checked identifier and one with bounded numbers,
        // so the conversion is seen to be the same for each.
        for (auto [command, args] : {std::pair{"get_seasons", "{}"}, std::pair{"get_match_detail", R"({"matchId":"M"})"},
                                     std::pair{"get_synergies", R"({"puuid":"p"})"}}) {
            auto a = call(command, args);
            EXPECT_FALSE(a.ok) << command;
            EXPECT_EQ(a.error(), text) << command;
        }
    }
}

TEST_F(StatsCommandsTest, AnswersTheRecordsAsTheInterfaceReadsThem) {
    auto list = call("get_role_stats", R"({"puuid":"p"})");
    EXPECT_TRUE(list.ok);
    // An empty list must be written as an empty array and not as null.
    EXPECT_EQ(list.json, "[]");
    auto record = call("get_performance_stats", R"({"puuid":"p"})");
    EXPECT_TRUE(record.ok);
    // The port answered with a default record, so the command's text must equal the encoding of
    // that record, with nothing wrapped around it.
    EXPECT_EQ(record.json, stats::to_json(stats::PerformanceStats{}));
}

// --- through the statistics client and the fake HTTPS service --------------------

std::string fixture(const std::string& name) {
    // Serves both as the body the service sends and as the text expected from a command. The final
    // line breaks come off for the second use, since a command's answer has none; in a JSON body
    // they carry no meaning.
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/stats/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Runs the same commands with the real client in place of the recording port, so the tests below
// cover the way from the arguments to the request target and back to the interface's JSON.
class StatsCommandsServiceTest : public StatsCommandsTest {
protected:
    void SetUp() override {
        // Comes first because it creates the application; the recording port it installs is
        // replaced at the end of this set-up.
        StatsCommandsTest::SetUp();
        infrastructure::http_api::HttpApiClientOptions options;
        options.api_url = peer_.base_url();
        options.extra_root_pem = peer_.ca_pem();
        options.timeout = 10s;
        auto client = infrastructure::http_api::HttpApiClient::create(options);
        // A fatal failure in the set-up makes the test framework skip the test body, so no test
        // runs against the recording port by mistake.
        ASSERT_TRUE(client) << client.error();
        use_port(*client);
    }
    FakePeer peer_;
};

TEST_F(StatsCommandsServiceTest, RoundTripsAListAndARecord) {
    // The path is registered in its encoded form and without the query, which is checked
    // separately through the recorded target.
    peer_.on("GET", "/v1/players/puuid%20one/match-history", FakeResponse::json(fixture("match_history.json")));
    peer_.on("GET", "/v1/matches/EUW1_7", FakeResponse::json(fixture("match_detail.json")));

    auto history = call("get_match_history", R"({"puuid":"puuid one","seasonCode":"S2025","limit":20000,"queueId":420})");
    ASSERT_TRUE(history.ok) << history.json;
    EXPECT_EQ(history.json, fixture("match_history.expected.json"));
    ASSERT_TRUE(peer_.last_request());
    // Shows both layers at work: the command lowers the limit from 20000 to 10000, and the client
    // encodes the space and leaves out the filters that were not given.
    EXPECT_EQ(peer_.last_request()->target, "/v1/players/puuid%20one/match-history?limit=10000&season=S2025&queueId=420");

    auto detail = call("get_match_detail", R"({"matchId":"EUW1_7"})");
    ASSERT_TRUE(detail.ok) << detail.json;
    EXPECT_EQ(detail.json, fixture("match_detail.expected.json"));
}

TEST_F(StatsCommandsServiceTest, SendsTheCleanedRiotId) {
    peer_.on("GET", "/v1/profile/by-riot-id", FakeResponse::json(fixture("profile.json")));
    // The untidy input must come out as the name "Le Chat" and the tag "EUW", without the stray
    // "#" and the outer spaces. The empty season is kept and sent as "season=".
    auto a = call("get_profile_by_riot_id", R"({"riotId":"  Le Chat  # #EUW ","seasonCode":""})");
    ASSERT_TRUE(a.ok) << a.json;
    EXPECT_EQ(a.json, fixture("profile.expected.json"));
    EXPECT_EQ(peer_.last_request()->target, "/v1/profile/by-riot-id?riotId=Le%20Chat%23EUW&season=");
}

TEST_F(StatsCommandsServiceTest, ServiceFailuresReachTheInterfaceUnchanged) {
    peer_.on("GET", "/v1/seasons", FakeResponse::text(std::string(600, 'z'), 503));
    auto unavailable = call("get_seasons");
    EXPECT_FALSE(unavailable.ok);
    // Of the 600 characters the client keeps 500, and the command adds and removes nothing.
    EXPECT_EQ(unavailable.error(), "API returned 503 Service Unavailable: " + std::string(500, 'z'));

    // No answer is registered for this player, so the service replies with its default 404.
    auto missing = call("get_profile", R"({"puuid":"nobody"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error(), "not found");

    auto none = call("get_profile", R"({"puuid":" "})");
    EXPECT_EQ(none.error(), kRiotIdText);
    // The seasons and the unknown player make two requests. The blank identifier was refused
    // before anything was sent, and neither failure was tried again.
    EXPECT_EQ(peer_.request_count(), 2u);
}

} // namespace
