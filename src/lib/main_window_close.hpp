#pragma once
// What happens before the main window closes and the program ends: a
// capture that is running is stopped through the stop use case, so its clip
// is saved rather than cut off, while the window is still up.

#include "platform/application.hpp"

#include <functional>

namespace quorvane::lib {

using platform::AppHandle;

// Calls `done` once the window may close: at once when nothing records,
// else after the capture stopped (whether or not stopping succeeded; a
// failure is logged).
void before_main_window_close(const AppHandle& app, std::function<void()> done);

} // namespace quorvane::lib
