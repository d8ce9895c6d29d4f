#pragma once
// What happens before the main window closes and the program ends: a
// capture that is running is stopped through the stop use case, so its clip
// is saved rather than cut off, while the window is still up.

#include "platform/application.hpp"

#include <functional>
#include <memory>

namespace quorvane::presentation {
struct AppState;
}

namespace quorvane::lib {

using platform::AppHandle;

// Calls `done` once the window may close: at once when nothing records and
// no stop is under way, else after the capture stopped (whether or not
// stopping succeeded; a failure is logged) and the stops under way saved
// their clips (a bounded wait).
void before_main_window_close(const AppHandle& app, std::function<void()> done);

// The same once the application has ended (SIGTERM, SIGINT, and after the
// main window closed), before the process goes: blocks until the capture
// still running is kept and the stops under way are saved (bounded). It
// never waits for the UI thread, which no longer runs.
void keep_captures_at_exit(const std::shared_ptr<const presentation::AppState>& state);

} // namespace quorvane::lib
