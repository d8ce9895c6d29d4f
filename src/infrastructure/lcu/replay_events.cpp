/*
 * Keeps a WebSocket to the League client open and passes its replay metadata events on to the
 * application. An outer loop reads the lockfile, runs one session and waits before the next try,
 * for as long as the application exists. A session connects, subscribes, then reads frames, parses
 * them and emits the matching ones. How each cycle ended decides the length of the next wait. The
 * application is held weakly throughout, so this task does not keep it alive.
 */
#include "infrastructure/lcu/replay_events.hpp"

#include "domain/decimal.hpp"
#include "infrastructure/loopback_https/client.hpp"
#include "infrastructure/loopback_https/websocket.hpp"
#include "json/json.hpp"
#include "base/logging.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>

namespace quorvane::infrastructure::lcu {

namespace {

constexpr std::string_view kMetadataPrefix = "/lol-replays/v1/metadata/";

// The payload record, written by the JSON layer: one key, null without an id.
struct MetadataChanged {
    std::optional<std::int64_t> game_id;
};

using SessionResult = std::expected<void, std::string>;

// A header value may hold visible bytes, blanks and tabs only.
bool valid_header_value(std::string_view v) {
    return std::none_of(v.begin(), v.end(), [](char c) {
        // Without the cast, a byte such as 0xE9 could be negative where char is signed and would
        // count as a control character.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

// The handshake request for wss://127.0.0.1:<port>/, or the URL's error.
std::expected<loopback::WebSocketRequest, std::string> handshake_request(std::uint16_t port) {
    const std::string text = "wss://127.0.0.1:" + std::to_string(port) + "/";
    auto url = boost::urls::parse_uri(text);
    if (!url) return std::unexpected(url.error().message());
    loopback::WebSocketRequest request;
    request.port = port;
    // The path part of the URL above, "/".
    request.target = std::string(url->encoded_target());
    request.subprotocol = "wamp";
    return request;
}

void log_event(const ReplayEvent& event) {
    // Asked first, so that the field texts are not built when debug logging is off.
    if (!log::enabled(kReplayEventsModule, log::Level::Debug)) return;
    log::write(kReplayEventsModule, log::Level::Debug, "LCU replay metadata event",
               {log::Field{"game_id", event.game_id ? std::to_string(*event.game_id) : std::string("none")},
                log::Field{"state", event.state}});
}

} // namespace

} // namespace quorvane::infrastructure::lcu

namespace quorvane::json {

// Has to stand ahead of replay_event_payload, since a specialization must be declared before its
// first use.
template <>
struct Record<infrastructure::lcu::MetadataChanged> {
    using T = infrastructure::lcu::MetadataChanged;
    static constexpr std::string_view name = "MetadataChanged";
    static constexpr auto fields = std::make_tuple(
        optional("gameId", &T::game_id));
};

} // namespace quorvane::json

namespace quorvane::infrastructure::lcu {

// A JSON array of a number and the topic. The topic is inserted without escaping, so it must hold
// no quote or backslash.
std::string replay_subscribe_message() { return "[5,\"" + std::string(kReplayMetadataTopic) + "\"]"; }

// Repeated failures double the wait: from d to 2d, then 4d, up to kMaxDelay. A clean end starts
// over at kFirstDelay. A missing lockfile sets its own fixed wait, and a failure right after it
// doubles that one.
std::chrono::milliseconds next_delay(std::chrono::milliseconds current, CycleOutcome outcome) {
    switch (outcome) {
    case CycleOutcome::SessionClean: return kFirstDelay;
    case CycleOutcome::NoLockfile: return kNoLockfileDelay;
    case CycleOutcome::LockfileError:
    case CycleOutcome::SessionFailed: break;
    }
    return std::min(current * 2, kMaxDelay);
}

std::optional<ReplayEvent> parse_replay_event(std::string_view frame) {
    boost::json::parse_options options;
    // Boost.JSON allows 32 levels by default; a frame nested beyond 256 is a parse error and is
    // dropped.
    options.max_depth = 256;
    boost::system::error_code ec;
    const boost::json::value v = boost::json::parse(frame, ec, {}, options);
    if (ec) return std::nullopt;
    const auto* array = v.if_array();
    // The first two elements are not looked at; the event itself is the object in third place.
    if (!array || array->size() < 3) return std::nullopt;
    const auto* body = (*array)[2].if_object();
    if (!body) return std::nullopt;
    const auto* uri = body->if_contains("uri");
    if (!uri || !uri->is_string()) return std::nullopt;
    const std::string_view text = uri->get_string();
    // An event about some other resource is not an error, just not one to report.
    if (!text.starts_with(kMetadataPrefix)) return std::nullopt;

    ReplayEvent event;
    // For "/lol-replays/v1/metadata/123" this parses "123". Without an id the event still counts.
    event.game_id = domain::parse_decimal_i64(text.substr(kMetadataPrefix.size()));
    // The state is optional: an absent or wrongly typed one does not discard the event.
    if (const auto* data = body->if_contains("data"); data && data->is_object()) {
        if (const auto* state = data->get_object().if_contains("state"); state && state->is_string())
            event.state = std::string(state->get_string());
    }
    return event;
}

// Carries the id alone; the state goes to the debug log only.
boost::json::value replay_event_payload(const std::optional<std::int64_t>& game_id) {
    return json::to_value(MetadataChanged{game_id});
}

// Runs one connection to its end. A value means the peer closed it or the application is gone; an
// error text starts with the step that failed. The lockfile is taken by value so that it lives in
// the coroutine across its suspensions.
boost::asio::awaitable<SessionResult> replay_events_session(std::weak_ptr<platform::Application> app, Lockfile lockfile) {
    auto request = handshake_request(lockfile.port);
    if (!request) co_return std::unexpected("request: " + request.error());
    request->authorization = loopback::basic_authorization_value("riot", lockfile.password);
    // Never quote the value: it carries the password.
    if (!valid_header_value(request->authorization))
        co_return std::unexpected(std::string("auth header: failed to parse header value"));

    auto connected = co_await loopback::LoopbackWebSocket::connect(std::move(*request));
    if (!connected) {
        const auto& f = connected.error();
        const char* prefix = f.stage == loopback::WebSocketFailure::Stage::Setup ? "tls: " : "ws connect: ";
        co_return std::unexpected(prefix + f.message);
    }
    auto& ws = *connected;
    log::write(kReplayEventsModule, log::Level::Info, "LCU WS replay events connected",
               {log::Field{"port", std::to_string(lockfile.port)}});

    // Has to follow the connection and come before the first read: the events arrive because of
    // this subscription.
    if (auto sent = co_await ws.send_text(replay_subscribe_message()); !sent)
        co_return std::unexpected("ws subscribe: " + sent.error());

    for (;;) {
        auto message = co_await ws.read();
        switch (message.kind) {
        case loopback::WebSocketMessage::Closed: co_return SessionResult{};
        case loopback::WebSocketMessage::Failed: co_return std::unexpected("ws frame: " + message.text);
        // `continue` goes on to the next frame, whereas the `break` below leaves only the switch
        // and reaches the parsing.
        case loopback::WebSocketMessage::Binary: continue;
        case loopback::WebSocketMessage::Text: break;
        }
        auto event = parse_replay_event(message.text);
        if (!event) continue;
        log_event(*event);
        // Locked anew for each event and released at the end of the turn, so waiting for a frame
        // does not hold the application.
        auto target = app.lock();
        // Nobody left to tell: the program is ending.
        if (!target) co_return SessionResult{};
        try {
            target->emit_all(std::string(kReplayMetadataEvent), replay_event_payload(event->game_id));
        } catch (...) {
            // A failed emission is dropped; the stream goes on.
        }
    }
}

boost::asio::awaitable<void> run_replay_events(platform::AppHandle handle) {
    const std::weak_ptr<platform::Application> app = handle;
    // Drops the strong reference. Kept, it would stop `app` from ever expiring, and the loop would
    // not end.
    handle.reset();
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    std::chrono::milliseconds delay = kFirstDelay;
    while (!app.expired()) {
        // Read on each cycle, so a client restarted on another port is found at the next try.
        auto lockfile = read_lockfile();
        // Stands when the read succeeds but finds no lockfile, as neither branch below then runs.
        CycleOutcome outcome = CycleOutcome::NoLockfile;
        if (!lockfile) {
            outcome = CycleOutcome::LockfileError;
            log::write(kReplayEventsModule, log::Level::Warn, "LCU lockfile read error",
                       {log::Field{"error", lockfile.error().debug()}});
        } else if (*lockfile) {
            auto ended = co_await replay_events_session(app, std::move(**lockfile));
            outcome = ended ? CycleOutcome::SessionClean : CycleOutcome::SessionFailed;
            if (!ended)
                log::write(kReplayEventsModule, log::Level::Debug, "LCU replay events session ended",
                           {log::Field{"error", ended.error()}});
        }
        // Computed before the wait, so the very first failure already waits twice kFirstDelay,
        // within the cap.
        delay = next_delay(delay, outcome);
        // The application may have gone during the session; this skips a pointless last wait.
        if (app.expired()) break;
        timer.expires_after(delay);
        boost::system::error_code ec;
        // A cancelled wait ends up in `ec` instead of throwing. It is not examined, because the
        // loop condition decides whether to go on.
        co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    }
}

} // namespace quorvane::infrastructure::lcu
