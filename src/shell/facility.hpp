#pragma once
// A facility of the desktop shell: a named group of commands the page may
// call as "plugin:<name>|<command>" (after the window's permission check),
// plus whatever it sets up when the shell starts. No GTK types here: start-up
// builds the facilities that need the layers above the shell (the updater,
// process control) and sees the running shell through FacilityHost only.

#include "platform/application.hpp"
#include "shell/core/config.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::shell {

struct ShellWindow;

// A command's answer: its JSON result, or the plain error text.
using Reply = std::expected<boost::json::value, std::string>;
using Responder = std::function<void(Reply)>;

// Runs when the main window is asked to close, before it goes; the window
// closes once `done` is called (from any thread).
using CloseHook = std::function<void(std::function<void()> done)>;

// The running shell as a facility sees it.
class FacilityHost : public platform::Application {
public:
    virtual const AppConfig& config() const = 0;
    // A message on a channel that a page handed to a command (the updater's
    // download progress): to `window_label`'s page only, in sending order,
    // from any thread.
    virtual void send_to_channel(const std::string& window_label, std::int64_t channel,
                                 const boost::json::value& message) = 0;
    // Ends the process with `code` from the event loop, a moment later, so
    // that the replies already given reach their pages first. Any thread.
    virtual void end_process(int code) = 0;
    // The host itself, for work that may outlive the call that started it.
    virtual std::shared_ptr<FacilityHost> shared_host() = 0;
};

struct FacilityCall {
    FacilityHost& host;
    ShellWindow& window;              // the window whose page called (for the shell's own facilities)
    const std::string& window_label;  // its label
    std::string_view command;         // the part after "|"
    const boost::json::value& args;
    Responder respond;         // call exactly once, on the UI thread or not
};

class Facility {
public:
    virtual ~Facility() = default;
    virtual std::string_view name() const = 0;
    // Runs on the UI thread once GTK is up, before any window exists.
    virtual void install(FacilityHost&) {}
    // False when the facility has no such page command; the shell then
    // answers that the command is not supported.
    virtual bool call(FacilityCall&) { return false; }
};

// Environment switches for test automation; inactive unless
// QUORVANE_AUTOMATION=1.
bool automation_enabled();

// The shell's own facilities. Start-up registers them with its own two
// (updater and process, src/lib/shell_facilities.hpp) in this order:
// opener, store, updater, process, global shortcuts, dialogs, file access,
// spawner.
std::unique_ptr<Facility> make_opener_facility();
std::unique_ptr<Facility> make_store_facility();
std::unique_ptr<Facility> make_global_shortcut_facility();
std::unique_ptr<Facility> make_dialog_facility();
std::unique_ptr<Facility> make_file_access_slot();
std::unique_ptr<Facility> make_spawner_slot();

// Test automation only: WebDriver cannot drive a native file chooser, so the
// next open or save dialog answers `path` at once (nullopt: as if cancelled)
// instead of showing one. UI thread.
void preset_next_dialog_answer(std::optional<std::string> path);

} // namespace quorvane::shell
