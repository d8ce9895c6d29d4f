#include "shell/gtk_app.hpp"

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "base/try.hpp"
#include "platform/key_value_store.hpp"
#include "shell/core/accelerator.hpp"
#include "shell/core/permissions.hpp"
#include "shell/core/secret_token.hpp"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <keybinder.h>

#include <boost/json/serialize.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quorvane::shell {

namespace {

constexpr std::string_view kModule = "quorvane_shell";

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Functions posted to the UI thread (command answers, events), run by one
// GSource of the main loop at default priority. A post only wakes the loop
// when the queue was empty; one dispatch runs everything queued by then. No
// source is made or attached per function.
class UiQueue {
public:
    // On the UI thread, once GTK is up.
    void attach() {
        static GSourceFuncs funcs = {
            [](GSource* s, gint* timeout) -> gboolean {
                *timeout = -1;
                return owner(s)->pending();
            },
            [](GSource* s) -> gboolean { return owner(s)->pending(); },
            [](GSource* s, GSourceFunc, gpointer) -> gboolean {
                owner(s)->run_all();
                return G_SOURCE_CONTINUE;
            },
            nullptr, nullptr, nullptr};
        auto* source = reinterpret_cast<Source*>(g_source_new(&funcs, sizeof(Source)));
        source->queue = this;
        g_source_set_priority(&source->base, G_PRIORITY_DEFAULT);
        g_source_set_name(&source->base, "quorvane ui queue");
        // A function that runs a nested loop (a modal wait) must not hold up
        // the ones posted after it.
        g_source_set_can_recurse(&source->base, TRUE);
        context_ = g_main_context_ref(g_main_context_default());
        g_source_attach(&source->base, context_);
        g_source_unref(&source->base);
    }

    void post(std::function<void()> fn) {
        bool was_empty;
        {
            std::lock_guard lock(mutex_);
            was_empty = queued_.empty();
            queued_.push_back(std::move(fn));
        }
        if (was_empty) g_main_context_wakeup(context_);
    }

private:
    struct Source {
        GSource base;
        UiQueue* queue;
    };
    static UiQueue* owner(GSource* s) { return reinterpret_cast<Source*>(s)->queue; }

    bool pending() {
        std::lock_guard lock(mutex_);
        return !queued_.empty();
    }
    void run_all() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queued_);
        }
        for (auto& f : batch) {
            try {
                f();
            } catch (const std::exception& e) {
                log::error(kModule, "UI task failed: {}", e.what());
            } catch (...) {
                log::error(kModule, "UI task failed");
            }
        }
        // What the functions held is released here, on the UI thread.
    }

    std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
    GMainContext* context_ = nullptr;
};

// Lives as long as the process: workers may still post while it ends.
UiQueue& ui_queue() {
    static auto* queue = new UiQueue;
    return *queue;
}

// The text of a window request to a label that names no open window.
std::string no_window_text(const std::string& label) { return "no window labelled \"" + label + "\""; }

platform::Monitor monitor_info(GdkMonitor* monitor) {
    GdkRectangle geo{};
    gdk_monitor_get_geometry(monitor, &geo);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    platform::Monitor m;
    if (const char* model = gdk_monitor_get_model(monitor); model && *model) m.name = model;
    m.x = geo.x * scale;
    m.y = geo.y * scale;
    m.width = static_cast<std::uint32_t>(std::max(0, geo.width * scale));
    m.height = static_cast<std::uint32_t>(std::max(0, geo.height * scale));
    m.scale_factor = scale;
    return m;
}

// The accelerator with its letter or digit replaced by the key that sits at
// that position on a US keyboard, in the current layout: the settings screen
// records the physical key under its US name, and keybinder grabs by the
// layout's key symbol. Other keys are left as they are.
std::string at_key_position(const std::string& gtk_accelerator) {
    // "<Control><Shift>B": the modifiers, then the key's name.
    const auto split = gtk_accelerator.rfind('>');
    const std::string modifiers = split == std::string::npos ? "" : gtk_accelerator.substr(0, split + 1);
    const std::string key = split == std::string::npos ? gtk_accelerator : gtk_accelerator.substr(split + 1);
    const auto code = us_key_position(key);
    if (!code) return gtk_accelerator;
    guint local = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (!gdk_keymap_translate_keyboard_state(keymap, *code, GdkModifierType(0), 0, &local, nullptr, nullptr, nullptr) ||
        local == 0) {
        return gtk_accelerator;
    }
    const char* name = gdk_keyval_name(local);
    return name ? modifiers + name : gtk_accelerator;
}

} // namespace

