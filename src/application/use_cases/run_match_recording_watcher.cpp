#include "application/use_cases/run_match_recording_watcher.hpp"

namespace quorvane::application {

// The automatic recording of matches is not part of this build yet: the task
// ends at once.
boost::asio::awaitable<void> run_match_recording_watcher(WatcherPorts) { co_return; }

} // namespace quorvane::application
