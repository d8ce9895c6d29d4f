#pragma once
// A complete application without windows on screen: managed state, the
// settings store facility over a data folder of its choice, and recorded
// application events, window requests, shortcuts and opened paths, for the
// tests. Every method may be called from any thread.

#include "platform/application.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::testing {

using platform::Application;
using platform::KeyValueStore;
using platform::Monitor;
using platform::ShortcutState;

// One emitted application event; `target` is the window label, or "*" for
// an event sent to every window.
struct EmittedEvent {
    std::string target;
    std::string event;
    boost::json::value payload;
};

// One carried-out window request.
struct WindowRequest {
    enum class Kind { SetPosition, Show };
    std::string label;
    Kind kind = Kind::Show;
    std::int32_t x = 0, y = 0; // SetPosition only
};

class HeadlessApp final : public Application {
public:
    // The windows "main" and "overlay" exist, hidden, at (0, 0); one monitor
    // "HEADLESS-1" of 1920x1080 at (0, 0), scale 1, which is also the primary.
    explicit HeadlessApp(std::filesystem::path app_data_dir);

    // --- Application -----------------------------------------------------------
    std::filesystem::path app_data_dir() const override;
    // KeyValueStore::open(app_data_dir / file_name); null on failure. A file
    // name that is not one plain name (a separator, "." or "..") is refused.
    std::shared_ptr<platform::KeyValueStore> store(const std::string& file_name) override;
    std::expected<std::shared_ptr<platform::KeyValueStore>, std::string> open_store(const std::string& file_name) override;
    void emit_all(const std::string& event, const boost::json::value& payload) override;
    // Fails with "no window labelled \"<label>\"" for a label that names no
    // window (nothing recorded), or with the configured text (see fail_emit).
    std::expected<void, std::string> emit_to(const std::string& window_label, const std::string& event,
                                             const boost::json::value& payload) override;
    bool has_window(const std::string& label) const override;
    std::optional<std::vector<Monitor>> available_monitors(const std::string& label) const override;
    std::optional<Monitor> primary_monitor(const std::string& label) const override;
    bool set_window_position(const std::string& label, std::int32_t x, std::int32_t y) override;
    // Fails like emit_to (see fail_show_window); a failed show is not
    // carried out.
    std::expected<void, std::string> show_window(const std::string& label) override;
    void unregister_all_shortcuts() override;
    // Fails with the configured error text (see fail_shortcut_registration),
    // with "empty accelerator" for an empty text, and with
    // "shortcut already registered: <accelerator>" for one held already.
    std::expected<void, std::string> register_shortcut(const std::string& accelerator,
                                  std::function<void(ShortcutState)> handler) override;
    // Recorded, not opened; fails with the configured error text.
    std::expected<void, std::string> open_path(const std::filesystem::path& path) override;
    // A configured path (see set_sidecar), else an executable file of that
    // name on PATH. Names holding a '/' are never looked up.
    std::optional<std::filesystem::path> resolve_sidecar(const std::string& name) const override;

    // --- events ---------------------------------------------------------------------
    std::vector<EmittedEvent> events() const;
    void clear_events();

    // Every later emit_to fails with `error`; nullopt restores success.
    void fail_emit(std::optional<std::string> error);

    // --- windows and monitors -------------------------------------------------------
    void add_window(const std::string& label);
    // Every later show_window fails with `error`; nullopt restores success.
    void fail_show_window(std::optional<std::string> error);
    void remove_window(const std::string& label);
    // `primary`: index into `monitors`, or nullopt for no primary monitor.
    void set_monitors(std::vector<Monitor> monitors, std::optional<std::size_t> primary);
    // Called, outside the app's lock and on the asking thread, at the start
    // of every available_monitors call, before it answers: a test that
    // blocks in it is a UI thread slow to answer, or one that no longer does.
    void on_monitor_query(std::function<void()> hook);
    // Carried-out set_window_position and show_window calls, in order.
    std::vector<WindowRequest> window_requests() const;
    // Last position set, and whether show_window was called; nullopt when
    // there is no such window.
    struct WindowInfo {
        std::int32_t x = 0, y = 0;
        bool visible = false;
    };
    std::optional<WindowInfo> window(const std::string& label) const;

    // --- shortcuts --------------------------------------------------------------------
    // Registered accelerators, in registration order.
    std::vector<std::string> registered_shortcuts() const;
    // How many times unregister_all_shortcuts was called.
    std::size_t unregister_all_count() const;
    // Every later register_shortcut fails with `error`; nullopt restores success.
    void fail_shortcut_registration(std::optional<std::string> error);
    // Calls the handler of `accelerator` (empty: the first registered one)
    // with `state`, outside the app's lock. False when there is none.
    bool press_shortcut(const std::string& accelerator = {}, ShortcutState state = ShortcutState::Pressed);

    // --- opener ----------------------------------------------------------------------------
    std::vector<std::filesystem::path> opened_paths() const;
    // Every later open_path fails with `error` (still recorded); nullopt restores success.
    void fail_open_path(std::optional<std::string> error);

    // --- sidecars ----------------------------------------------------------------------------
    // `path` answers resolve_sidecar(name); nullopt makes the name unresolvable.
    void set_sidecar(const std::string& name, std::optional<std::filesystem::path> path);
    void clear_sidecar(const std::string& name);

private:
    struct Window {
        std::int32_t x = 0, y = 0;
        bool visible = false;
    };
    struct Shortcut {
        std::string accelerator;
        std::function<void(ShortcutState)> handler;
    };

    const std::filesystem::path data_dir_;
    mutable std::mutex mutex_;
    std::vector<EmittedEvent> events_;
    std::map<std::string, Window> windows_;
    std::vector<Monitor> monitors_;
    std::optional<std::size_t> primary_;
    std::function<void()> monitor_query_hook_;
    std::vector<WindowRequest> window_requests_;
    std::vector<Shortcut> shortcuts_;
    std::size_t unregister_all_count_ = 0;
    std::optional<std::string> shortcut_error_;
    std::vector<std::filesystem::path> opened_;
    std::optional<std::string> open_error_;
    std::optional<std::string> emit_error_;
    std::optional<std::string> show_error_;
    std::map<std::string, std::optional<std::filesystem::path>> sidecars_;
};

} // namespace quorvane::testing