bool automation_enabled() {
    static const bool enabled = env_or_empty("QUORVANE_AUTOMATION") == "1";
    return enabled;
}

struct GtkShellApp::ShortcutBinding {
    std::string gtk_accelerator;
    std::function<void(platform::ShortcutState)> handler;
};

GtkShellApp::GtkShellApp(AppContext context, std::vector<std::unique_ptr<Facility>> facilities,
                         std::function<void(const platform::AppHandle&)> setup, std::function<bool(platform::Invocation)> invoke,
                         CloseHook before_main_close, boost::json::object main_page_settings)
    : context_(context), facilities_(std::move(facilities)), setup_(std::move(setup)),
      invoke_(std::move(invoke)), before_main_close_(std::move(before_main_close)),
      installation_json_(boost::json::serialize(main_page_settings)) {}

GtkShellApp::~GtkShellApp() = default;

// --- start-up --------------------------------------------------------------

std::expected<void, std::string> GtkShellApp::run() {
    if (!gtk_init_check(nullptr, nullptr)) {
        const std::string display = env_or_empty("DISPLAY");
        return std::unexpected("cannot open display" + (display.empty() ? std::string(" (DISPLAY is not set)")
                                                                         : ": " + display));
    }
    ui_queue().attach();
    base::set_ui_poster([](std::function<void()> fn) { ui_queue().post(std::move(fn)); }, std::this_thread::get_id());

    const auto& id = config().identifier;
    data_dir_ = std::filesystem::path(g_get_user_data_dir()) / id;
    cache_dir_ = std::filesystem::path(g_get_user_cache_dir()) / id;
    asset_scope_root_ = asset_scope_root(g_get_home_dir());
    try {
        frame_key_ = random_hex_token();
    } catch (const std::exception& e) {
        return std::unexpected(std::string("cannot start the page bridge: ") + e.what());
    }
    std::error_code ec;
    std::filesystem::create_directories(data_dir_, ec);
    if (ec) return std::unexpected("cannot create " + data_dir_.string() + ": " + ec.message());

    try {
        media_server_ = std::make_unique<MediaServer>(asset_scope_root_);
    } catch (const std::exception& e) {
        log::warn(kModule, "local media endpoint unavailable: {}", e.what());
    }
    if (auto r = create_web_context(); !r) return r;

    for (auto& facility : facilities_) facility->install(*this);

    for (const auto& w : config().windows) {
        if (w.create) create_window(w);
    }
    if (!find_window("main")) return std::unexpected("the configuration has no main window");
    windows_ready_ = true;

    // Every port exists before a page can call a command: the pages are
    // loaded only after the setup hook.
    if (setup_) {
        try {
            setup_(shared_from_this());
        } catch (const std::exception& e) {
            return std::unexpected(std::string("setup failed: ") + e.what());
        }
    }

    for (auto& w : windows_) {
        webkit_web_view_load_uri(w->view, config().window_url(w->config).c_str());
        if (w->config.visible) {
            if (w->config.focus) {
                gtk_widget_show_all(GTK_WIDGET(w->window));
                gtk_window_present(w->window);
            } else {
                show_without_focus(*w);
            }
        }
    }

    // SIGTERM and SIGINT end the application as closing the main window
    // does, so that start-up's exit path (which stops a running capture) runs.
    for (const int sig : {SIGTERM, SIGINT}) {
        g_unix_signal_add(sig, +[](gpointer) -> gboolean {
            if (gtk_main_level() > 0) gtk_main_quit();
            return G_SOURCE_CONTINUE;
        }, nullptr);
    }
    gtk_main();
    return {};
}

