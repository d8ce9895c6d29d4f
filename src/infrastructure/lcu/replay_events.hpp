#pragma once

#include "lib/app_handle.hpp"

#include <boost/asio/awaitable.hpp>

namespace quorvane::infrastructure::lcu {

// The League client event listener: turns the client's replay metadata
// events into the application event "replay:metadata-changed".
boost::asio::awaitable<void> run_replay_events(lib::AppHandle app);

} // namespace quorvane::infrastructure::lcu
