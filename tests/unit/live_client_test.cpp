// The running game's Live Client Data API, against the fake peer on an
// ephemeral port in place of 2999.

#include "infrastructure/live_client/adapter.hpp"
#include "base/runtime.hpp"

#include "fixtures/fake_peer.hpp"
#include "standalone_peer.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include "peer_test_support.hpp"

#include <chrono>

using namespace std::chrono_literals;
using quorvane::domain::DomainError;
using quorvane::domain::LiveEvent;
using quorvane::infrastructure::live_client::EventDataDto;
using quorvane::infrastructure::live_client::fold_stolen;
using quorvane::infrastructure::live_client::LiveClientAdapter;
using quorvane::infrastructure::live_client::LiveClientOptions;
using quorvane::infrastructure::live_client::StolenFlag;
using quorvane::base::run_sync;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;

using quorvane::testing::error_text;
using quorvane::testing::refused_port;
using quorvane::testing::starts_with;

namespace {


// An event list in the shape the game sends it: every event has the keys of
// its kind, most of which the program does not read.
constexpr std::string_view kRealEvents = R"({"Events":[
  {"EventID":0,"EventName":"GameStart","EventTime":0.03182879835367203},
  {"EventID":1,"EventName":"MinionsSpawning","EventTime":65.00771331787109},
  {"EventID":2,"EventName":"FirstBlood","EventTime":677.7825317382812,"Recipient":"Nova Lumière"},
  {"EventID":3,"EventName":"ChampionKill","EventTime":677.7825317382812,"VictimName":"Orion","KillerName":"Nova Lumière","Assisters":["Lyra","Vega"]},
  {"EventID":4,"EventName":"Multikill","EventTime":681.2301025390625,"KillerName":"Nova Lumière","KillStreak":2},
  {"EventID":5,"EventName":"DragonKill","EventTime":905.1279907226562,"DragonType":"Fire","Stolen":"False","KillerName":"Vega","Assisters":["Nova Lumière"]},
  {"EventID":6,"EventName":"HeraldKill","EventTime":960.5,"Stolen":"True","KillerName":"Orion","Assisters":[]},
  {"EventID":7,"EventName":"FirstBrick","EventTime":1012.75,"KillerName":"Lyra"},
  {"EventID":8,"EventName":"TurretKilled","EventTime":1012.75,"TurretKilled":"Turret_T2_R_03_A","KillerName":"Lyra","Assisters":["Nova Lumière","Vega"]},
  {"EventID":9,"EventName":"InhibKilled","EventTime":1544.0,"InhibKilled":"Barracks_T2_C1","KillerName":"Minion_T1L1S08N0124","Assisters":[]},
  {"EventID":10,"EventName":"Ace","EventTime":1601.125,"Acer":"Nova Lumière","AcingTeam":"ORDER"},
  {"EventID":11,"EventName":"BaronKill","EventTime":1620,"Stolen":"False","KillerName":"Nova Lumière","Assisters":["Vega"]}
]})";

// GoogleTest builds a new fixture object for each test, so each one starts with its own peer and
// with no routes left over from another. The helpers build a new adapter per call from the peer's
// port, so a test sets the route first and then calls.
class LiveClient : public ::testing::Test {
protected:
    // Generous where an answer is expected, short where the peer stalls.
    LiveClientAdapter adapter() const { return LiveClientAdapter(LiveClientOptions{peer.port(), 10s}); }
    // 1500 ms lies well below the 8 s head delay used below, so the client gives up before the
    // peer answers. Tests that expect an answer keep the 10 s limit and don't fail on a slow
    // machine.
    LiveClientAdapter impatient() const { return LiveClientAdapter(LiveClientOptions{peer.port(), 1500ms}); }

    // The result has three outcomes: an error in the outer Result, an empty optional when there is
    // no game to ask, and a list, which may be empty. The temporary adapter lives until the end of
    // the return expression, so it is still there while run_sync waits.
    quorvane::domain::Result<std::optional<std::vector<LiveEvent>>> events(std::int64_t last_id) {
        return run_sync(adapter().events_since(last_id));
    }
    // Several tests call this in a loop and count on the newest body replacing the one before it.
    void serve_events(std::string body) { peer.on("GET", "/liveclientdata/eventdata", FakeResponse::json(std::move(body))); }