std::expected<void, std::string> GtkShellApp::create_web_context() {
    const auto web_data = data_dir_ / "webview";
    const auto web_cache = cache_dir_ / "webview";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr);
    if (!manager) return std::unexpected("cannot create the web data manager");
    if (automation_enabled()) {
        // Under test automation nothing may leave this machine: web requests
        // (the interface's web fonts, for one) go to a proxy on a loopback
        // port where nothing listens; loopback addresses stay direct.
        const char* const direct[] = {"localhost", "127.0.0.1", "::1", nullptr};
        WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:9", direct);
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    web_context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    if (!web_context_) return std::unexpected("cannot create the web context");

    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_web_context_register_uri_scheme(web_context_, config().app_scheme.c_str(), &GtkShellApp::on_app_scheme,
                                           this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, config().app_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config().app_scheme.c_str());
    // Local files of the asset scope reach the pages only through the media
    // server (off the user-interface thread); no URI scheme serves them.

    if (automation_enabled()) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        g_signal_connect(web_context_, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                             auto* self = static_cast<GtkShellApp*>(data);
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, "quorvane");
                             webkit_application_info_set_version(info, 1, 0, 2);
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                                  auto* app = static_cast<GtkShellApp*>(d);
                                                  ShellWindow* main = app->find_window("main");
                                                  return main ? main->view : nullptr;
                                              }),
                                              self);
                         }),
                         this);
    }
    return {};
}

