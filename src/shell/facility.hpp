#pragma once
// A facility of the desktop shell: a named group of commands the page may
// call as "plugin:<name>|<command>" (after the window's permission check),
// plus whatever it sets up when the shell starts.

#include <boost/json/value.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::shell {

class GtkShellApp;
struct ShellWindow;

// A command's answer: its JSON result, or the plain error text.
using Reply = std::expected<boost::json::value, std::string>;
using Responder = std::function<void(Reply)>;

// Runs when the main window is asked to close, before it goes; the window
// closes once `done` is called (from any thread).
using CloseHook = std::function<void(std::function<void()> done)>;

struct FacilityCall {
    GtkShellApp& app;
    ShellWindow& window;       // the window whose page called
    std::string_view command;  // the part after "|"
    const boost::json::value& args;
    Responder respond;         // call exactly once, on the UI thread or not
};

class Facility {
public:
    virtual ~Facility() = default;
    virtual std::string_view name() const = 0;
    // Runs on the UI thread once GTK is up, before any window exists.
    virtual void install(GtkShellApp&) {}
    // False when the facility has no such page command; the shell then
    // answers that the command is not supported.
    virtual bool call(FacilityCall&) { return false; }
};

// The eight facilities, registered by start-up in this order.
std::unique_ptr<Facility> make_opener_facility();
std::unique_ptr<Facility> make_store_facility();
std::unique_ptr<Facility> make_updater_facility();
std::unique_ptr<Facility> make_process_facility();
std::unique_ptr<Facility> make_global_shortcut_facility();
std::unique_ptr<Facility> make_dialog_facility();
std::unique_ptr<Facility> make_file_access_slot();
std::unique_ptr<Facility> make_spawner_slot();

// Test automation only: WebDriver cannot drive a native file chooser, so the
// next open or save dialog answers `path` at once (nullopt: as if cancelled)
// instead of showing one. UI thread.
void preset_next_dialog_answer(std::optional<std::string> path);

} // namespace quorvane::shell
