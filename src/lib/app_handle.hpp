#pragma once
// The running application as the native code sees it: windows, application
// events, the shell's facilities and the managed state. The desktop shell
// (src/shell) implements it on GTK/WebKitGTK; tests use a headless one.

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::presentation { struct AppState; }
namespace quorvane::infrastructure { class KeyValueStore; }

namespace quorvane::lib {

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
    virtual void manage_state(std::shared_ptr<const presentation::AppState> state) = 0;
    // Null before setup has stored it.
    virtual std::shared_ptr<const presentation::AppState> state() const = 0;

    // --- per-user folders --------------------------------------------------
    // The application's per-user data folder (settings.json lives here).
    virtual std::filesystem::path app_data_dir() const = 0;

    // --- persisted key-value store facility ----------------------------------
    // One store per file name, loaded on first request.
    virtual std::shared_ptr<infrastructure::KeyValueStore> store(const std::string& file_name) = 0;
    // The same, with the facility's error text when the store cannot be
    // obtained (store() only gives null then). Override to pass the text on.
    virtual std::expected<std::shared_ptr<infrastructure::KeyValueStore>, std::string> open_store(const std::string& file_name) {
        if (auto s = store(file_name)) return s;
        return std::unexpected("cannot open " + file_name);
    }

    // --- application events --------------------------------------------------
    virtual void emit_all(const std::string& event, const boost::json::value& payload) = 0;
    virtual void emit_to(const std::string& window_label, const std::string& event,
                         const boost::json::value& payload) = 0;

    // --- windows and monitors ------------------------------------------------
    virtual bool has_window(const std::string& label) const = 0;
    // Monitors as seen from the window with this label, in the platform's order;
    // nullopt when there is no such window.
    virtual std::optional<std::vector<Monitor>> available_monitors(const std::string& label) const = 0;
    virtual std::optional<Monitor> primary_monitor(const std::string& label) const = 0;
    // Physical pixels. False when there is no such window.
    virtual bool set_window_position(const std::string& label, std::int32_t x, std::int32_t y) = 0;
    // Shows without taking the focus.
    virtual bool show_window(const std::string& label) = 0;

    // --- global shortcuts ----------------------------------------------------
    virtual void unregister_all_shortcuts() = 0;
    // Empty string on success, else the facility's error text.
    virtual std::string register_shortcut(const std::string& accelerator,
                                          std::function<void(ShortcutState)> handler) = 0;

    // --- opener ----------------------------------------------------------------
    // Empty string on success, else the error text.
    virtual std::string open_path(const std::filesystem::path& path) = 0;

    // --- child-process spawner -----------------------------------------------------
    // Absolute path of an external program declared in the configuration
    // ("ffmpeg" -> binaries/ffmpeg), or nullopt when it cannot be resolved.
    virtual std::optional<std::filesystem::path> resolve_sidecar(const std::string& name) const = 0;
};

using AppHandle = std::shared_ptr<Application>;

} // namespace quorvane::lib
