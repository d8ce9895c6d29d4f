#pragma once

#include "platform/application.hpp"

namespace quorvane::lib {

// Called once by the shell when the application starts running, on the
// user-interface thread, before any page can invoke a command: builds every
// port, stores AppState in the managed state, starts the background tasks
// and registers the bookmark hotkey.
void setup(const platform::AppHandle& app);

} // namespace quorvane::lib