    // Serves the body, asks for the events after last_id and returns just their ids in the order
    // received. ASSERT macros need a function returning void, so a failed call is recorded with
    // EXPECT and an empty vector comes back. An empty result is therefore only meaningful when no
    // failure was recorded beside it.
    std::vector<std::int64_t> ids(std::string body, std::int64_t last_id) {
        serve_events(std::move(body));
        auto r = events(last_id);
        EXPECT_TRUE(r.has_value() && r->has_value()) << (r ? "absent" : error_text(r.error()));
        std::vector<std::int64_t> out;
        // EXPECT does not leave the function, so both layers are tested again before they are
        // dereferenced.
        if (r && *r)
            for (const auto& e : **r) out.push_back(e.event_id);
        return out;
    }

    // The adapters take only the port number from it, so it has to stay alive for as long as a
    // request may run.
    FakePeer peer;
};

// A refused connection is the normal state when no game is running. All three calls must report it
// as success with an empty optional, so that a caller can tell "no game" from "the game answered
// badly".
TEST(LiveClientOffline, NoGameGivesNothingAndNoFailure) {
    LiveClientAdapter adapter(LiveClientOptions{refused_port(), 400ms});
    auto e = run_sync(adapter.events_since(-1));
    ASSERT_TRUE(e.has_value()) << error_text(e.error());
    // The outer Result was checked above; this looks at the optional inside it.
    EXPECT_FALSE(e->has_value());
    auto t = run_sync(adapter.game_time());
    ASSERT_TRUE(t.has_value()) << error_text(t.error());
    EXPECT_FALSE(t->has_value());
    auto n = run_sync(adapter.active_player_name());
    ASSERT_TRUE(n.has_value()) << error_text(n.error());
    EXPECT_FALSE(n->has_value());
}

// Like a refused connection, an answer with a status outside success counts as no game. No route
// is registered in this test, so the default response serves all three endpoints.
TEST_F(LiveClient, StatusesOutsideSuccessAndLateHeadsGiveNothing) {
    // 301 is in the list because a redirect gives no data either.
    for (unsigned status : {404u, 503u, 500u, 301u}) {
        // The body says 404 in all four rounds while the real status changes. It is also valid
        // JSON without an Events key, which under a success status would read as an empty list, so
        // an absent result shows that the status was looked at first.
        peer.set_default(FakeResponse::json(R"({"errorCode":"RESOURCE_NOT_FOUND","httpStatus":404})", status));
        auto e = events(-1);
        ASSERT_TRUE(e.has_value()) << status << ": " << error_text(e.error());
        EXPECT_FALSE(e->has_value()) << status;
        auto t = run_sync(adapter().game_time());
        ASSERT_TRUE(t.has_value()) << status;
        EXPECT_FALSE(t->has_value()) << status;
        auto n = run_sync(adapter().active_player_name());
        ASSERT_TRUE(n.has_value()) << status;
        EXPECT_FALSE(n->has_value()) << status;
    }
    // The body is valid, but its head comes after 8 s against a limit of 1.5 s. Running out of
    // time before the head is treated as absence; once the body has begun, the same delay is a
    // failure, as AStalledBodyIsAFailureNotAbsent shows.
    peer.set_default(FakeResponse::json(R"({"Events":[]})").delay_head(8s));
    auto late = run_sync(impatient().events_since(-1));
    ASSERT_TRUE(late.has_value()) << error_text(late.error());
    EXPECT_FALSE(late->has_value());
}

// The peer records what it receives, so the call has to finish before last_request is read.
TEST_F(LiveClient, RequestsCarryNoAuthentication) {
    serve_events(R"({"Events":[]})");
    ASSERT_TRUE(events(-1).has_value());
    auto r = peer.last_request();
    // Stops here if nothing was recorded, because the lines below dereference the request.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->target, "/liveclientdata/eventdata");
    EXPECT_FALSE(r->header("authorization").has_value());
}

