// The application's own URI scheme: its pages from the embedded asset table.

#include "shell/gtk_app.hpp"

#include "base/logging.hpp"
#include "shell/core/asset_scope.hpp"
#include "shell/core/assets.hpp"
#include "shell/core/mime.hpp"
#include "shell/core/range.hpp"
#include "shell/core/uri_text.hpp"

#include <libsoup/soup.h>

#include <cstring>

namespace quorvane::shell {

namespace {

constexpr std::string_view kModule = "quorvane_shell";

// --- responses -------------------------------------------------------------

void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, guint status, const char* reason,
            const std::string& content_type, SoupMessageHeaders* headers) {
    // The response holds its own reference to body, so the caller still drops its own afterwards.
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
    webkit_uri_scheme_response_set_status(response, status, reason);
    if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    if (headers) webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Answers with a status alone: an empty stream of length 0 stands for the body. Headers, if given,
// pass to finish, which hands them on.
void finish_status(WebKitURISchemeRequest* request, guint status, const char* reason,
                   SoupMessageHeaders* headers = nullptr) {
    GInputStream* empty = g_memory_input_stream_new();
    finish(request, empty, 0, status, reason, "text/plain", headers);
    g_object_unref(empty);
}

// The caller owns the result until it is passed to finish.
SoupMessageHeaders* response_headers() { return soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE); }

// Host of a "scheme://host/..." URI.
std::string uri_host(const char* uri) {
    // A null URI is treated as empty and so has no host.
    std::string_view u(uri ? uri : "");
    const auto start = u.find("://");
    if (start == std::string_view::npos) return {};
    const auto host_start = start + 3;
    const auto end = u.find_first_of("/?#", host_start);
    return std::string(u.substr(host_start, end == std::string_view::npos ? std::string_view::npos : end - host_start));
}

// Path of the URI as written, percent-escapes kept, without query/fragment.
std::string uri_raw_path(const char* uri) {
    std::string_view u(uri ? uri : "");
    const auto start = u.find("://");
    if (start == std::string_view::npos) return "/";
    const auto path_start = u.find('/', start + 3);
    if (path_start == std::string_view::npos) return "/";
    const auto end = u.find_first_of("?#", path_start);
    return std::string(u.substr(path_start, end == std::string_view::npos ? std::string_view::npos : end - path_start));
}

} // namespace

// Answers one request for the application's scheme. data must point to the GtkShellApp, since the
// cast is unchecked. Each path through the function finishes the request exactly once.
void GtkShellApp::on_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkShellApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Checked before the path, so an existing asset asked for under another host is still 404.
    if (uri_host(uri) != self->config().app_host) {
        finish_status(request, 404, "Not Found");
        return;
    }
    const EmbeddedAsset* asset = lookup_asset(uri_raw_path(uri));
    if (!asset) {
        finish_status(request, 404, "Not Found");
        return;
    }
    // The table is static: the stream reads it in place.
    const auto size = static_cast<gint64>(asset->bytes.size());
    GBytes* bytes = g_bytes_new_static(asset->bytes.data(), asset->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream keeps its own reference to bytes.
    g_bytes_unref(bytes);
    // finish takes over these headers, so they are not freed here, unlike the stream.
    SoupMessageHeaders* headers = response_headers();
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    finish(request, stream, size, 200, "OK", std::string(asset->mime), headers);
    g_object_unref(stream);
}

} // namespace quorvane::shell
