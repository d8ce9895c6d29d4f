// The replay side in the real window, against the fake League client found
// through a lockfile: a replay event pushed by the client reaches the main
// page, and the eight replay commands answer from it.

#include "e2e_support.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;

namespace {

// Sets up a fake client over HTTP and WebSocket, starts the program against it, then follows one
// event and a series of commands through to the page, the disk and the log. The fake's routes, the
// replay files and the lockfile are in place before the session starts, because the program
// connects by itself. The test listens in the page before the fake pushes its event, and the order
// of the commands counts, since some results depend on earlier calls.
bool is_ok(const json::value& reply) { return reply.as_object().contains("ok"); }

// `peer_` comes first among the members and so is destroyed last, after the session that talks to
// it.
class Replays : public ::testing::Test {
protected:
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        home_ = std::make_unique<TempHome>();
        appdata_ = home_->root / "appdata";
        rofls_ = home_->root / "Replays";
        fs::create_directories(rofls_);
        // Ten bytes, the size the listing must report for game 42; game 43 is there to be deleted
        // and the text file to be ignored.
        std::ofstream(rofls_ / "EUW1-42.rofl") << "0123456789";
        std::ofstream(rofls_ / "EUW1-43.rofl") << "012";
        std::ofstream(rofls_ / "notes.txt") << "not a replay";
        // Gives the program the fake's real port and password; the file lies below `appdata_`,
        // which the session passes on as `LOCALAPPDATA`.
        quorvane::testing::write_file_atomically(appdata_ / "Riot Games" / "League of Legends" / "lockfile",
                                                 quorvane::testing::lockfile_text(peer_.port(), peer_.password(), 4242));

        peer_.on("GET", "/lol-replays/v1/configuration",
                 FakeResponse::json(R"({"gameVersion":"14.3.560.1234","isReplaysEnabled":true,)"
                                    R"("minutesUntilReplayConsideredLost":90})"));
        // This answer, not the pushed event, is what the metadata command reports: `checking` at
        // 55 comes back as `downloading` at 55.
        peer_.on("GET", "/lol-replays/v1/metadata/42",
                 FakeResponse::json(R"({"gameId":42,"state":"checking","downloadProgress":55})"));
        peer_.on("POST", "/lol-replays/v1/rofls/42/download/graceful", FakeResponse::with_status(204));
        peer_.on("POST", "/lol-replays/v1/rofls/42/watch", FakeResponse::with_status(204));
        // Serialized so that the path goes out as a quoted JSON string with its special characters
        // escaped.
        peer_.on("GET", "/lol-replays/v1/rofls/path", FakeResponse::json(json::serialize(json::value(rofls_.string()))));
        peer_.on("POST", "/lol-replays/v1/rofls/scan", FakeResponse::with_status(204));