// A missing Events key means the same as an empty array, and unknown keys are ignored. The list
// must be present though empty, since an absent one would mean that no game is running. An Events
// key holding null is different and fails, see OneBadEventLosesTheWholeAnswer.
TEST_F(LiveClient, EmptyAnswersGiveAPresentEmptyList) {
    for (const char* body : {"{}", R"({"Events":[]})", R"({"Events":[],"Extra":{"x":[1,2]}})"}) {
        serve_events(body);
        auto r = events(-1);
        ASSERT_TRUE(r.has_value()) << body << ": " << error_text(r.error());
        ASSERT_TRUE(r->has_value()) << body;
        EXPECT_TRUE((*r)->empty()) << body;
    }
}

// The filter keeps ids strictly greater than last_id. It neither sorts nor removes duplicates, so
// the output is the input with some entries left out.
TEST_F(LiveClient, LastIdFilterKeepsTheGamesOrder) {
    const std::string ascending = R"({"Events":[{"EventID":0,"EventName":"a","EventTime":1},{"EventID":1,"EventName":"b","EventTime":2},)"
                                  R"({"EventID":2,"EventName":"c","EventTime":3}]})";
    // The ids here are 5, 2, 9, 5, -4: out of order, with one repeated and one negative.
    const std::string shuffled = R"({"Events":[{"EventID":5,"EventName":"a","EventTime":1},{"EventID":2,"EventName":"b","EventTime":2},)"
                                 R"({"EventID":9,"EventName":"c","EventTime":3},{"EventID":5,"EventName":"d","EventTime":4},)"
                                 R"({"EventID":-4,"EventName":"e","EventTime":5}]})";
    using V = std::vector<std::int64_t>;
    // Ids start at 0 in this list, so -1 asks for everything, while 0 already drops the first
    // event.
    EXPECT_EQ(ids(ascending, -1), (V{0, 1, 2}));
    EXPECT_EQ(ids(ascending, 0), (V{1, 2}));
    EXPECT_EQ(ids(ascending, 1), (V{2}));
    // A last_id equal to the highest id, or beyond it, gives a present and empty list; ids() would
    // record a failure if it were absent.
    EXPECT_EQ(ids(ascending, 2), V{});
    EXPECT_EQ(ids(ascending, 100), V{});
    // 2 is dropped because it is not greater than itself and -4 because it is smaller. Both events
    // with id 5 stay, on either side of 9.
    EXPECT_EQ(ids(shuffled, 2), (V{5, 9, 5}));
    // Negative ids are compared like any other: -4 is greater than -5, so nothing is dropped.
    EXPECT_EQ(ids(shuffled, -5), (V{5, 2, 9, 5, -4}));
    // The smallest 64-bit value is a valid last_id too and lets all five through.
    EXPECT_EQ(ids(shuffled, std::numeric_limits<std::int64_t>::min()), (V{5, 2, 9, 5, -4}));
}

// Asking for events after id 1 drops GameStart and MinionsSpawning, so 10 of the 12 remain and
// list[i] holds the event with id i + 2. The indexes below depend on that.
TEST_F(LiveClient, ReadsTheRealShape) {
    serve_events(std::string(kRealEvents));
    auto r = events(1);
    ASSERT_TRUE(r.has_value()) << error_text(r.error());
    ASSERT_TRUE(r->has_value());
    const auto& list = **r;
    ASSERT_EQ(list.size(), 10u);

    // Comparing whole events also checks the fields left unset here: a value that slipped into
    // killer_name or assisters would make the two unequal.
    LiveEvent first_blood;
    first_blood.event_id = 2;
    first_blood.event_name = "FirstBlood";
    first_blood.event_time = 677.7825317382812;
    first_blood.recipient = "Nova Lumière";
    EXPECT_EQ(list[0], first_blood);

    // Killer, victim and assisters each come from a key of their own, and the assisters keep the
    // order of the array.
    LiveEvent kill;
    kill.event_id = 3;
    kill.event_name = "ChampionKill";
    kill.event_time = 677.7825317382812;
    kill.killer_name = "Nova Lumière";
    kill.victim_name = "Orion";
    kill.assisters = {"Lyra", "Vega"};
    EXPECT_EQ(list[1], kill);

    // Id 4, the Multikill.
    EXPECT_EQ(list[2].kill_streak, 2);
    EXPECT_EQ(list[3].dragon_type, "Fire");
    // Id 5 carries the string "False", not a JSON boolean. It must not count as true merely
    // because the key is there.
    EXPECT_FALSE(list[3].stolen);
    EXPECT_TRUE(list[4].stolen);
    // Id 6 has an empty Assisters array, which reads the same as a missing one.
    EXPECT_EQ(list[4].assisters, std::vector<std::string>{});
    // Id 10 is the Ace, which names its player under Acer. That key must not end up in
    // killer_name.
    EXPECT_FALSE(list[8].killer_name.has_value());
    EXPECT_EQ(list[9].event_name, "BaronKill");
    // The game wrote this time without a fraction, as 1620, and an integer must still be accepted
    // as a time.
    EXPECT_EQ(list[9].event_time, 1620.0);
    EXPECT_FALSE(list[9].stolen);
}