void GtkShellApp::create_window(const WindowConfig& config) {
    auto w = std::make_unique<ShellWindow>();
    w->config = config;
    w->app = this;
    ShellWindow* raw = w.get();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->window = GTK_WINDOW(window);
    gtk_window_set_title(w->window, config.title.c_str());
    // _NET_WM_ICON: the built-in 32 x 32 icon, whose pixels live as long as
    // the program.
    if (context_.default_icon_rgba.size() == std::size_t(kDefaultIconSize) * kDefaultIconSize * 4) {
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.default_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                   kDefaultIconSize, kDefaultIconSize, kDefaultIconSize * 4, nullptr,
                                                   nullptr);
        gtk_window_set_icon(w->window, icon);
        g_object_unref(icon);
    }
    gtk_window_set_default_size(w->window, config.width, config.height);
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        hints.min_width = config.min_width.value_or(0);
        hints.min_height = config.min_height.value_or(0);
        gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(w->window, config.decorations);
    gtk_window_set_resizable(w->window, config.resizable);
    // A window that cannot be resized takes the size its content asks for:
    // ask for exactly the configured size.
    if (!config.resizable) gtk_widget_set_size_request(window, config.width, config.height);
    gtk_window_set_keep_above(w->window, config.always_on_top);
    gtk_window_set_skip_taskbar_hint(w->window, config.skip_taskbar);
    gtk_window_set_skip_pager_hint(w->window, config.skip_taskbar);
    gtk_window_set_focus_on_map(w->window, config.focus);
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, rgba);
        gtk_widget_set_app_paintable(window, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The page learns its window from the shell, never the other way round.
    // assetBase: prefix of the addresses of local files for media elements
    // (followed by the percent-encoded absolute path).
    boost::json::object page_info;
    page_info["label"] = config.label;
    page_info["version"] = this->config().version;
    page_info["assetBase"] = media_server_ ? media_server_->base_url() : std::string();
    // Only frames of the application's own origin learn the media server's
    // address (and its token) and the bridge's frame key. The address
    // pattern keeps the script out of frames of other addresses; the origin
    // test keeps it out of frames of the application's addresses whose
    // origin is not the application's (a sandboxed frame has an opaque one).
    // The page's calls go through the bridge with the key: a frame without
    // it gets no answer (see on_script_message).
    const std::string origin = boost::json::serialize(boost::json::value(app_origin()));
    const std::string script =
        "if (self.origin === " + origin + ") {"
        " window.__QUORVANE__ = Object.freeze(" + boost::json::serialize(page_info) + ");"
        " const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorvane;"
        " if (handler) {"
        "  const post = handler.postMessage.bind(handler);"
        "  const key = " + boost::json::serialize(boost::json::value(frame_key_)) + ";"
        "  Object.defineProperty(handler, 'postMessage', {value: (message) => post([key, message])});"
        // The handler object carries the wrapper: keep it from being
        // collected (and made again without it).
        "  Object.defineProperty(window, '__QUORVANE_BRIDGE__', {value: handler});"
        " }"
        "}";
    const std::string own_frames = page_prefix() + "*";
    const char* const allow[] = {own_frames.c_str(), nullptr};
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow,
                                                           nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    if (config.label == "main") {
        // The installation settings (service address, write token, static
        // data hosts) go to the main window's own top-level page and no
        // other: not the overlay, not a frame.
        const std::string settings_script =
            "if (self.origin === " + origin +
            ") Object.defineProperty(window, '__QUORVANE_INSTALLATION__', {value: Object.freeze(" +
            installation_json_ + "), enumerable: false});";
        WebKitUserScript* settings = webkit_user_script_new(settings_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                            nullptr);
        webkit_user_content_manager_add_script(content, settings);
        webkit_user_script_unref(settings);
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "quorvane", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::quorvane",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) -> gboolean {
                         auto* sw = static_cast<ShellWindow*>(data);
                         sw->app->on_script_message(*sw, value, reply);
                         return TRUE;
                     }),
                     raw);
    if (automation_enabled()) {
        // A bare echo beside the bridge: the reference the round-trip
        // benchmark measures the commands against, in the same window.
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "quorvane_echo", nullptr);
        g_signal_connect(content, "script-message-with-reply-received::quorvane_echo",
                         G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer) -> gboolean {
                             webkit_script_message_reply_return_value(reply, value);
                             return TRUE;
                         }),
                         nullptr);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, automation_enabled());
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);

    const bool controlled = automation_enabled() && config.label == "main";
    // Every window after the first is a related view of the main one: one web
    // process serves them all (a hidden overlay with a process of its own
    // would cost its memory and compete with the main page's first paint).
    // Each view keeps its own content manager, so its own bridge, label and
    // permission set.
    ShellWindow* main = find_window("main");
    if (!main && !windows_.empty()) main = windows_.front().get();
    WebKitWebView* related = main ? main->view : nullptr;
    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "related-view", related,
                                           "user-content-manager", content, "settings", settings,
                                           "is-controlled-by-automation", controlled ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);

    if (config.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(w->view, &clear);
    }

    // Navigation stays inside the application's own pages.
    g_signal_connect(w->view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) -> gboolean {
                         auto* sw = static_cast<ShellWindow*>(data);
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                             type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                             return FALSE;
                         }
                         auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                         WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
                         WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                         const char* uri = webkit_uri_request_get_uri(request);
                         const std::string target = uri ? uri : "";
                         const bool own = target.rfind(sw->app->page_prefix(), 0) == 0;
                         if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                             webkit_policy_decision_use(decision);
                             return TRUE;
                         }
                         if (target == "about:blank" && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                             webkit_policy_decision_use(decision);
                             return TRUE;
                         }
                         webkit_policy_decision_ignore(decision);
                         // A link the player followed opens in the desktop's
                         // handler when this window's permission set lets its
                         // page open that address.
                         if (!own && webkit_navigation_action_is_user_gesture(action) &&
                             check_permission(sw->label(), "plugin:opener|open_url",
                                              boost::json::object{{"url", target}}) == PermissionDecision::Allowed) {
                             if (auto opened = sw->app->launch_uri(target); !opened) {
                                 log::warn(kModule, "cannot open {}: {}", target, opened.error());
                             }
                         } else if (!own) {
                             log::debug(kModule, "navigation to {} refused in window {}", target, sw->label());
                         }
                         return TRUE;
                     }),
                     raw);
    // No page opens a window of its own.
    g_signal_connect(w->view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);

    // window.close() from the page, or the automation closing its window.
    g_signal_connect(w->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         auto* sw = static_cast<ShellWindow*>(data);
                         if (sw->window) gtk_window_close(sw->window);
                     }),
                     raw);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(w->view));
    gtk_widget_show(GTK_WIDGET(w->view));

    // Seen before the page gets the press; the page may then ask to move the
    // window from it.
    g_signal_connect(w->view, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
                         auto* sw = static_cast<ShellWindow*>(data);
                         auto& press = sw->last_press;
                         press.button = event->button;
                         press.x_root = static_cast<int>(event->x_root);
                         press.y_root = static_cast<int>(event->y_root);
                         press.time = event->time;
                         return FALSE;
                     }),
                     raw);

    g_signal_connect(window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                         auto* sw = static_cast<ShellWindow*>(data);
                         const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
                         sw->iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                         if (maximized != sw->maximized) {
                             sw->maximized = maximized;
                             sw->app->emit_resized(*sw);
                         }
                         return FALSE;
                     }),
                     raw);
    g_signal_connect(window, "configure-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, gpointer data) -> gboolean {
                         auto* sw = static_cast<ShellWindow*>(data);
                         if (event->width != sw->width || event->height != sw->height) {
                             sw->width = event->width;
                             sw->height = event->height;
                             sw->app->emit_resized(*sw);
                         }
                         return FALSE;
                     }),
                     raw);

    if (config.label == "main") {
        // A close request first runs the close hook (a running capture is
        // stopped and its clip saved), then the window goes.
        g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                             auto* sw = static_cast<ShellWindow*>(data);
                             return sw->app->on_main_close_request(*sw) ? TRUE : FALSE;
                         }),
                         raw);
        // Closing the main window ends the application, hidden overlay or not.
        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             auto* sw = static_cast<ShellWindow*>(data);
                             sw->window = nullptr;
                             sw->view = nullptr;
                             sw->app->quit();
                         }),
                         raw);
    } else {
        // Other windows are only hidden by a close request.
        g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                             gtk_widget_hide(widget);
                             return TRUE;
                         }),
                         nullptr);
    }

    labels_.insert(config.label);
    windows_.push_back(std::move(w));
}

