// The reference host: one GTK window with one WebKitGTK view showing the
// same page, served from the built interface folder, with a "quorvane"
// script-message handler that answers every message at once, and nothing
// else. Started through WebKitWebDriver like the program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <string.h>

// Shows a web page in a single window and answers it in two ways: file requests go through
// on_scheme, which reads below g_root, and script messages go to on_message, which sends a fixed
// reply. main sets up the scheme, the message handler and the automation signal before it loads
// the page, since the load relies on them. Both globals are set once in main and then read by
// callbacks that run from the GTK main loop, so they have no lock.
static const char* g_root;
static WebKitWebView* g_view;

// Goes by the text after the last dot, with case counting: "/app.min.js" gives ".js" and so
// text/javascript, while "/APP.JS" falls through to the octet-stream default.
static const char* mime_of(const char* path) {
    const char* dot = strrchr(path, '.');
    if (!dot) return "application/octet-stream";
    if (!strcmp(dot, ".html")) return "text/html";
    if (!strcmp(dot, ".js")) return "text/javascript";
    if (!strcmp(dot, ".css")) return "text/css";
    if (!strcmp(dot, ".svg")) return "image/svg+xml";
    if (!strcmp(dot, ".png")) return "image/png";
    if (!strcmp(dot, ".woff2")) return "font/woff2";
    if (!strcmp(dot, ".json")) return "application/json";
    return "application/octet-stream";
}

static void on_scheme(WebKitURISchemeRequest* request, gpointer unused) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || !strcmp(path, "/") || !*path) path = "/index.html";
    char* file = g_build_filename(g_root, path, NULL);
    gchar* data = NULL;
    gsize size = 0;
    // The test for two dots comes first, so such a path is never opened and gets the same
    // not-found answer as a missing file. In both cases data stays NULL and there is nothing to
    // free.
    if (strstr(path, "..") || !g_file_get_contents(file, &data, &size, NULL)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    } else {
        // The stream takes over the file's buffer and releases it with g_free, so data must not be
        // freed here as well.
        GInputStream* stream = g_memory_input_stream_new_from_data(data, (gssize)size, g_free);
        webkit_uri_scheme_request_finish(request, stream, (gint64)size, mime_of(path));
        g_object_unref(stream);
    }
    g_free(file);
}

static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply, gpointer u) {
    // The reply is a string holding JSON text, not an object, and it has to be made in the context
    // the message came from.
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"error\":\"bare host\"}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    // TRUE tells WebKit that the reply has been dealt with.
    return TRUE;
}

// Hands the driver the view that main already made, so no second window appears.
static WebKitWebView* on_create_web_view(WebKitAutomationSession* s, gpointer u) { return g_view; }

static void on_automation(WebKitWebContext* c, WebKitAutomationSession* session, gpointer u) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare-host");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    g_root = g_getenv("BARE_HOST_ROOT");
    if (!g_root) return 2;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "quorvane", on_scheme, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "quorvane");
    // Module scripts are fetched in CORS mode, which a custom scheme must be registered for.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quorvane");
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation), NULL);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(
        "window.__QUORVANE__ = Object.freeze({label: 'main', assetBase: ''});", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "quorvane", NULL);
    // The detail after the two colons must match the handler name registered above, or on_message
    // is never called.
    g_signal_connect(content, "script-message-with-reply-received::quorvane", G_CALLBACK(on_message), NULL);

    // These are construct-only properties, so they have to be given here and cannot be set on a
    // finished view.
    g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                          "is-controlled-by-automation", TRUE, NULL));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(g_view, "quorvane://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