// A flag holds either a boolean or a string. Only the four letters of "true", in any mix of ASCII
// case, fold to true; there is no trimming and no prefix match, so " true", "tru" and "truee" are
// false. An unknown string is false rather than an error.
TEST(StolenFold, Table) {
    const std::pair<std::optional<StolenFlag>, bool> table[] = {
        {std::nullopt, false},
        {StolenFlag{true}, true},
        {StolenFlag{false}, false},
        {StolenFlag{std::string("true")}, true},
        {StolenFlag{std::string("True")}, true},
        {StolenFlag{std::string("TRUE")}, true},
        {StolenFlag{std::string("tRuE")}, true},
        {StolenFlag{std::string("False")}, false},
        {StolenFlag{std::string("false")}, false},
        {StolenFlag{std::string("")}, false},
        {StolenFlag{std::string("yes")}, false},
        {StolenFlag{std::string("1")}, false},
        {StolenFlag{std::string(" true")}, false},
        {StolenFlag{std::string("true ")}, false},
        {StolenFlag{std::string("truee")}, false},
        {StolenFlag{std::string("tru")}, false},
        // Non-ASCII letters are not folded.
        {StolenFlag{std::string("tru\xC3\x89")}, false},
    };
    // On failure the message shows which alternative the flag held, with 9 standing for no flag at
    // all.
    for (const auto& [flag, want] : table) EXPECT_EQ(fold_stolen(flag), want) << ::testing::PrintToString(flag ? flag->value.index() : 9);
}

// The same folding seen through the whole JSON path. A boolean, a string or null is accepted. An
// expected nullopt means that the value has a type the parser refuses, such as the number 1, and
// then the whole answer fails.
TEST_F(LiveClient, StolenAsTheGameWritesIt) {
    const std::pair<const char*, std::optional<bool>> table[] = {
        {R"(true)", true},  {R"(false)", false}, {R"("True")", true},  {R"("False")", false},
        {R"("TRUE")", true}, {R"(null)", false},  {R"(1)", std::nullopt}, {R"([true])", std::nullopt},
        {R"({"v":true})", std::nullopt},
    };
    for (const auto& [value, want] : table) {
        // The value is pasted into the JSON as it stands, which is why the strings in the table
        // carry their own quotes.
        serve_events(std::string(R"({"Events":[{"EventID":1,"EventName":"DragonKill","EventTime":2.5,"Stolen":)") + value + "}]}");
        auto r = events(-1);
        if (!want) {
            ASSERT_FALSE(r.has_value()) << value;
            EXPECT_TRUE(starts_with(error_text(r.error()), "eventdata json: ")) << error_text(r.error());
            // An error holds no list, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(r.has_value() && r->has_value()) << value;
        ASSERT_EQ((*r)->size(), 1u);
        EXPECT_EQ((*r)->front().stolen, *want) << value;
    }
}

// Parsing is all or nothing. In the first body event 1 is complete and event 2 lacks EventTime,
// yet no list with event 1 comes back. EventID, EventName and EventTime are required and not
// nullable. An id must be written as an integer, so 1.0 and 1e3 fail although their values are
// whole. A repeated key, text after the document and an empty body fail too.
TEST_F(LiveClient, OneBadEventLosesTheWholeAnswer) {
    const char* bad[] = {
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":1},{"EventID":2,"EventName":"b"}]})",
        R"({"Events":[{"EventName":"a","EventTime":1}]})",
        R"({"Events":[{"EventID":1,"EventTime":1}]})",
        R"({"Events":[{"EventID":null,"EventName":"a","EventTime":1}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":null}]})",
        R"({"Events":[{"EventID":1.0,"EventName":"a","EventTime":1}]})",
        R"({"Events":[{"EventID":1e3,"EventName":"a","EventTime":1}]})",
        R"({"Events":[{"EventID":"1","EventName":"a","EventTime":1}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":"1"}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":1,"Assisters":null}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":1,"Assisters":[null]}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventTime":1,"KillStreak":2.5}]})",
        R"({"Events":[{"EventID":1,"EventName":"a","EventName":"b","EventTime":1}]})",
        R"({"Events":null})",
        R"({"Events":{}})",
        R"({"Events":[]} trailing)",
        R"([])",
        "",
    };
    for (const char* body : bad) {
        serve_events(body);
        auto r = events(-1);
        ASSERT_FALSE(r.has_value()) << body;
        EXPECT_TRUE(starts_with(error_text(r.error()), "eventdata json: ")) << error_text(r.error());
        // Something must follow the prefix, so that the message says what was wrong and not just
        // where.
        EXPECT_GT(error_text(r.error()).size(), std::string("eventdata json: ").size());
    }
}