std::string GtkShellApp::app_origin() const { return config().app_scheme + "://" + config().app_host; }
std::string GtkShellApp::page_prefix() const { return app_origin() + "/"; }

void GtkShellApp::quit() {
    if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkShellApp::show_without_focus(ShellWindow& w) {
    if (!w.window) return;
    const bool had_focus_on_map = gtk_window_get_focus_on_map(w.window);
    gtk_window_set_focus_on_map(w.window, FALSE);
    gtk_widget_show_all(GTK_WIDGET(w.window));
    if (had_focus_on_map) gtk_window_set_focus_on_map(w.window, TRUE);
}

ShellWindow* GtkShellApp::find_window(const std::string& label) const {
    for (const auto& w : windows_) {
        if (w->label() == label && w->window) return w.get();
    }
    return nullptr;
}

void GtkShellApp::end_process(int code) {
    base::post_ui([code] {
        g_timeout_add(
            50,
            [](gpointer data) -> gboolean {
                log::flush();
                std::fflush(stdout);
                ::_exit(GPOINTER_TO_INT(data));
            },
            GINT_TO_POINTER(code));
    });
}

std::expected<void, std::string> GtkShellApp::launch_uri(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "cannot open";
        if (error) g_error_free(error);
        return std::unexpected(std::move(text));
    }
    return {};
}

// --- platform::Application --------------------------------------------------------

std::filesystem::path GtkShellApp::app_data_dir() const { return data_dir_; }

std::expected<std::shared_ptr<platform::KeyValueStore>, std::string> GtkShellApp::open_store(
    const std::string& file_name) {
    return platform::KeyValueStore::open(app_data_dir() / file_name);
}

std::shared_ptr<platform::KeyValueStore> GtkShellApp::store(const std::string& file_name) {
    auto s = open_store(file_name);
    if (!s) {
        log::warn(kModule, "cannot open the store {}: {}", file_name, s.error());
        return nullptr;
    }
    return *s;
}

void GtkShellApp::emit_on_ui(const std::string* label, const std::string& event, const std::string& payload_json) {
    for (auto& w : windows_) {
        if (!w->view) continue;
        if (label && w->label() != *label) continue;
        deliver_event(*w, event, payload_json);
    }
}

void GtkShellApp::emit_all(const std::string& event, const boost::json::value& payload) {
    auto self = shared_from_this();
    base::post_ui([self, event, text = boost::json::serialize(payload)] { self->emit_on_ui(nullptr, event, text); });
}

std::expected<void, std::string> GtkShellApp::emit_to(const std::string& window_label, const std::string& event,
                                                      const boost::json::value& payload) {
    const std::string text = boost::json::serialize(payload);
    return base::run_on_ui([&]() -> std::expected<void, std::string> {
        ShellWindow* w = find_window(window_label);
        if (!w || !w->view) return std::unexpected(no_window_text(window_label));
        emit_on_ui(&window_label, event, text);
        return {};
    });
}

// After every change of the window's size or maximised state: the page
// reads what it needs (the title bar: whether it is maximised).
void GtkShellApp::emit_resized(ShellWindow& w) {
    boost::json::object payload;
    payload["width"] = w.width;
    payload["height"] = w.height;
    deliver_event(w, "quorvane://resize", boost::json::serialize(payload));
}

