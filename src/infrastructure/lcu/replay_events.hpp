#pragma once
// The League client's replay event stream: a WebSocket over TLS on the
// client's loopback port, speaking WAMP. One subscription to the replay
// metadata topic is kept open whenever the client runs, and every event on it
// becomes the application event "replay:metadata-changed" with
// {"gameId": <id or null>} for every window.
//
// The supervisor (run_replay_events) finds the client through its lockfile
// before every session and waits between sessions by next_delay. It holds the
// application only weakly and returns once the application is gone, so it
// never keeps the program from ending; nothing else stops it.
//
// Log target: quorvane_lib::infrastructure::lcu::replay_events. The password
// and the Authorization header never reach a log line or a failure text.

#include "infrastructure/lcu/lockfile.hpp"
#include "platform/application.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::lcu {

inline constexpr std::string_view kReplayEventsModule = "quorvane_lib::infrastructure::lcu::replay_events";
inline constexpr std::string_view kReplayMetadataTopic = "OnJsonApiEvent_lol-replays_v1_metadata";
inline constexpr std::string_view kReplayMetadataEvent = "replay:metadata-changed";
// [5,"OnJsonApiEvent_lol-replays_v1_metadata"]: WAMP subscribe, 44 bytes.
std::string replay_subscribe_message();

// What a session ended with, as the supervisor sees a cycle.
enum class CycleOutcome {
    LockfileError,  // read_lockfile failed
    NoLockfile,     // no League client
    SessionClean,   // the client closed the stream
    SessionFailed,  // the session ended with a failure text
};

inline constexpr std::chrono::milliseconds kFirstDelay{1000};
inline constexpr std::chrono::milliseconds kMaxDelay{10000};
inline constexpr std::chrono::milliseconds kNoLockfileDelay{5000};

// The wait after a cycle: a failure doubles the delay in force (at most
// 10 s), a clean end resets it to 1 s, no lockfile sets it to 5 s.
std::chrono::milliseconds next_delay(std::chrono::milliseconds current, CycleOutcome outcome);

// A replay metadata event read from one text frame.
struct ReplayEvent {
    // From the tail of `uri`; none when the tail is not a decimal integer.
    std::optional<std::int64_t> game_id;
    // data.state when it is a string, else empty.
    std::string state;
    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

// A JSON array of at least three elements whose third is an object with a
// string `uri` under "/lol-replays/v1/metadata/"; nothing for any other frame.
std::optional<ReplayEvent> parse_replay_event(std::string_view frame);

// The payload of "replay:metadata-changed".
boost::json::value replay_event_payload(const std::optional<std::int64_t>& game_id);

// One session: connect, subscribe, forward events until the stream ends.
// Success when the client closed it cleanly; otherwise the failure text
// ("request: ", "auth header: ", "tls: ", "ws connect: ", "ws subscribe: " or
// "ws frame: " and the cause).
boost::asio::awaitable<std::expected<void, std::string>> replay_events_session(std::weak_ptr<platform::Application> app,
                                                                               Lockfile lockfile);

// The supervisor; started once by setup.
boost::asio::awaitable<void> run_replay_events(platform::AppHandle app);

} // namespace quorvane::infrastructure::lcu