// For the optional scalar keys null means the same as missing: the first event has them as null,
// the second leaves them out, and both must read alike. Assisters is left out of both, because
// null is an error for that key.
TEST_F(LiveClient, OptionalKeysMissingOrNull) {
    serve_events(R"({"Events":[{"EventID":1,"EventName":"ChampionKill","EventTime":3,"KillerName":null,"VictimName":null,)"
                 R"("Recipient":null,"DragonType":null,"KillStreak":null,"Stolen":null},)"
                 R"({"EventID":2,"EventName":"ChampionKill","EventTime":4}]})");
    auto r = events(-1);
    ASSERT_TRUE(r.has_value() && r->has_value()) << (r ? "absent" : error_text(r.error()));
    ASSERT_EQ((*r)->size(), 2u);
    for (const LiveEvent& e : **r) {
        EXPECT_FALSE(e.killer_name || e.victim_name || e.recipient || e.dragon_type || e.kill_streak) << e.event_id;
        EXPECT_TRUE(e.assisters.empty());
        EXPECT_FALSE(e.stolen);
    }
}

// A missing gameTime gives 0.0, but a null or a string is an error, so a caller sees zero only
// when the key is missing or really zero. An expected nullopt stands for an error here, not for
// absence.
TEST_F(LiveClient, GameStats) {
    const std::pair<const char*, std::optional<double>> table[] = {
        {"{}", 0.0},
        {R"({"gameTime":812.5})", 812.5},
        {R"({"gameTime":1200})", 1200.0},
        {R"({"gameMode":"CLASSIC","gameTime":677.7825317382812,"mapName":"Map11","mapNumber":11,"mapTerrain":"Infernal"})", 677.7825317382812},
        {R"({"gameTime":null})", std::nullopt},
        {R"({"gameTime":"812"})", std::nullopt},
        {"[", std::nullopt},
    };
    for (const auto& [body, want] : table) {
        peer.on("GET", "/liveclientdata/gamestats", FakeResponse::json(body));
        auto r = run_sync(adapter().game_time());
        if (!want) {
            ASSERT_FALSE(r.has_value()) << body;
            EXPECT_TRUE(starts_with(error_text(r.error()), "gamestats json: ")) << error_text(r.error());
            continue;
        }
        ASSERT_TRUE(r.has_value() && r->has_value()) << body;
        // Comparing doubles exactly is fine, as both sides come from the same decimal number.
        EXPECT_EQ(**r, *want) << body;
    }
}