// True holds the request back: the hook runs first and closes the window
// when it is done. A second request while it runs is held back as well.
bool GtkShellApp::on_main_close_request(ShellWindow& w) {
    if (!before_main_close_) return false;
    if (w.closing) return true;
    w.closing = true;
    auto self = shared_from_this();
    before_main_close_([self] {
        base::post_ui([self] {
            ShellWindow* main = self->find_window("main");
            if (main && main->window) gtk_widget_destroy(GTK_WIDGET(main->window));
        });
    });
    return true;
}

bool GtkShellApp::has_window(const std::string& label) const {
    return windows_ready_ && labels_.count(label) > 0;
}

std::optional<std::vector<platform::Monitor>> GtkShellApp::available_monitors(const std::string& label) const {
    return base::run_on_ui([&]() -> std::optional<std::vector<platform::Monitor>> {
        ShellWindow* w = find_window(label);
        if (!w) return std::nullopt;
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w->window));
        std::vector<platform::Monitor> out;
        const int n = gdk_display_get_n_monitors(display);
        for (int i = 0; i < n; ++i) {
            if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_info(m));
        }
        return out;
    });
}

std::optional<platform::Monitor> GtkShellApp::primary_monitor(const std::string& label) const {
    return base::run_on_ui([&]() -> std::optional<platform::Monitor> {
        ShellWindow* w = find_window(label);
        if (!w) return std::nullopt;
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w->window));
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        if (!m) return std::nullopt;
        return monitor_info(m);
    });
}

bool GtkShellApp::set_window_position(const std::string& label, std::int32_t x, std::int32_t y) {
    return base::run_on_ui([&] {
        ShellWindow* w = find_window(label);
        if (!w) return false;
        const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w->window)));
        gtk_window_move(w->window, x / scale, y / scale);
        return true;
    });
}

std::expected<void, std::string> GtkShellApp::show_window(const std::string& label) {
    return base::run_on_ui([&]() -> std::expected<void, std::string> {
        ShellWindow* w = find_window(label);
        if (!w) return std::unexpected(no_window_text(label));
        show_without_focus(*w);
        return {};
    });
}

void GtkShellApp::unregister_all_shortcuts() {
    base::run_on_ui([&] {
        for (auto& binding : shortcuts_) keybinder_unbind_all(binding->gtk_accelerator.c_str());
        shortcuts_.clear();
    });
}

std::expected<void, std::string> GtkShellApp::register_shortcut(const std::string& accelerator,
                                                                std::function<void(platform::ShortcutState)> handler) {
    return base::run_on_ui([&]() -> std::expected<void, std::string> {
        if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
            return std::unexpected("global shortcuts need an X11 display");
        }
        QV_TRY(gtk_accel, to_gtk_accelerator(accelerator));
        *gtk_accel = at_key_position(*gtk_accel);
        for (const auto& b : shortcuts_) {
            if (b->gtk_accelerator == *gtk_accel)
                return std::unexpected("shortcut " + accelerator + " is already registered");
        }
        auto binding = std::make_unique<ShortcutBinding>();
        binding->gtk_accelerator = *gtk_accel;
        binding->handler = std::move(handler);
        // Keybinder only reports presses.
        const gboolean ok = keybinder_bind(
            binding->gtk_accelerator.c_str(),
            [](const char*, void* data) {
                auto* b = static_cast<ShortcutBinding*>(data);
                if (b->handler) b->handler(platform::ShortcutState::Pressed);
            },
            binding.get());
        if (!ok)
            return std::unexpected("the shortcut " + accelerator + " could not be grabbed (another program may hold it)");
        log::debug(kModule, "global shortcut {} registered as {}", accelerator, binding->gtk_accelerator);
        shortcuts_.push_back(std::move(binding));
        return {};
    });
}

std::expected<void, std::string> GtkShellApp::open_path(const std::filesystem::path& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    std::string text(uri ? uri : "");
    g_free(uri);
    return base::run_on_ui([&] { return launch_uri(text); });
}

std::optional<std::filesystem::path> GtkShellApp::resolve_sidecar(const std::string& name) const {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto beside = sidecar_path(config(), name, ec ? std::filesystem::path() : exe.parent_path());
    if (!beside) return std::nullopt; // not a declared program
    // Beside the executable only, never from PATH: the build and the
    // installation place it there (a link to the distribution's ffmpeg).
    if (!ec && ::access(beside->c_str(), X_OK) == 0) return beside;
    return std::nullopt;
}

} // namespace quorvane::shell
