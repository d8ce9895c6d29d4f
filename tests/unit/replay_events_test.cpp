// The League client's replay event stream: the back-off, the event frames,
// one session against the fake client's WebSocket, and the supervisor.

#include "infrastructure/lcu/replay_events.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include "peer_test_support.hpp"

#include <future>
#include <thread>

using namespace std::chrono_literals;
using quorvane::infrastructure::lcu::CycleOutcome;
using quorvane::infrastructure::lcu::Lockfile;
using quorvane::infrastructure::lcu::next_delay;
using quorvane::infrastructure::lcu::parse_replay_event;
using quorvane::infrastructure::lcu::replay_events_session;
using quorvane::infrastructure::lcu::ReplayEvent;
using quorvane::infrastructure::lcu::run_replay_events;
using quorvane::testing::HeadlessApp;
using quorvane::testing::FakePeer;
using quorvane::testing::ScopedLocalAppData;
using quorvane::testing::starts_with;
using quorvane::testing::TempDir;

namespace {

// Tests the replay event stream in layers: the delay function, the frame parser, one WebSocket
// session, and the loop that runs sessions again and again. The session and supervisor tests start
// a coroutine on the runtime, steer the fake peer from the test thread, and read the outcome from
// a future, the events recorded by the application and the captured log lines. Tests that send
// frames or drop the connection first wait for the subscribe message, which shows that the
// handshake is over. The string below is the module name that begins the expected log lines.
const std::string kModule = "quorvane_lib::infrastructure::lcu::replay_events";

// Both arguments are raw JSON pasted in unescaped, so a string URI has to bring its own quotes.
// That also lets a test pass 17 and get a frame whose URI is a number.
std::string frame_for(std::string_view uri_json, std::string_view data_json = R"({"state":"found"})") {
    return std::string(R"([8,"OnJsonApiEvent_lol-replays_v1_metadata",{"uri":)") + std::string(uri_json) +
           R"(,"eventType":"Update","data":)" + std::string(data_json) + "}]";
}

// Keeps the order in which the events were recorded, so callers can compare whole sequences. The
// target and the event name are checked on the way; a mismatch fails the test but still returns
// the payloads.
std::vector<std::string> payloads(const HeadlessApp& app) {
    std::vector<std::string> out;
    for (const auto& e : app.events()) {
        EXPECT_EQ(e.target, "*");
        EXPECT_EQ(e.event, "replay:metadata-changed");
        out.push_back(boost::json::serialize(e.payload));
    }
    return out;
}

// Polls every 10 ms, because the condition is changed by work outside the test thread. The last
// call after the deadline catches a condition that became true during the final sleep, and gives a
// zero limit one try.
bool wait_for(std::function<bool()> pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return pred();
}

using SessionResult = std::expected<void, std::string>;

// Runs one session on the runtime; its result arrives through the future.
std::future<SessionResult> start_session(const std::shared_ptr<HeadlessApp>& app, Lockfile lockfile) {
    // The promise is shared because the coroutine may still need it after this function has
    // returned.
    auto promise = std::make_shared<std::promise<SessionResult>>();
    auto future = promise->get_future();
    // The lambda captures nothing and takes its data as parameters. Parameters are kept in the
    // coroutine frame, while captures would live in the lambda object, which is gone once
    // start_session returns.
    auto task = [](std::weak_ptr<quorvane::platform::Application> a, Lockfile l,
                   std::shared_ptr<std::promise<SessionResult>> p) -> boost::asio::awaitable<void> {
        p->set_value(co_await replay_events_session(std::move(a), std::move(l)));
    };
    // The shared pointer turns into a weak one here, so the running session does not keep the
    // application alive.
    quorvane::base::spawn(task(app, std::move(lockfile), promise));
    return future;
}

// --- the back-off -------------------------------------------------------------------------

TEST(ReplayEventsBackoff, DelayTable) {
    // The expected value is the delay after the outcome has been applied, not the one before it.
    struct Step {
        CycleOutcome outcome;
        long expected_ms;
    };
    using O = CycleOutcome;
    // One run of cycles from the initial delay: failures double from what
    // the previous cycle left, capped at 10 s; a clean end resets to 1 s; no
    // lockfile sets 5 s, from which a failure goes to the cap.
    const Step run[] = {
        {O::SessionFailed, 2000}, {O::SessionFailed, 4000}, {O::LockfileError, 8000}, {O::SessionFailed, 10000},
        {O::SessionFailed, 10000}, {O::SessionClean, 1000}, {O::SessionFailed, 2000}, {O::NoLockfile, 5000},
        {O::NoLockfile, 5000},    {O::SessionFailed, 10000}, {O::NoLockfile, 5000}, {O::SessionClean, 1000},
    };
    std::chrono::milliseconds delay = quorvane::infrastructure::lcu::kFirstDelay;
    EXPECT_EQ(delay.count(), 1000);
    for (const auto& step : run) {
        // The result is fed back in, so a row depends on the rows above it. LockfileError gives
        // 8000 only because the delay stood at 4000; moving a row changes the ones below it up to
        // the next clean end or missing lockfile.
        delay = next_delay(delay, step.outcome);
        EXPECT_EQ(delay.count(), step.expected_ms) << static_cast<int>(step.outcome);
    }
}

// --- the event frames ----------------------------------------------------------------------

TEST(ReplayEventFrames, UriTailsAndSkippedFrames) {
    // Two kinds of empty are kept apart. An empty outer optional means that the frame is skipped;
    // an event with an empty id is still an event whose URI tail is not a usable number. The tail
    // 9223372036854775808 is one above the largest signed 64-bit value, so it gives no id, while
    // -9223372036854775808 still fits.
    const std::pair<std::string, std::optional<ReplayEvent>> table[] = {
        {frame_for(R"("/lol-replays/v1/metadata/42")"), ReplayEvent{42, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/-12")"), ReplayEvent{-12, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/+12")"), ReplayEvent{12, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/")"), ReplayEvent{std::nullopt, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/12/")"), ReplayEvent{std::nullopt, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/12a")"), ReplayEvent{std::nullopt, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/9223372036854775808")"), ReplayEvent{std::nullopt, "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/-9223372036854775808")"),
         ReplayEvent{std::numeric_limits<std::int64_t>::min(), "found"}},
        {frame_for(R"("/lol-replays/v1/metadata/ 7")"), ReplayEvent{std::nullopt, "found"}},
        // The state is read only when it is a string.
        {frame_for(R"("/lol-replays/v1/metadata/5")", R"({"state":3})"), ReplayEvent{5, ""}},
        {R"([8,"t",{"uri":"/lol-replays/v1/metadata/5"}])", ReplayEvent{5, ""}},
        // Elements 0 and 1 are not read.
        {R"([null,null,{"uri":"/lol-replays/v1/metadata/6","data":{"state":"watch"}},"more"])", ReplayEvent{6, "watch"}},
        {R"(["x",7,{"uri":"/lol-replays/v1/metadata/6"}])", ReplayEvent{6, ""}},
        // Skipped.
        {frame_for(R"("/lol-replays/v1/configuration")"), std::nullopt},
        {frame_for(R"("/LOL-replays/v1/metadata/1")"), std::nullopt},
        {frame_for("17"), std::nullopt},
        {R"([8,"OnJsonApiEvent_lol-replays_v1_metadata"])", std::nullopt},
        {R"([8,"t","/lol-replays/v1/metadata/1"])", std::nullopt},
        {R"([8,"t",{"data":{}}])", std::nullopt},
        {R"({"uri":"/lol-replays/v1/metadata/1"})", std::nullopt},
        {"not json", std::nullopt},
        {R"([8,"t",{"uri":"/lol-replays/v1/metadata/1"}] trailing)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [frame, expected] : table) EXPECT_EQ(parse_replay_event(frame), expected) << frame;
}

TEST(ReplayEventFrames, SubscribeTextAndPayload) {
    EXPECT_EQ(quorvane::infrastructure::lcu::replay_subscribe_message(), R"([5,"OnJsonApiEvent_lol-replays_v1_metadata"])");
    // Three characters for the bracket, the 5 and the comma, then 38 for the topic, two quotes and
    // the closing bracket: 3 + 38 + 2 + 1 = 44.
    EXPECT_EQ(quorvane::infrastructure::lcu::replay_subscribe_message().size(), 44u);
    using quorvane::infrastructure::lcu::replay_event_payload;
    EXPECT_EQ(boost::json::serialize(replay_event_payload(42)), R"({"gameId":42})");
    // An unknown id is sent as an explicit null; the key is not left out.
    EXPECT_EQ(boost::json::serialize(replay_event_payload(std::nullopt)), R"({"gameId":null})");
}

// --- one session against the fake client ----------------------------------------------------

class ReplayEventsSession : public ::testing::Test {
protected:
    ReplayEventsSession() : app(std::make_shared<HeadlessApp>(data.path())) {}
    // Built directly from the peer, so the session tests read no lockfile from disk. The password
    // is the one in force at the time of the call.
    Lockfile lockfile() const { return Lockfile{peer.password(), peer.port()}; }

    // Has to stay above app: members are initialised in declaration order, and the constructor
    // passes this directory's path to the application.
    TempDir data;
    FakePeer peer;
    std::shared_ptr<HeadlessApp> app;
};

TEST_F(ReplayEventsSession, SubscribesForwardsEventsAndEndsCleanly) {
    // Opened before the session starts, so that the connection line is captured as the first one.
    quorvane::log::Capture capture;
    auto ended = start_session(app, lockfile());
    ASSERT_TRUE(peer.wait_for_ws_messages(1, 10s));
    EXPECT_EQ(peer.ws_messages(), std::vector<std::string>{R"([5,"OnJsonApiEvent_lol-replays_v1_metadata"])"});

    const auto upgrade = peer.last_request();
    ASSERT_TRUE(upgrade && upgrade->websocket_upgrade);
    EXPECT_EQ(upgrade->target, "/");
    EXPECT_EQ(upgrade->header("authorization"), quorvane::testing::basic_authorization("riot", peer.password()));
    EXPECT_EQ(upgrade->header("sec-websocket-protocol"), "wamp");
    EXPECT_EQ(upgrade->header("host"), "127.0.0.1:" + std::to_string(peer.port()));

    // A binary frame, even one holding an event, and a ping are not events.
    peer.ws_send_binary(frame_for(R"("/lol-replays/v1/metadata/1")"));
    peer.ws_ping();
    // Seven tails make seven events. The first three carry the ids 42, -12 and 12; the other four
    // have tails that are no valid id and arrive with null.
    for (const char* tail : {"42", "-12", "+12", "", "12/", "12a", "9223372036854775808"})
        peer.ws_send(frame_for("\"/lol-replays/v1/metadata/" + std::string(tail) + "\""));
    peer.ws_send(frame_for(R"("/lol-replays/v1/configuration")"));
    peer.ws_send(R"([8,"OnJsonApiEvent_lol-replays_v1_metadata"])");
    peer.ws_send("{not json");
    // Sent last as a marker: frames arrive in order, so once 77 is recorded, the frames before it
    // have been handled, including the ones to be skipped.
    peer.ws_send(frame_for(R"("/lol-replays/v1/metadata/77")", R"({"state":"downloading"})"));
    // Eight is the seven tails plus the marker. Using >= ends the wait even if a skipped frame
    // slipped through, and the exact comparison below then shows it.
    ASSERT_TRUE(wait_for([&] { return app->events().size() >= 8; }, 10s)) << app->events().size();
    peer.ws_close_all(FakePeer::CloseMode::Clean);

    ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
    const SessionResult result = ended.get();
    // The streamed operand is evaluated only when the check fails, so error() is not called on a
    // successful result.
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(payloads(*app), (std::vector<std::string>{R"({"gameId":42})", R"({"gameId":-12})", R"({"gameId":12})",
                                                        R"({"gameId":null})", R"({"gameId":null})", R"({"gameId":null})",
                                                        R"({"gameId":null})", R"({"gameId":77})"}));
    // Nothing but the subscribe message was ever sent.
    EXPECT_EQ(peer.ws_messages().size(), 1u);

    const auto lines = capture.lines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "INFO " + kModule + ": LCU WS replay events connected port=\"" + std::to_string(peer.port()) + "\"");
    // Index 0 is the connection line and the events follow in order, so index 4 is the fourth
    // tail, the empty one, and index 8 is the marker.
    EXPECT_EQ(lines[1], "DEBUG " + kModule + ": LCU replay metadata event game_id=\"42\" state=\"found\"");
    EXPECT_EQ(lines[4], "DEBUG " + kModule + ": LCU replay metadata event game_id=\"none\" state=\"found\"");
    EXPECT_EQ(lines[8], "DEBUG " + kModule + ": LCU replay metadata event game_id=\"77\" state=\"downloading\"");
}

TEST_F(ReplayEventsSession, ADroppedConnectionIsAFrameFailure) {
    auto ended = start_session(app, lockfile());
    ASSERT_TRUE(peer.wait_for_ws_messages(1, 10s));
    // The session has already subscribed, so the drop is reported with the frame prefix and not
    // with the connect prefix that handshake failures carry.
    peer.ws_close_all(FakePeer::CloseMode::Abrupt);
    ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
    const SessionResult result = ended.get();
    ASSERT_FALSE(result);
    EXPECT_TRUE(starts_with(result.error(), "ws frame: ")) << result.error();
}

TEST_F(ReplayEventsSession, HandshakeFailuresNeverShowThePassword) {
    // Must come before the table is built, because lockfile() reads the password at that moment.
    peer.set_password("s3cret-pw");
    const std::string authorization = quorvane::testing::basic_authorization("riot", "s3cret-pw");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Lockfile lockfile;
        std::string contains;
    };
    const std::uint16_t refused = quorvane::testing::refused_port();
    // The cases share one peer and its settings carry over. The third therefore puts the right
    // subprotocol back, which leaves the wrong password as the only reason for its failure.
    const Case cases[] = {
        {"no subprotocol", [&] { peer.set_answer_subprotocol(std::nullopt); }, lockfile(), "without naming the subprotocol"},
        {"another subprotocol", [&] { peer.set_answer_subprotocol("wamp.2.json"); }, lockfile(), "another subprotocol"},
        {"401", [&] { peer.set_answer_subprotocol("wamp"); }, Lockfile{"wrong-password", peer.port()}, "401 Unauthorized"},
        {"refused", [] {}, Lockfile{"s3cret-pw", refused}, "connect to 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto ended = start_session(app, c.lockfile);
        ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
        const SessionResult result = ended.get();
        ASSERT_FALSE(result);
        EXPECT_TRUE(starts_with(result.error(), "ws connect: ")) << result.error();
        EXPECT_NE(result.error().find(c.contains), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find("s3cret-pw"), std::string::npos);
        EXPECT_EQ(result.error().find("wrong-password"), std::string::npos);
        // Skips the six characters of "Basic " and searches for the encoded credentials alone, so
        // they would be found even without the scheme in front.
        EXPECT_EQ(result.error().find(authorization.substr(6)), std::string::npos);
    }
    EXPECT_TRUE(app->events().empty());
    EXPECT_EQ(peer.ws_messages().size(), 0u);
}

// --- the supervisor ---------------------------------------------------------------------------

TEST(ReplayEventsSupervisor, FirstCycleAtOnceReconnectsAndEndsWithTheApplication) {
    ScopedLocalAppData appdata;
    TempDir data;
    FakePeer peer;
    appdata.write_lockfile(peer);
    auto app = std::make_shared<HeadlessApp>(data.path());
    quorvane::log::Capture capture;

    std::promise<void> done;
    auto finished = done.get_future();
    auto supervise = [](quorvane::platform::AppHandle a, std::promise<void>* d) -> boost::asio::awaitable<void> {
        co_await run_replay_events(std::move(a));
        d->set_value();
    };
    const auto start = std::chrono::steady_clock::now();
    quorvane::base::spawn(supervise(app, &done));

    // No wait before the first cycle.
    ASSERT_TRUE(peer.wait_for_ws_accepted(1, 5s));
    // The bound lies below the first delay of 1000 ms, so a supervisor that waited before its
    // first cycle would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 800ms);
    ASSERT_TRUE(peer.wait_for_ws_messages(1, 5s));
    peer.ws_send(frame_for(R"("/lol-replays/v1/metadata/3")"));
    ASSERT_TRUE(wait_for([&] { return app->events().size() == 1; }, 5s));

    // A clean end: the next session one second later.
    const auto closed = std::chrono::steady_clock::now();
    peer.ws_close_all(FakePeer::CloseMode::Clean);
    ASSERT_TRUE(peer.wait_for_ws_accepted(2, 5s));
    // Measured from just before the close. A clean end leaves a delay of 1000 ms, while a failure
    // would double it to 2000, so the range from 900 to 1900 ms tells the two apart.
    const auto gap = std::chrono::steady_clock::now() - closed;
    EXPECT_GE(gap, 900ms);
    EXPECT_LT(gap, 1900ms);
    // The second session is past its handshake (it has subscribed) before the
    // connection drops, so the drop ends it while it reads frames.
    ASSERT_TRUE(peer.wait_for_ws_messages(2, 5s));

    // A malformed lockfile is logged at WARN and retried later.
    appdata.write_lockfile_text("LeagueClient:1:2");
    // The lockfile is replaced before the drop, so the next cycle is bound to read the malformed
    // one. The drop doubles the delay from 1000 to 2000 ms, well within the 8 s allowed below.
    peer.ws_close_all(FakePeer::CloseMode::Abrupt);
    ASSERT_TRUE(wait_for(
        [&] {
            for (const auto& l : capture.lines())
                if (l == "WARN " + kModule + ": LCU lockfile read error error=\"Infrastructure(\\\"lockfile invalide\\\")\"")
                    return true;
            return false;
        },
        8s));

    // With the application gone the supervisor ends at its next wake-up.
    app.reset();
    // The wait is longer than the 10 s cap on the delay, so a supervisor that has just gone to
    // sleep still has time to wake up and see that the application is gone.
    ASSERT_EQ(finished.wait_for(15s), std::future_status::ready);

    // Looked for after the supervisor has ended, over the whole capture. The same pass checks that
    // no captured line holds the password.
    bool session_ended = false;
    for (const auto& l : capture.lines()) {
        if (starts_with(l, "DEBUG " + kModule + ": LCU replay events session ended error=\"ws frame: ")) session_ended = true;
        EXPECT_EQ(l.find(peer.password()), std::string::npos) << l;
    }
    EXPECT_TRUE(session_ended);
}

} // namespace
