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

// Returns once the recorder has no running capture and no start under way,
// looking every `poll`.
boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll);

// Restarts the program through `relaunch`, after stopping a running capture
// and keeping it as a match's end does (game id, timeline; the restart waits
// for that; a start under way is waited for and stopped). When the capture cannot be
// stopped, nothing is relaunched and the text says why.
boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch);

// The game id of a clip id that the recording watcher made ("EUW1_<id>",
// or "EUW1_<id>-<part>" for the rest of a match).
std::optional<std::int64_t> game_id_of_clip(const std::string& clip_id);

} // namespace quorvane::application
