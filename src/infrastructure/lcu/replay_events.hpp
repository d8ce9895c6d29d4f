#pragma once

#include "platform/application.hpp"

#include <boost/asio/awaitable.hpp>

namespace quorvane::infrastructure::lcu {

// The League client event listener: turns the client's replay metadata
// events into the application event "replay:metadata-changed".
boost::asio::awaitable<void> run_replay_events(platform::AppHandle app);

} // namespace quorvane::infrastructure::lcu
