#pragma once
// The running application on GTK 3 + WebKitGTK: windows with their web
// views, the page bridge, the custom URI schemes, application events,
// monitors, global shortcuts and the other facilities of platform::Application.
//
// Every GTK and WebKit call happens on the UI thread (the thread that called
// run()). Methods of platform::Application may be called from any thread: they
// post to the UI thread, and where they return something they wait for it
// there (the UI thread itself runs them inline).

#include "platform/application.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/config.hpp"
#include "shell/facility.hpp"
#include "shell/core/media_server.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorvane::shell {

class GtkShellApp;

struct ShellWindow {
    WindowConfig config;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkShellApp* app = nullptr;
    // Event name -> listener ids registered by the page.
    std::map<std::string, std::set<std::int64_t>> listeners;
    bool maximized = false;
    bool iconified = false;
    int width = 0, height = 0;
    // The last mouse button press on the page: a move the page asks for
    // (its drag region) starts from it, as the window manager expects.
    struct Press {
        guint button = 0;
        int x_root = 0, y_root = 0;
        guint32 time = 0;
    } last_press;
    // A close request is being held while the close hook runs.
    bool closing = false;
    const std::string& label() const { return config.label; }
};

class GtkShellApp final : public FacilityHost, public std::enable_shared_from_this<GtkShellApp> {
public:
    GtkShellApp(AppContext context, std::vector<std::unique_ptr<Facility>> facilities,
                std::function<void(const platform::AppHandle&)> setup, std::function<bool(platform::Invocation)> invoke,
                CloseHook before_main_close = {}, boost::json::object main_page_settings = {});
    ~GtkShellApp() override;

    // Runs the application on the calling thread until it ends.
    std::expected<void, std::string> run();

    // --- platform::Application ----------------------------------------------------
    std::filesystem::path app_data_dir() const override;
    std::shared_ptr<platform::KeyValueStore> store(const std::string& file_name) override;
    std::expected<std::shared_ptr<platform::KeyValueStore>, std::string> open_store(
        const std::string& file_name) override;
    void emit_all(const std::string& event, const boost::json::value& payload) override;
    std::expected<void, std::string> emit_to(const std::string& window_label, const std::string& event,
                                             const boost::json::value& payload) override;
    bool has_window(const std::string& label) const override;
    std::optional<std::vector<platform::Monitor>> available_monitors(const std::string& label) const override;
    std::optional<platform::Monitor> primary_monitor(const std::string& label) const override;
    bool set_window_position(const std::string& label, std::int32_t x, std::int32_t y) override;
    std::expected<void, std::string> show_window(const std::string& label) override;
    void unregister_all_shortcuts() override;
    std::expected<void, std::string> register_shortcut(const std::string& accelerator,
                                                       std::function<void(platform::ShortcutState)> handler) override;
    std::expected<void, std::string> open_path(const std::filesystem::path& path) override;
    std::optional<std::filesystem::path> resolve_sidecar(const std::string& name) const override;

    // --- for the facilities and the bridge (UI thread) -------------------------
    const AppContext& context() const { return context_; }
    const AppConfig& config() const override { return *context_.config; }
    // "<scheme>://<host>": the origin of the application's pages.
    std::string app_origin() const;
    // "<scheme>://<host>/": the prefix of every page of the application.
    std::string page_prefix() const;
    ShellWindow* find_window(const std::string& label) const;
    const std::vector<std::unique_ptr<ShellWindow>>& windows() const { return windows_; }
    // Shows the window without giving it the keyboard focus.
    void show_without_focus(ShellWindow& w);
    // Ends the event loop (the process then ends in run()'s caller).
    void quit();
    // Launches a URL with the desktop's default handler (never a shell).
    std::expected<void, std::string> launch_uri(const std::string& uri);

    // Bridge entry points (UI thread).
    void on_script_message(ShellWindow& w, JSCValue* message, WebKitScriptMessageReply* reply);
    void deliver_event(ShellWindow& w, const std::string& event, const std::string& payload_json);

    // --- FacilityHost ------------------------------------------------------------
    void send_to_channel(const std::string& window_label, std::int64_t channel,
                         const boost::json::value& message) override;
    void end_process(int code) override;
    std::shared_ptr<FacilityHost> shared_host() override { return shared_from_this(); }

private:
    struct ShortcutBinding;

    std::expected<void, std::string> create_web_context();
    void create_window(const WindowConfig& config);
    void handle_window_command(ShellWindow& w, std::string_view command, const boost::json::value& args,
                               const Responder& respond);
    void handle_event_command(ShellWindow& w, std::string_view command, const boost::json::value& args,
                              const Responder& respond);
    bool handle_automation_command(ShellWindow& w, const std::string& name, const boost::json::value& args,
                                   const Responder& respond);
    void emit_resized(ShellWindow& w);
    bool on_main_close_request(ShellWindow& w);
    void emit_on_ui(const std::string* label, const std::string& event, const std::string& payload_json);

    static void on_app_scheme(WebKitURISchemeRequest* request, gpointer self);

    AppContext context_;
    std::vector<std::unique_ptr<Facility>> facilities_;
    std::function<void(const platform::AppHandle&)> setup_;
    std::function<bool(platform::Invocation)> invoke_;
    CloseHook before_main_close_;

    std::filesystem::path data_dir_;
    std::filesystem::path cache_dir_;
    std::filesystem::path asset_scope_root_;
    std::string installation_json_;  // the main page's settings; holds the write token: never logged
    std::string frame_key_;  // given to frames of the application's origin only: never logged
    std::unique_ptr<MediaServer> media_server_;

    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::unique_ptr<ShellWindow>> windows_;
    std::set<std::string> labels_; // fixed once the windows exist; read from any thread
    std::atomic<bool> windows_ready_{false};


    std::vector<std::unique_ptr<ShortcutBinding>> shortcuts_;
    std::int64_t next_listener_id_ = 1;
};

} // namespace quorvane::shell
