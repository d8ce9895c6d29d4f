#pragma once
// The running application as commands and adapters see it: windows,
// application events, the shell's facilities, the managed state, and the
// invocation of a named command. The desktop shell (src/shell) implements it
// on GTK/WebKitGTK; tests use a headless one. Nothing here knows which layer
// is above: the managed state is stored by type, without naming it.

#include "platform/key_value_store.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quorvane::platform {

struct Monitor {
    std::optional<std::string> name;
    std::int32_t x = 0, y = 0;          // physical pixels
    std::uint32_t width = 0, height = 0; // physical pixels
    double scale_factor = 1.0;
};

enum class ShortcutState { Pressed, Released };

class Application {
public:
    virtual ~Application() = default;

    // --- managed state -----------------------------------------------------
    // One value, stored once by setup and read by every command; it may be
    // replaced (tests do). Any thread.
    template <class State>
    void manage_state(std::shared_ptr<State> state) {
        std::shared_ptr<const void> stored = std::move(state);
        std::lock_guard lock(state_mutex_);
        state_ = std::move(stored);
        state_type_ = &typeid(std::remove_const_t<State>);
    }
    // Null before setup has stored it, or when the stored value is of
    // another type.
    template <class State>
    std::shared_ptr<const State> state() const {
        std::lock_guard lock(state_mutex_);
        if (!state_type_ || *state_type_ != typeid(State)) return nullptr;
        return std::static_pointer_cast<const State>(state_);
    }

    // --- per-user folders --------------------------------------------------
    // The application's per-user data folder (settings.json lives here).
    virtual std::filesystem::path app_data_dir() const = 0;

    // --- persisted key-value store facility ----------------------------------
    // One store per file name, loaded on first request.
    virtual std::shared_ptr<platform::KeyValueStore> store(const std::string& file_name) = 0;
    // The same, with the facility's error text when the store cannot be
    // obtained (store() only gives null then). Override to pass the text on.
    virtual std::expected<std::shared_ptr<platform::KeyValueStore>, std::string> open_store(const std::string& file_name) {
        if (auto s = store(file_name)) return s;
        return std::unexpected("cannot open " + file_name);
    }

    // --- application events --------------------------------------------------
    virtual void emit_all(const std::string& event, const boost::json::value& payload) = 0;
    // Fails, with the shell's text, when no window with this label can
    // receive it.
    virtual std::expected<void, std::string> emit_to(const std::string& window_label, const std::string& event,
                                                     const boost::json::value& payload) = 0;

    // --- windows and monitors ------------------------------------------------
    virtual bool has_window(const std::string& label) const = 0;
    // Monitors as seen from the window with this label, in the platform's order;
    // nullopt when there is no such window.
    virtual std::optional<std::vector<Monitor>> available_monitors(const std::string& label) const = 0;
    virtual std::optional<Monitor> primary_monitor(const std::string& label) const = 0;
    // Physical pixels. False when there is no such window.
    virtual bool set_window_position(const std::string& label, std::int32_t x, std::int32_t y) = 0;
    // Shows without taking the focus. Fails, with the shell's text, when
    // there is no such window.
    virtual std::expected<void, std::string> show_window(const std::string& label) = 0;

    // --- global shortcuts ----------------------------------------------------
    virtual void unregister_all_shortcuts() = 0;
    // The error is the facility's text.
    virtual std::expected<void, std::string> register_shortcut(const std::string& accelerator,
                                                               std::function<void(ShortcutState)> handler) = 0;

    // --- opener ----------------------------------------------------------------
    // Opens a file or folder with the desktop's default program.
    virtual std::expected<void, std::string> open_path(const std::filesystem::path& path) = 0;

    // --- child-process spawner -----------------------------------------------------
    // Absolute path of an external program declared in the configuration
    // ("ffmpeg" -> binaries/ffmpeg), or nullopt when it cannot be resolved.
    virtual std::optional<std::filesystem::path> resolve_sidecar(const std::string& name) const = 0;

private:
    mutable std::mutex state_mutex_;
    std::shared_ptr<const void> state_;
    const std::type_info* state_type_ = nullptr;
};

using AppHandle = std::shared_ptr<Application>;

// One call of a named command by a page.
struct Invocation {
    std::string name;
    // The arguments object sent by the page (an object; anything else is
    // treated as an empty object).
    boost::json::value args;
    // Called exactly once. ok: `json` is the result as JSON text. !ok: `json`
    // is the error as JSON text (one JSON string).
    // May be called from any thread.
    std::function<void(bool ok, std::string json)> respond;
    // The running application the command runs against (the shell hands
    // itself over with every invocation). Without one, the command answers
    // that the application state is not ready.
    AppHandle app;
};

// The answer to a name that is none of the program's commands:
// "Command <name> not found".
inline std::string command_not_found_text(const std::string& name) { return "Command " + name + " not found"; }

} // namespace quorvane::platform
