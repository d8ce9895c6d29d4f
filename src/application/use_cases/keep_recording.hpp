#pragma once
// Ending a capture without losing it: stopping the recorder and keeping what
// it wrote as a clip of the library, and waiting for a capture to end before
// something that would cut it short (installing an update, restarting).

#include "domain/watched_match.hpp"
#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::application {

using domain::WatchedMatch;
using domain::WatchedMatchSlot;

struct CapturePorts {
    std::shared_ptr<domain::RecorderPort> recorder;
    std::shared_ptr<domain::ClipStorePort> clip_store;
    // The watcher's match, whose game id and timeline the stopped clip keeps.
    std::shared_ptr<WatchedMatchSlot> watched = nullptr;
};

// How long an ending of the program waits for the stops under way (ffmpeg's
// finish, the indexed copy of a long capture, its clip.json).
inline constexpr std::chrono::seconds kStopsAtEndLimit{60};

// Returns once the recorder has no running capture, no start and no stop
// under way, looking every `poll`.
boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll);

// Returns true once no stop is under way, false when some still is after
// `limit`. A start under way is not waited for here: the stop of the running
// capture waits for it (and for the shell's monitors a bounded time only,
// since at exit the UI thread may no longer answer).
boost::asio::awaitable<bool> wait_for_stops(std::shared_ptr<domain::RecorderPort> recorder,
                                            std::chrono::milliseconds limit);

// What an ending of the program does before the process goes: the running
// capture, if any, stopped and kept as stop_keeping_match does (the game id
// from the clip id when no watched match claims it), then the stops already
// under way elsewhere (the watcher's, a command's) waited for up to `limit`
// so that their clip.json is written; one still unfinished then is a WARN.
// The result is the running capture's stop.
boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> keep_captures_before_end(
    CapturePorts ports, std::chrono::milliseconds limit = kStopsAtEndLimit);

// Restarts the program through `relaunch`, after stopping a running capture
// and keeping it as a match's end does (game id, timeline; the restart waits
// for that; a start under way is waited for and stopped), and after the
// stops under way elsewhere have saved their clips (at most `limit`). When
// the capture cannot be stopped, nothing is relaunched and the text says
// why.
boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch,
    std::chrono::milliseconds limit = kStopsAtEndLimit);

// The game id of a clip id that the recording watcher made ("EUW1_<id>",
// or "EUW1_<id>-<part>" for the rest of a match).
std::optional<std::int64_t> game_id_of_clip(const std::string& clip_id);

} // namespace quorvane::application
