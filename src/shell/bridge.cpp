// The page bridge: commands the page sends through the "quorvane" script
// message handler, their replies, and application events sent to pages.
//
// The page posts {cmd, args}; the script the shell injects into frames of the
// application's origin sends it on as [frame key, {cmd, args}]. The reply is
// one JSON text, {"ok": <result>} or {"error": "<text>"}. Results and event
// payloads travel as data (a JS string argument), never as script source.

#include "shell/gtk_app.hpp"
#include "shell/facility.hpp"

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "platform/arguments.hpp"
#include "shell/core/permissions.hpp"
#include "shell/core/secret_token.hpp"
#include "shell/core/ui_owned.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstring>

namespace quorvane::shell {

namespace {

// Takes a page's message through a fixed path: check the sender, unwrap the call, then offer it to
// the automation commands, the window and event handlers, the registered facilities or the
// program's own commands. Whichever route takes it answers through one shared PendingReply, where
// the first answer wins and later ones are ignored. In the other direction, events and channel
// messages call a function the page defines. The two directions meet in each window's listener
// table: "listen" fills it, and an event is delivered to a window just when the table has an entry
// for it.
constexpr std::string_view kModule = "quorvane_shell";

// One pending reply to the page; answered once, on the UI thread, and
// released there (make_ui_owned): the command's task may hold the last share
// on a worker.
struct PendingReply {
    // Both pointers are references this object owns, taken in the constructor and given back in
    // the destructor.
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    // Whoever turns this from false to true has the right to answer. Atomic, since answers may
    // come from several threads at once.
    std::atomic<bool> answered{false};