        session_ = std::make_unique<Session>(*home_, name(), std::map<std::string, std::string>{{"LOCALAPPDATA", appdata_.string()}});
    }
    void TearDown() override {
        // GoogleTest runs this even when `SetUp` stopped early, when there may be no session yet.
        if (session_) session_->screenshot();
    }
    static std::string name() {
        return std::string("replays-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    Session& s() { return *session_; }

    FakePeer peer_;
    std::unique_ptr<TempHome> home_;
    fs::path appdata_, rofls_;
    std::unique_ptr<Session> session_;
};

TEST_F(Replays, AClientEventReachesTheMainPageAndTheCommandsAnswer) {
    // Wraps the page's event function, keeping each call and passing it on to the earlier
    // function. The wrapper is installed before the listen request, so no event slips by in
    // between.
    const std::string recorder =
        "const prev = window.__QUORVANE_EVENT__;"
        "window.__e2e_events = [];"
        "window.__QUORVANE_EVENT__ = (n, p) => { window.__e2e_events.push([n, p]); if (prev) prev(n, p); };"
        "return JSON.parse(await window.webkit.messageHandlers.quorvane.postMessage("
        "  {cmd: 'plugin:event|listen', args: {event: 'replay:metadata-changed', handler: 4343}}));";
    auto listening = s().eval_in("main", recorder);
    ASSERT_TRUE(is_ok(listening)) << json::serialize(listening);

    // The program subscribes on its own as soon as it runs.
    ASSERT_TRUE(peer_.wait_for_ws_messages(1, 30s));
    EXPECT_EQ(peer_.ws_messages().at(0), R"([5,"OnJsonApiEvent_lol-replays_v1_metadata"])");
    peer_.ws_send(R"([8,"OnJsonApiEvent_lol-replays_v1_metadata",{"uri":"/lol-replays/v1/metadata/42",)"
                  R"("eventType":"Update","data":{"gameId":42,"state":"found","downloadProgress":100}}])");

    json::value got = nullptr;
    for (int i = 0; i < 100; ++i) {
        got = s().eval_in("main", "return window.__e2e_events;");
        if (got.is_array() && !got.as_array().empty()) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(got.is_array() && got.as_array().size() == 1) << json::serialize(got);
    EXPECT_EQ(got.as_array()[0].as_array()[0].as_string(), "replay:metadata-changed");
    // The payload arrives as JSON text and carries just the id; state and progress are left to the
    // metadata command.
    EXPECT_EQ(json::parse(got.as_array()[0].as_array()[1].as_string()), json::parse(R"({"gameId":42})"));

    struct Call {
        const char* command;
        json::object args;
        // A null pointer means that only success is checked, while the text "null" demands a JSON
        // null.
        const char* expected;
    };
    // Order matters: the perspective is saved before it is read back, and game 43 is deleted
    // before the listing below counts the files. Game 7 has no route in the fake, yet its metadata
    // must come back as `available` at 0.
    const std::vector<Call> calls = {
        {"get_replay_config", {},
         R"({"gameVersion":"14.3.560.1234","isReplaysEnabled":true,"isPlayingGame":false,"isPlayingReplay":false,"minutesUntilLost":90})"},
        {"get_replay_metadata", {{"gameId", 42}}, R"({"gameId":42,"uiState":"downloading","downloadProgress":55})"},
        {"get_replay_metadata", {{"gameId", 7}}, R"({"gameId":7,"uiState":"available","downloadProgress":0})"},
        {"download_replay", {{"gameId", 42}}, "null"},
        {"watch_replay", {{"gameId", 42}}, "null"},
        {"list_local_replays", {}, nullptr},
        {"delete_replay", {{"gameId", 43}}, "null"},
        {"save_replay_perspective", {{"gameId", 42}, {"gameName", "Nova"}, {"tagLine", "EUW"}}, "null"},
        {"get_replay_perspectives", {}, R"([{"gameId":42,"gameName":"Nova","tagLine":"EUW"}])"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.command);
        auto reply = s().invoke(c.command, c.args);
        ASSERT_TRUE(is_ok(reply)) << json::serialize(reply);
        if (c.expected) {
            EXPECT_EQ(reply.at("ok"), json::parse(c.expected));
        }
    }
    auto listed = s().invoke("list_local_replays");
    ASSERT_TRUE(is_ok(listed)) << json::serialize(listed);
    ASSERT_EQ(listed.at("ok").as_array().size(), 1u) << json::serialize(listed);
    EXPECT_EQ(listed.at("ok").as_array()[0].at("gameId"), json::value(42));
    EXPECT_EQ(listed.at("ok").as_array()[0].at("sizeBytes"), json::value(10));
    EXPECT_FALSE(fs::exists(rofls_ / "EUW1-43.rofl"));

    auto missing = s().invoke("delete_replay", {{"gameId", 99}});
    EXPECT_EQ(json::serialize(missing), R"({"error":"infrastructure failure: aucun .rofl trouvé pour gameId 99"})");

    // The requests the client saw, with the bodies it expects.
    bool download_seen = false;
    // The flag is overwritten at each match, so the last such request decides.
    for (const auto& r : peer_.requests())
        if (r.target == "/lol-replays/v1/rofls/42/download/graceful")
            download_seen = r.method == "POST" && r.body == R"({"componentType":"match-history"})";
    EXPECT_TRUE(download_seen);

    ASSERT_TRUE(s().wait_for_log("download_replay LCU graceful accepted", 10s)) << s().log();
    const std::string log = s().log();
    EXPECT_NE(log.find("LCU WS replay events connected"), std::string::npos);
    EXPECT_NE(log.find("download_replay invoked game_id=\"42\""), std::string::npos);
    // The program gets this password from the lockfile but must not write it to its log.
    EXPECT_EQ(log.find(peer_.password()), std::string::npos);
}

} // namespace
