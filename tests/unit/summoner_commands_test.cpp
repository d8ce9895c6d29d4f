// The three summoner commands: called directly with scripted ports, and
// through the dispatcher against the fake League client and a real
// settings.json in a temporary folder.

#include "presentation/commands/lcu.hpp"

#include "infrastructure/lcu/adapter.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "lib/dispatch.hpp"
#include "support/headless_app.hpp"
#include "base/runtime.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

using namespace std::chrono_literals;
namespace cmd = quorvane::presentation::commands;
using quorvane::domain::CurrentSummonerInfo;
using quorvane::domain::DomainError;
using quorvane::domain::Result;
using quorvane::domain::Task;
using quorvane::base::run_sync;
using quorvane::presentation::AppState;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;
using quorvane::testing::ScopedLocalAppData;
using quorvane::testing::TempDir;

namespace {

// An LcuPort that answers what the test says.
class ScriptedLcu final : public quorvane::domain::LcuPort {
public:
    // Starts as a success holding no summoner. A test assigns a summoner or a std::unexpected
    // here, and calls made afterwards answer with it until it is assigned again.
    Result<std::optional<CurrentSummonerInfo>> summoner = std::optional<CurrentSummonerInfo>{};
    int calls = 0;

    Task<std::optional<CurrentSummonerInfo>> current_summoner() override {
        ++calls;
        co_return summoner;
    }
    // Answers success without a session and leaves calls alone, so that counter stands for
    // current_summoner alone.
    Task<std::optional<quorvane::domain::GameflowSession>> gameflow_session() override {
        co_return std::optional<quorvane::domain::GameflowSession>{};
    }
};

// Binary mode keeps the bytes as they are on disk, so two reads can be compared byte for byte. A
// file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The name holds a non-ASCII letter, so the save and load test also takes such text through the
// store.
const CurrentSummonerInfo kNova{"3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60", "Nova Lumière", "EUW", 287, 5367};

class SummonerCommands : public ::testing::Test {
protected:
    SummonerCommands() {
        app = std::make_shared<quorvane::testing::HeadlessApp>(data.path());
        lcu = std::make_shared<ScriptedLcu>();
        settings = std::make_shared<quorvane::infrastructure::SettingsStoreAdapter>(app);
        // The state shares the very object the fixture keeps in lcu, so a test can change the
        // scripted answer after the state is built and the next command sees it.
        state.lcu = lcu;
        state.summoner_cache = settings;
    }

