#pragma once
// Ending a capture without losing it: stopping the recorder and keeping what
// it wrote as a clip of the library, and waiting for a capture to end before
// something that would cut it short (installing an update, restarting).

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

struct CapturePorts {
    std::shared_ptr<domain::RecorderPort> recorder;
    std::shared_ptr<domain::ClipStorePort> clip_store;
};

// Returns once the recorder reports no running capture, looking every `poll`.
boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll);

// Restarts the program through `relaunch`, after stopping a running capture
// and keeping it as the stop use case does (the restart waits for that). When the capture cannot be
// stopped, nothing is relaunched and the text says why.
boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch);

// The game id of a clip id that the recording watcher made ("EUW1_<id>",
// or "EUW1_<id>-<part>" for the rest of a match).
std::optional<std::int64_t> game_id_of_clip(const std::string& clip_id);

} // namespace quorvane::application
