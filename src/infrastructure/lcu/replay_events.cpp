#include "infrastructure/lcu/replay_events.hpp"

namespace quorvane::infrastructure::lcu {

// The event stream is not part of this build yet: the task ends at once.
boost::asio::awaitable<void> run_replay_events(platform::AppHandle) { co_return; }

} // namespace quorvane::infrastructure::lcu