    // Declared first, so the folder exists before the constructor body builds the app on its path,
    // and is destroyed after the fixture's other members.
    TempDir data;
    std::shared_ptr<quorvane::testing::HeadlessApp> app;
    std::shared_ptr<ScriptedLcu> lcu;
    std::shared_ptr<quorvane::infrastructure::SettingsStoreAdapter> settings;
    AppState state;
};

TEST_F(SummonerCommands, CurrentSummonerPassesTheAnswerOn) {
    auto none = run_sync(cmd::get_current_summoner(state));
    ASSERT_TRUE(none.has_value()) << none.error().text();
    EXPECT_FALSE(none->has_value());

    // The same state is used again with a new scripted answer. The count of 2 below shows that the
    // command asks the port on each call instead of keeping the first answer.
    lcu->summoner = std::optional<CurrentSummonerInfo>(kNova);
    auto some = run_sync(cmd::get_current_summoner(state));
    ASSERT_TRUE(some.has_value()) << some.error().text();
    EXPECT_EQ(*some, std::optional<CurrentSummonerInfo>(kNova));
    EXPECT_EQ(lcu->calls, 2);
}

// An infrastructure error from this command shows its bare message, without the "infrastructure
// failure: " prefix that the cached summoner commands give for a store that cannot be opened.
TEST_F(SummonerCommands, CurrentSummonerErrorsAreMapped) {
    const std::pair<DomainError, std::string> table[] = {
        {DomainError::infrastructure("LCU request: connect to 127.0.0.1:1 failed: Connection refused"),
         "LCU request: connect to 127.0.0.1:1 failed: Connection refused"},
        {DomainError::infrastructure("lockfile invalide"), "lockfile invalide"},
        {DomainError::not_found(), "not found"},
    };
    for (const auto& [error, text] : table) {
        // Turns the scripted port into a failing one; the error travels through the command's own
        // mapping before its text is compared.
        lcu->summoner = std::unexpected(error);
        auto r = run_sync(cmd::get_current_summoner(state));
        ASSERT_FALSE(r.has_value()) << text;
        EXPECT_EQ(r.error().text(), text);
    }
}

TEST_F(SummonerCommands, SaveThenLoadGivesTheSameFiveValues) {
    // Nothing saved yet is a success with an empty optional, so callers can tell it apart from a
    // store that failed.
    auto empty = run_sync(cmd::load_cached_summoner(state));
    ASSERT_TRUE(empty.has_value()) << empty.error().text();
    EXPECT_FALSE(empty->has_value());

    auto saved = run_sync(cmd::save_cached_summoner(kNova, state));
    ASSERT_TRUE(saved.has_value()) << saved.error().text();
    auto loaded = run_sync(cmd::load_cached_summoner(state));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    EXPECT_EQ(*loaded, std::optional<CurrentSummonerInfo>(kNova));

    // A second save must replace the whole record. The zero numbers have to come back as zeros
    // inside a present record, not as a missing summoner.
    const CurrentSummonerInfo other{"p-2", "", "", 0, 0};
    ASSERT_TRUE(run_sync(cmd::save_cached_summoner(other, state)).has_value());
    auto replaced = run_sync(cmd::load_cached_summoner(state));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(*replaced, std::optional<CurrentSummonerInfo>(other));
}

TEST(SummonerCommandsStore, AStoreThatCannotBeOpenedIsADisplayedFailure) {
    TempDir data;
    // settings.json is a folder: the store cannot be read at all.
    std::filesystem::create_directories(data.path() / "settings.json");
    // The folder named settings.json is already in place here, so the app and the adapter meet it
    // whenever they first open the file. No lcu is set because only the cache commands run.
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(data.path());
    AppState state;
    state.summoner_cache = std::make_shared<quorvane::infrastructure::SettingsStoreAdapter>(app);

    auto loaded = run_sync(cmd::load_cached_summoner(state));
    ASSERT_FALSE(loaded.has_value());
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    // What follows the prefix is left open.
    EXPECT_EQ(loaded.error().text().rfind("infrastructure failure: store: ", 0), 0u) << loaded.error().text();
    // Saving must report the failure as well, rather than pass as a success that stored nothing.
    auto saved = run_sync(cmd::save_cached_summoner(kNova, state));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().text().rfind("infrastructure failure: store: ", 0), 0u) << saved.error().text();
}

// --- through the dispatcher ---------------------------------------------------------------

struct Answer {
    bool ok = false;
    // The answer as JSON text, for errors too: an error message arrives as a JSON string with its
    // quotes included.
    std::string json;
};

// Sends one command through the dispatcher and blocks until it answers. The promise is shared with
// the respond callback, so an answer that comes after the wait has given up still finds a live
// promise. The callback may run only once, since a second set_value throws.
Answer invoke(const quorvane::platform::AppHandle& app, std::string name, boost::json::value args = boost::json::object{}) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    quorvane::platform::Invocation inv;
    inv.name = std::move(name);
    inv.args = std::move(args);
    inv.app = app;
    inv.respond = [promise](bool ok, std::string json) { promise->set_value(Answer{ok, std::move(json)}); };
    EXPECT_TRUE(quorvane::lib::dispatch_command(std::move(inv)));
    // The 20 s wait is longer than either 10 s deadline given to the LcuAdapter below. A command
    // that stays silent becomes a failed Answer instead of hanging the test run.
    if (future.wait_for(20s) != std::future_status::ready) return Answer{false, "<no answer>"};
    return future.get();
}

class DispatchedSummonerCommands : public ::testing::Test {
protected:
    DispatchedSummonerCommands() {
        app = std::make_shared<quorvane::testing::HeadlessApp>(data.path());
        auto state = std::make_shared<AppState>();
        state->lcu = std::make_shared<quorvane::infrastructure::lcu::LcuAdapter>(
            quorvane::infrastructure::lcu::LcuDeadlines{10s, 10s});
        state->summoner_cache = std::make_shared<quorvane::infrastructure::SettingsStoreAdapter>(app);
        // The tests never hand the state to a command themselves; invoke passes only the app, so
        // the state has to be registered here before the first command.
        app->manage_state(state);
    }

