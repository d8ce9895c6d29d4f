#pragma once
// The global bookmark hotkey: a press marks the current moment of the running
// capture in the clip's bookmarks.json.

#include "domain/ports.hpp"
#include "platform/application.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace quorvane::lib {

using platform::AppHandle;
using platform::Application;
using platform::ShortcutState;

// Replaces the program's global shortcut with `accelerator` (trimmed; blank
// means no hotkey). Unregistering the old one and registering the new one
// happen as one step on the user-interface thread, whichever thread calls.
// A failed registration is logged and leaves no hotkey.
void register_bookmark_hotkey(const AppHandle& app, const std::string& accelerator);

// The same at start, where a refused grab is tried again for a few seconds
// (every 250 ms, 5 s in all) and logged only if still refused then: a copy
// that a restart replaced lets go of its grab only once the X server has
// seen it end, which a loaded machine takes a moment to do. A registration
// asked for meanwhile (the settings saved) stops the tries.
void register_bookmark_hotkey_at_start(const AppHandle& app, const std::string& accelerator);

// The shortcut's handler: a press starts `write_bookmark_from_hotkey` as a
// detached task; a release does nothing. Never waits.
void on_bookmark_shortcut(const AppHandle& app, ShortcutState state);

// Appends a bookmark to the running capture and logs the outcome.
boost::asio::awaitable<void> write_bookmark_from_hotkey(std::shared_ptr<domain::RecorderPort> recorder);

} // namespace quorvane::lib