// Unlike in the GameStats table, an expected nullopt means absent with no error: an empty name
// counts as no name. Blanks around a name are kept, so "  spaced  " comes back unchanged.
TEST_F(LiveClient, ActivePlayerName) {
    const std::pair<const char*, std::optional<std::string>> present[] = {
        {R"("Nova Lumière#EUW")", "Nova Lumière#EUW"},
        {R"("  spaced  ")", "  spaced  "},
        {R"("")", std::nullopt},
    };
    for (const auto& [body, want] : present) {
        peer.on("GET", "/liveclientdata/activeplayername", FakeResponse::json(body));
        auto r = run_sync(adapter().active_player_name());
        ASSERT_TRUE(r.has_value()) << body << ": " << error_text(r.error());
        // Compares two optionals, so absence and the text are checked in one step.
        EXPECT_EQ(*r, want) << body;
    }
    // A JSON null is not taken as "no name"; like a number, an object or an empty body it is an
    // error.
    for (const char* body : {"null", "42", R"({"name":"x"})", ""}) {
        peer.on("GET", "/liveclientdata/activeplayername", FakeResponse::json(body));
        auto r = run_sync(adapter().active_player_name());
        ASSERT_FALSE(r.has_value()) << body;
        EXPECT_TRUE(starts_with(error_text(r.error()), "activeplayername json: ")) << error_text(r.error());
    }
}

// Once the head has arrived with a success status, a game is there, so a body that does not arrive
// whole is an error and not absence. The error carries the same prefix as one for malformed JSON,
// so callers handle both in one way.
TEST_F(LiveClient, AStalledBodyIsAFailureNotAbsent) {
    peer.on("GET", "/liveclientdata/eventdata", FakeResponse::json(std::string(kRealEvents)).stall_body(20));
    peer.on("GET", "/liveclientdata/gamestats", FakeResponse::json(R"({"gameTime":812.5})").stall_body(3));
    peer.on("GET", "/liveclientdata/activeplayername", FakeResponse::json(R"("Nova")").drop_body(2));
    // The short limit ends the wait after 1.5 s instead of 10 s.
    auto e = run_sync(impatient().events_since(-1));
    ASSERT_FALSE(e.has_value());
    EXPECT_TRUE(starts_with(error_text(e.error()), "eventdata json: ")) << error_text(e.error());
    auto t = run_sync(impatient().game_time());
    ASSERT_FALSE(t.has_value());
    EXPECT_TRUE(starts_with(error_text(t.error()), "gamestats json: ")) << error_text(t.error());
    auto n = run_sync(impatient().active_player_name());
    ASSERT_FALSE(n.has_value());
    EXPECT_TRUE(starts_with(error_text(n.error()), "activeplayername json: ")) << error_text(n.error());
}

// The fixture's peer has default options, so this test builds its own. The identity must be set
// before the peer is constructed, because the options are passed to its constructor.
TEST(LiveClientCertificate, ASelfSignedGameCertificateIsAccepted) {
    FakePeerOptions options;
    options.identity = quorvane::testing::TestCertificateAuthority::self_signed_leaf("rclient");
    FakePeer peer(options);
    peer.on("GET", "/liveclientdata/gamestats", FakeResponse::json(R"({"gameTime":3.25})"));
    LiveClientAdapter adapter(LiveClientOptions{peer.port(), 10s});
    auto t = run_sync(adapter.game_time());
    ASSERT_TRUE(t.has_value() && t->has_value()) << (t ? "absent" : error_text(t.error()));
    EXPECT_EQ(**t, 3.25);
    // The right answer alone would not show a failed handshake followed by a second attempt; the
    // counter does.
    EXPECT_EQ(peer.tls_handshake_failures(), 0u);
}

// The canned game answers under tests/fixtures/live_client, served by the
// standalone fake_peer program (on an ephemeral port here; --port 2999 for a
// local run of the whole program).
TEST(StandaloneGame, CannedAnswers) {
    quorvane::testing::StandalonePeer peer(std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/live_client");
    // The port is empty when the program did not start, and the next line dereferences it.
    ASSERT_TRUE(peer.port().has_value()) << "fake_peer did not start";
    // One adapter makes all three requests here, where most tests above build a new one per call.
    LiveClientAdapter adapter(LiveClientOptions{*peer.port(), 10s});

    auto e = run_sync(adapter.events_since(-1));
    ASSERT_TRUE(e.has_value()) << error_text(e.error());
    ASSERT_TRUE(e->has_value());
    ASSERT_EQ((*e)->size(), 12u);
    EXPECT_EQ((*e)->front().event_name, "GameStart");
    // Checks one flag in the middle of the list, reached by position and not by event id.
    EXPECT_TRUE((**e)[6].stolen);
    auto t = run_sync(adapter.game_time());
    ASSERT_TRUE(t.has_value() && t->has_value());
    EXPECT_EQ(**t, 1650.2816162109375);
    auto n = run_sync(adapter.active_player_name());
    ASSERT_TRUE(n.has_value() && n->has_value());
    EXPECT_EQ(**n, "Nova Lumière#EUW");
}

} // namespace