    std::filesystem::path settings_file() const { return data.path() / "settings.json"; }

    TempDir data;
    ScopedLocalAppData appdata;
    FakePeer peer;
    std::shared_ptr<quorvane::testing::HeadlessApp> app;
};

TEST_F(DispatchedSummonerCommands, CurrentSummonerWithAndWithoutLockfile) {
    // No lockfile has been written yet. A closed client counts as a success answering null, not as
    // an error.
    const Answer closed = invoke(app, "get_current_summoner");
    EXPECT_TRUE(closed.ok) << closed.json;
    EXPECT_EQ(closed.json, "null");

    appdata.write_lockfile(peer);
    // The answer's Nova and EUW are the two halves of displayName "Nova#EUW" around the #.
    // accountId and rerollPoints are not carried over.
    peer.on("GET", "/lol-summoner/v1/current-summoner",
            FakeResponse::json(R"({"accountId":1,"displayName":"Nova#EUW","gameName":"","tagLine":"",)"
                               R"("puuid":"p-1","summonerLevel":31,"profileIconId":29,"rerollPoints":{"numberOfRolls":0}})"));
    const Answer open = invoke(app, "get_current_summoner");
    EXPECT_TRUE(open.ok) << open.json;
    // Compared as text, so the order of the keys is fixed along with their values.
    EXPECT_EQ(open.json, R"({"puuid":"p-1","gameName":"Nova","tagLine":"EUW","summonerLevel":31,"profileIconId":29})");

    // The same route now fails. The message joins the status line and the body, and it is quoted
    // because errors are JSON too.
    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::text("oops", 500));
    const Answer failed = invoke(app, "get_current_summoner");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.json, R"("LCU 500 Internal Server Error: oops")");
}

TEST_F(DispatchedSummonerCommands, CachedSummonerRoundTripAndRefusedArguments) {
    const Answer nothing = invoke(app, "load_cached_summoner");
    EXPECT_TRUE(nothing.ok) << nothing.json;
    EXPECT_EQ(nothing.json, "null");

    const std::string nova = R"({"puuid":"p-1","gameName":"Nova","tagLine":"EUW","summonerLevel":31,"profileIconId":29})";
    boost::json::object args;
    args["summoner"] = boost::json::parse(nova);
    const Answer saved = invoke(app, "save_cached_summoner", args);
    EXPECT_TRUE(saved.ok) << saved.json;
    // A command with nothing to return still answers, with null.
    EXPECT_EQ(saved.json, "null");
    const Answer loaded = invoke(app, "load_cached_summoner");
    EXPECT_TRUE(loaded.ok) << loaded.json;
    EXPECT_EQ(loaded.json, nova);

    // Taken after a good save. The check for emptiness matters: two failed reads would both be
    // empty, and the comparisons in the loop would then pass without proving anything.
    const std::string before = read_file(settings_file());
    ASSERT_FALSE(before.empty());
    // In order: a missing profileIconId, a fractional level, a null puuid, a string in place of
    // the record, a null record and no argument at all.
    const char* refused[] = {
        R"({"summoner":{"puuid":"p-2","gameName":"A","tagLine":"B","summonerLevel":1}})",
        R"({"summoner":{"puuid":"p-2","gameName":"A","tagLine":"B","summonerLevel":1.5,"profileIconId":2}})",
        R"({"summoner":{"puuid":null,"gameName":"A","tagLine":"B","summonerLevel":1,"profileIconId":2}})",
        R"({"summoner":"p-2"})",
        R"({"summoner":null})",
        R"({})",
    };
    for (const char* bad : refused) {
        const Answer r = invoke(app, "save_cached_summoner", boost::json::parse(bad));
        EXPECT_FALSE(r.ok) << bad;
        // The error has to name the argument at fault. The unchanged bytes below show that the
        // refusal came before the file was touched.
        EXPECT_NE(r.json.find("summoner"), std::string::npos) << r.json;
        EXPECT_EQ(read_file(settings_file()), before) << bad;
    }
    const Answer still = invoke(app, "load_cached_summoner");
    EXPECT_EQ(still.json, nova);
}

} // namespace