    // The handler's reply and context are borrowed, so each gets a reference of its own; a command
    // may answer long after the handler has returned.
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        // Dropped without an answer: the page's promise must still settle.
        if (!answered.exchange(true)) send_now(R"({"error":"the command ended without an answer"})");
        // Released last: the fallback answer above still needs both the reply and the context.
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    // Does not look at `answered`: the caller must have claimed it first, and must be on the UI
    // thread.
    void send_now(const std::string& text) {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
};

// Sends `text` (the whole reply JSON) to the page, from any thread.
void send_reply(const std::shared_ptr<PendingReply>& pending, std::string text) {
    // The answer is claimed here, before it is posted. A second answer from another thread is
    // dropped even while the first still waits in the UI queue.
    if (pending->answered.exchange(true)) return;
    // The closure holds a share of `pending`, so the reply outlives the caller until it is
    // delivered.
    auto deliver = [pending, text = std::move(text)] { pending->send_now(text); };
    // On the UI thread the answer goes out before this returns; the window's "close" command
    // relies on that order.
    if (base::on_ui_thread()) {
        deliver();
    } else {
        base::post_ui(std::move(deliver));
    }
}

// Built through a JSON object so that quotes and line breaks in the message are escaped: a message
// of no "x" becomes {"error":"no \"x\""}.
std::string error_reply(const std::string& message) {
    boost::json::object o;
    o["error"] = message;
    return boost::json::serialize(o);
}

// The returned function may be copied and called from any thread, and each copy keeps the reply
// open. If the last share goes without a call, the destructor of PendingReply answers instead. A
// null result is still a success: {"ok":null}.
Responder make_responder(const std::shared_ptr<PendingReply>& pending) {
    return [pending](Reply r) {
        if (r) {
            send_reply(pending, "{\"ok\":" + boost::json::serialize(*r) + "}");
        } else {
            send_reply(pending, error_reply(r.error()));
        }
    };
}

bool is_own_page(WebKitWebView* view, const std::string& prefix) {
    const char* uri = webkit_web_view_get_uri(view);
    // A view without an address has no page to accept commands from.
    if (!uri) return false;
    return std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

// Uses the error-code form of parse, so malformed or empty text gives nullopt instead of an
// exception.
std::optional<boost::json::value> parse_json(std::string_view text) {
    boost::system::error_code ec;
    auto v = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec);
    if (ec) return std::nullopt;
    return v;
}

// The call inside a message: the page's frames post [frame key, call], the
// call being {cmd, args} or its JSON text. None when the message does not
// carry `key` (it comes from a frame that is not of the application's
// origin) or is not of that form.
std::optional<boost::json::value> call_of(JSCValue* message, std::string_view key) {
    if (!jsc_value_is_array(message)) return std::nullopt;
    // Goes through JSON text to turn the script value into a Boost value in one step. The text
    // belongs to the caller and is released with g_free once parsed.
    char* json = jsc_value_to_json(message, 0);
    if (!json) return std::nullopt;
    auto parsed = parse_json(json);
    g_free(json);
    auto* pair = parsed ? parsed->if_array() : nullptr;
    // Exactly two elements, the first a string: ["k", {"cmd": "x"}] goes on to the key check,
    // ["k"] or [1, {}] does not.
    if (!pair || pair->size() != 2 || !(*pair)[0].is_string()) return std::nullopt;
    const auto& given = (*pair)[0].as_string();
    // Compared before the second element is used, so a call in text form is not parsed for a frame
    // with the wrong key.
    if (!token_equals(std::string_view(given.data(), given.size()), key)) return std::nullopt;
    boost::json::value call = std::move((*pair)[1]);
    if (call.is_string()) {
        const auto& text = call.as_string();
        if (auto inner = parse_json(std::string_view(text.data(), text.size()))) return inner;
        // The key was right but the inner text is not JSON. Null, unlike nullopt, lets the caller
        // answer "malformed command message" rather than refuse the page as a stranger.
        return boost::json::value(nullptr);
    }
    return call;
}

// The result of a script evaluated for the test automation, as JSON.
struct EvalRequest {
    // Travels through the evaluation's untyped callback pointer, hence a struct on the heap; the
    // callback takes ownership and frees it.
    Responder respond;
};

} // namespace

void GtkShellApp::on_script_message(ShellWindow& w, JSCValue* message, WebKitScriptMessageReply* reply) {
    // Made before any check, so that a refusal reaches the page the same way as a result.
    auto pending = make_ui_owned<PendingReply>(reply, jsc_value_get_context(message));
    Responder respond = make_responder(pending);

    // Only the application's own pages talk to the native side: the window
    // shows one of them, and the sending frame is of their origin (only such
    // frames hold the frame key).
    auto parsed = w.view && is_own_page(w.view, page_prefix()) ? call_of(message, frame_key_) : std::nullopt;
    if (!parsed) {
        respond(std::unexpected("commands are only accepted from the application's pages"));
        return;
    }
    // Also covers a call that is not an object, such as null or a number: the lookup finds nothing
    // in it. Past this point `parsed` is known to hold an object, which as_object() below needs.
    auto cmd_ptr = platform::string_argument(*parsed, "cmd");
    if (!cmd_ptr) {
        respond(std::unexpected("malformed command message: expected {cmd, args}"));
        return;
    }
    const std::string name = *cmd_ptr;
    // From here on `args` is an object: a missing "args", or one of another type, becomes {}. The
    // handlers call args.as_object() without a check and depend on this.
    boost::json::value args = boost::json::object();
    if (const auto* a = parsed->as_object().if_contains("args"); a && a->is_object()) args = *a;

    // Comes first because these names lack the "plugin:" prefix and would otherwise go to the
    // program's commands. False means the name is not an automation command, and dispatch goes on.
    if (automation_enabled() && handle_automation_command(w, name, args, respond)) return;

    constexpr std::string_view kPlugin = "plugin:";
    if (name.rfind(kPlugin, 0) == 0) {
        // Checked on the full name, before it is split, so the window, event and facility branches
        // below all come after this one decision.
        if (const auto decision = check_permission(w.label(), name, args); decision != PermissionDecision::Allowed) {
            respond(std::unexpected(permission_error_text(w.label(), name, decision)));
            return;
        }
        // For "plugin:window|minimize", `rest` is "window|minimize", `bar` is 6, the facility
        // "window" and the command "minimize". These are views into `name` and end with this
        // method.
        const std::string_view rest = std::string_view(name).substr(kPlugin.size());
        const auto bar = rest.find('|');
        if (bar == std::string_view::npos) {
            respond(std::unexpected(name + " is not supported"));
            return;
        }
        const std::string_view facility = rest.substr(0, bar);
        const std::string_view command = rest.substr(bar + 1);
        if (facility == "window") {
            handle_window_command(w, command, args, respond);
            return;
        }
        if (facility == "event") {
            handle_event_command(w, command, args, respond);
            return;
        }
        for (auto& f : facilities_) {
            if (f->name() != facility) continue;
            FacilityCall call{*this, w, w.label(), command, args, respond};
            // False means the facility does not know the command. The loop then stops, without
            // trying another of the same name, and the call is answered as unsupported.
            if (f->call(call)) return;
            break;
        }
        respond(std::unexpected(name + " is not supported"));
        return;
    }

    // One of the program's commands.
    platform::Invocation inv;
    inv.name = name;
    inv.args = std::move(args);
    // A share of the application, so that it stays alive as long as the invocation does.
    inv.app = shared_from_this();
    // `json` is finished JSON text and is inserted unescaped: true with 5 gives {"ok":5}. An error
    // must therefore arrive as a quoted JSON string, not as bare text.
    inv.respond = [pending](bool ok, std::string json) {
        send_reply(pending, (ok ? "{\"ok\":" : "{\"error\":") + json + "}");
    };
    // `inv` is moved away here, but `respond` holds its own share of the reply and can still
    // report an unknown command. On true, the answer comes through inv.respond, perhaps later.
    if (!invoke_ || !invoke_(std::move(inv))) {
        respond(std::unexpected(platform::command_not_found_text(name)));
    }
}

void GtkShellApp::handle_window_command(ShellWindow& w, std::string_view command, const boost::json::value&,
                                        const Responder& respond) {
    GtkWindow* win = w.window;
    if (!win) {
        respond(std::unexpected("the window is gone"));
        return;
    }
    // Branches that only act fall through to the null answer at the end; those with an answer of
    // their own return early, so that the page gets one reply.
    if (command == "minimize") {
        gtk_window_iconify(win);
    } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
        // The internal form leaves a window of fixed size alone and still reports success. The
        // plain form does not check.
        if (command == "internal_toggle_maximize" && !gtk_window_get_resizable(win)) {
            respond(boost::json::value(nullptr));
            return;
        }
        if (gtk_window_is_maximized(win)) {
            gtk_window_unmaximize(win);
        } else {
            gtk_window_maximize(win);
        }
    } else if (command == "is_maximized") {
        respond(boost::json::value(static_cast<bool>(gtk_window_is_maximized(win))));
        return;
    } else if (command == "close") {
        // Answer first: closing the main window ends the application.
        respond(boost::json::value(nullptr));
        // Runs once, when the main loop is next idle, after this handler has returned. The
        // reference taken on `win` keeps the object valid until then, and the callback gives it
        // back.
        g_idle_add(
            [](gpointer data) -> gboolean {
                gtk_window_close(GTK_WINDOW(data));
                g_object_unref(data);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(win));
        return;
    } else if (command == "start_dragging") {
        // From the press that started it: the window manager takes over the
        // pointer only for the button and time of a real press.
        const auto& press = w.last_press;
        // Button 0 means no press is recorded. The drag then starts from the pointer's present
        // position, as if with the primary button.
        if (press.button != 0) {
            gtk_window_begin_move_drag(win, static_cast<gint>(press.button), press.x_root, press.y_root, press.time);
        } else {
            GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(win));
            GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
            int x = 0, y = 0;
            if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
            gtk_window_begin_move_drag(win, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
        }
    } else if (command == "hide") {
        gtk_widget_hide(GTK_WIDGET(win));
    } else if (command == "show") {
        show_without_focus(w);
    } else {
        respond(std::unexpected("plugin:window|" + std::string(command) + " is not supported"));
        return;
    }
    respond(boost::json::value(nullptr));
}

void GtkShellApp::handle_event_command(ShellWindow& w, std::string_view command, const boost::json::value& args,
                                       const Responder& respond) {
    // Required by every event command and checked first, so an unsupported command without a name
    // is told of the missing name.
    auto event_ptr = platform::string_argument(args, "event");
    if (!event_ptr || event_ptr->empty()) {
        respond(std::unexpected("plugin:event|" + std::string(command) + ": missing event name"));
        return;
    }
    const std::string event = *event_ptr;
    if (command == "listen") {
        // The page may choose the id. 7 and 7.0 both give 7; a missing id, 7.5, 0 or -1 falls back
        // to the shell's own counter. The answer carries the id that "unlisten" must send back as
        // "eventId".
        std::int64_t id = platform::integer_argument(args, "handler").value_or(0);
        if (id <= 0) id = next_listener_id_++;
        w.listeners[event].insert(id);
        respond(boost::json::value(id));
    } else if (command == "unlisten") {
        // Removing an unknown event or id is not an error: the answer is null either way.
        if (auto id = platform::integer_argument(args, "eventId")) {
            auto it = w.listeners.find(event);
            if (it != w.listeners.end()) {
                it->second.erase(*id);
                // The entry goes with its last id, so the table holds only events someone listens
                // to.
                if (it->second.empty()) w.listeners.erase(it);
            }
        }
        respond(boost::json::value(nullptr));
    } else if (command == "emit" || command == "emit_to") {
        // An event sent without a payload carries JSON null.
        boost::json::value payload = nullptr;
        if (const auto* p = args.as_object().if_contains("payload")) payload = *p;
        const std::string text = boost::json::serialize(payload);
        if (command == "emit") {
            emit_on_ui(nullptr, event, text);
        } else {
            std::string target;
            // The target may be a plain label, "main", or an object, {"label": "main"}. An empty
            // label counts as missing.
            if (auto t = platform::string_argument(args, "target")) {
                target = *t;
            } else if (const auto* t = args.as_object().if_contains("target"); t && t->is_object()) {
                if (auto l = platform::string_argument(*t, "label")) target = *l;
            }
            if (target.empty()) {
                respond(std::unexpected("plugin:event|emit_to: missing target"));
                return;
            }
            emit_on_ui(&target, event, text);
        }
        respond(boost::json::value(nullptr));
    } else {
        respond(std::unexpected("plugin:event|" + std::string(command) + " is not supported"));
    }
}

void GtkShellApp::deliver_event(ShellWindow& w, const std::string& event, const std::string& payload_json) {
    if (!w.view) return;
    auto it = w.listeners.find(event);
    // The ids only tell whether the window listens at all. The page gets one call per event,
    // however many ids are registered.
    if (it == w.listeners.end() || it->second.empty()) return;
    // GVariant strings must be valid UTF-8. With an explicit length the check also rejects an
    // embedded NUL, so c_str() below passes the whole text.
    if (!g_utf8_validate(event.data(), static_cast<gssize>(event.size()), nullptr) ||
        !g_utf8_validate(payload_json.data(), static_cast<gssize>(payload_json.size()), nullptr)) {
        log::warn(kModule, "event {} dropped: not valid UTF-8", event);
        return;
    }
    GVariantBuilder builder;
    // The dictionary's keys become variables in the script body: `name` and `payload` there are
    // these two entries. The payload arrives as JSON text, which the page has to parse.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
    // The typeof test makes a page that has not defined the function yet miss the event quietly
    // instead of raising an error.
    webkit_web_view_call_async_javascript_function(
        w.view, "if (typeof window.__QUORVANE_EVENT__ === 'function') window.__QUORVANE_EVENT__(name, payload);", -1,
        g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            // Finishing the call hands over either a value or an error, and each must be released.
            // A failed delivery is logged and not reported to the sender.
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (v) g_object_unref(v);
            if (error) {
                log::debug(kModule, "event delivery failed: {}", error->message);
                g_error_free(error);
            }
        },
        nullptr);
}

void GtkShellApp::send_to_channel(const std::string& window_label, std::int64_t channel,
                                  const boost::json::value& message) {
    auto self = shared_from_this();
    // The message is serialised on the calling thread, so the caller's value need not outlive this
    // call. The window is looked up by label only on the UI thread, since it may have closed in
    // the meantime.
    base::post_ui([self, window_label, channel, text = boost::json::serialize(message)] {
        ShellWindow* w = self->find_window(window_label);
        if (!w || !w->view) return;
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&builder, "{sv}", "id", g_variant_new_int64(channel));
        g_variant_builder_add(&builder, "{sv}", "message", g_variant_new_string(text.c_str()));
        // No completion callback: a failed channel delivery goes unnoticed.
        webkit_web_view_call_async_javascript_function(
            w->view,
            "if (typeof window.__QUORVANE_CHANNEL__ === 'function') window.__QUORVANE_CHANNEL__(id, message);", -1,
            g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

// Test automation only (QUORVANE_AUTOMATION=1), and only from the main
// window: run a script in another window's page (WebDriver drives the main
// window alone), and read a window's native properties.
bool GtkShellApp::handle_automation_command(ShellWindow& w, const std::string& name, const boost::json::value& args,
                                            const Responder& respond) {
    if (name != "__automation_eval" && name != "__automation_window_info" && name != "__automation_emit" &&
        name != "__automation_dialog") {
        return false;
    }
    // Other windows get the same text as for an unknown command. The return is still true, as the
    // call has been answered.
    if (w.label() != "main") {
        respond(std::unexpected(platform::command_not_found_text(name)));
        return true;
    }
    if (name == "__automation_dialog") {
        // The answer of the next file dialog: {"path": "<path>"} or {"path": null}.
        auto path = platform::string_argument(args, "path");
        // A missing path, null and a value of another type all preset "no path".
        preset_next_dialog_answer(path ? std::optional<std::string>(*path) : std::nullopt);
        respond(boost::json::value(nullptr));
        return true;
    }
    auto label_ptr = platform::string_argument(args, "label");
    const std::string label = label_ptr ? *label_ptr : "";
    // May be null, and each command treats that differently: window info reports "exists": false,
    // eval refuses, and emit goes by the label instead.
    ShellWindow* target = find_window(label);
    if (name == "__automation_emit") {
        // The native path the application's own code takes (the overlay
        // notice, replay events): to one window when a label is given.
        auto event = platform::string_argument(args, "event");
        if (!event) {
            respond(std::unexpected("__automation_emit needs an event"));
            return true;
        }
        boost::json::value payload = nullptr;
        if (const auto* p = args.as_object().if_contains("payload")) payload = *p;
        // As the overlay notice does: show the window, then send.
        if (const auto* show = args.as_object().if_contains("show"); show && show->is_bool() && show->as_bool() &&
                                                                       !label.empty()) {
            (void)show_window(label);
        }
        // Without a label the event goes to all windows, and "show" has no effect.
        if (label.empty()) {
            emit_all(*event, payload);
        } else {
            (void)emit_to(label, *event, payload);
        }
        respond(boost::json::value(nullptr));
        return true;
    }
    if (name == "__automation_window_info") {
        boost::json::object info;
        // For an unknown label this is the whole answer: {"exists": false}.
        info["exists"] = target != nullptr;
        if (target) {
            GtkWindow* win = target->window;
            int width = 0, height = 0;
            gtk_window_get_size(win, &width, &height);
            info["visible"] = static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(win)));
            info["decorated"] = static_cast<bool>(gtk_window_get_decorated(win));
            info["resizable"] = static_cast<bool>(gtk_window_get_resizable(win));
            info["skipTaskbar"] = static_cast<bool>(gtk_window_get_skip_taskbar_hint(win));
            info["focusOnMap"] = static_cast<bool>(gtk_window_get_focus_on_map(win));
            info["maximized"] = static_cast<bool>(gtk_window_is_maximized(win));
            // Taken from the shell's own record, as is "keepAbove" from the window's
            // configuration; neither is asked of GTK here.
            info["iconified"] = target->iconified;
            int x = 0, y = 0;
            gtk_window_get_position(win, &x, &y);
            info["x"] = x;
            info["y"] = y;
            info["keepAbove"] = target->config.always_on_top;
            // True when the window uses the screen's visual with an alpha channel, which a
            // transparent window needs.
            info["rgbaVisual"] = gtk_widget_get_visual(GTK_WIDGET(win)) ==
                                 gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(win)));
            info["width"] = width;
            info["height"] = height;
            GdkPixbuf* icon = gtk_window_get_icon(win);
            info["iconSize"] = icon ? gdk_pixbuf_get_width(icon) : 0;
            // GTK returns null for a window without a title; it is reported as an empty string.
            info["title"] = gtk_window_get_title(win) ? gtk_window_get_title(win) : "";
            const char* uri = webkit_web_view_get_uri(target->view);
            info["uri"] = uri ? uri : "";
        }
        respond(boost::json::value(std::move(info)));
        return true;
    }
    auto script = platform::string_argument(args, "script");
    if (!target || !script) {
        respond(std::unexpected("__automation_eval needs a window label and a script"));
        return true;
    }
    // Owned by nobody until the callback runs and wraps it in a unique_ptr.
    auto* request = new EvalRequest{respond};
    // The script is the body of an async function, so it must use `return` to give a result:
    // "return 1 + 1" answers 2, while "1 + 1" answers null. A returned promise is awaited first.
    webkit_web_view_call_async_javascript_function(
        target->view, script->c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<EvalRequest> req(static_cast<EvalRequest*>(data));
            GError* error = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!v) {
                // The message is copied into the answer before the error that owns it is freed.
                req->respond(std::unexpected(std::string(error ? error->message : "script failed")));
                if (error) g_error_free(error);
                return;
            }
            boost::json::value out = nullptr;
            // Undefined has no JSON form, so the result stays null, as it does when the conversion
            // or the parse fails.
            if (!jsc_value_is_undefined(v)) {
                if (char* json = jsc_value_to_json(v, 0)) {
                    boost::system::error_code ec;
                    out = boost::json::parse(json, ec);
                    if (ec) out = nullptr;
                    g_free(json);
                }
            }
            g_object_unref(v);
            req->respond(std::move(out));
        },
        request);
    // The command is taken, though its answer comes later from the callback.
    return true;
}

} // namespace quorvane::shell
