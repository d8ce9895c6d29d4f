// The two custom URI schemes: the application's pages from the embedded
// asset table, and the asset protocol for local files inside the scope.

#include "shell/gtk_app.hpp"

#include "base/logging.hpp"
#include "shell/asset_url.hpp"
#include "shell/core/asset_scope.hpp"
#include "shell/core/assets.hpp"
#include "shell/core/mime.hpp"
#include "shell/core/range.hpp"
#include "shell/core/uri_text.hpp"

#include <libsoup/soup.h>

#include <cstring>

namespace quorvane::shell {

namespace {

constexpr std::string_view kModule = "quorvane_lib::shell";

// --- a stream that ends after a given number of bytes of another ------------

struct BoundedStream {
    GInputStream parent;
    GInputStream* base;
    goffset remaining;
};
struct BoundedStreamClass {
    GInputStreamClass parent_class;
};

G_DEFINE_TYPE(BoundedStream, bounded_stream, G_TYPE_INPUT_STREAM)

gssize bounded_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<BoundedStream*>(stream);
    if (self->remaining <= 0) return 0;
    if (static_cast<goffset>(count) > self->remaining) count = static_cast<gsize>(self->remaining);
    const gssize n = g_input_stream_read(self->base, buffer, count, cancellable, error);
    if (n > 0) self->remaining -= n;
    return n;
}

gboolean bounded_close(GInputStream* stream, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<BoundedStream*>(stream);
    return g_input_stream_close(self->base, cancellable, error);
}

void bounded_finalize(GObject* object) {
    auto* self = reinterpret_cast<BoundedStream*>(object);
    g_clear_object(&self->base);
    G_OBJECT_CLASS(bounded_stream_parent_class)->finalize(object);
}

void bounded_stream_class_init(BoundedStreamClass* klass) {
    G_INPUT_STREAM_CLASS(klass)->read_fn = bounded_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = bounded_close;
    G_OBJECT_CLASS(klass)->finalize = bounded_finalize;
}

void bounded_stream_init(BoundedStream* self) {
    self->base = nullptr;
    self->remaining = 0;
}

GInputStream* bounded_stream_new(GInputStream* base, goffset length) {
    auto* self = static_cast<BoundedStream*>(g_object_new(bounded_stream_get_type(), nullptr));
    self->base = G_INPUT_STREAM(g_object_ref(base));
    self->remaining = length;
    return G_INPUT_STREAM(self);
}

// --- responses -------------------------------------------------------------

void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, guint status, const char* reason,
            const std::string& content_type, SoupMessageHeaders* headers) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
    webkit_uri_scheme_response_set_status(response, status, reason);
    if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    if (headers) webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void finish_status(WebKitURISchemeRequest* request, guint status, const char* reason,
                   SoupMessageHeaders* headers = nullptr) {
    GInputStream* empty = g_memory_input_stream_new();
    finish(request, empty, 0, status, reason, "text/plain", headers);
    g_object_unref(empty);
}

SoupMessageHeaders* response_headers() { return soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE); }

// Host of a "scheme://host/..." URI.
std::string uri_host(const char* uri) {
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

void GtkShellApp::on_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkShellApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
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
    g_bytes_unref(bytes);
    SoupMessageHeaders* headers = response_headers();
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    finish(request, stream, size, 200, "OK", std::string(asset->mime), headers);
    g_object_unref(stream);
}

void GtkShellApp::on_asset_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkShellApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri_host(uri) != kAssetHost) {
        finish_status(request, 404, "Not Found");
        return;
    }
    std::string path = uri_raw_path(uri);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);

    auto file = resolve_scoped_path(path, self->asset_scope_root_);
    if (!file) {
        std::error_code ec;
        const std::string decoded = percent_decode(path);
        const bool exists = decoded.find('\0') == std::string::npos &&
                            std::filesystem::exists(std::filesystem::path(decoded.empty() || decoded[0] == '/' ? decoded : "/" + decoded), ec);
        if (exists) {
            log::debug(kModule, "asset request outside the scope refused: {}", uri ? uri : "");
            finish_status(request, 403, "Forbidden");
        } else {
            finish_status(request, 404, "Not Found");
        }
        return;
    }

    GFile* gfile = g_file_new_for_path(file->c_str());
    GError* error = nullptr;
    GFileInputStream* input = g_file_read(gfile, nullptr, &error);
    g_object_unref(gfile);
    if (!input) {
        if (error) g_error_free(error);
        finish_status(request, 404, "Not Found");
        return;
    }
    GFileInfo* info = g_file_input_stream_query_info(input, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr);
    const std::uint64_t size = info ? static_cast<std::uint64_t>(g_file_info_get_size(info)) : 0;
    if (info) g_object_unref(info);

    const std::string mime(mime_for_path(file->string()));
    SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* range_header = request_headers ? soup_message_headers_get_one(request_headers, "Range") : nullptr;

    SoupMessageHeaders* headers = response_headers();
    soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
    log::debug(kModule, "asset {} ({} bytes, range {})", file->string(), size, range_header ? range_header : "none");

    const RangeRequest wanted = range_header ? parse_range(range_header, size) : RangeRequest{};
    if (std::holds_alternative<RangeNotSatisfiable>(wanted)) {
        soup_message_headers_replace(headers, "Content-Range", content_range_unsatisfied(size).c_str());
        g_object_unref(input);
        finish_status(request, 416, "Range Not Satisfiable", headers);
        return;
    }
    if (const auto* range_ptr = std::get_if<ByteRange>(&wanted)) {
        const ByteRange range = *range_ptr;
        if (!g_seekable_seek(G_SEEKABLE(input), static_cast<goffset>(range.first), G_SEEK_SET, nullptr, nullptr)) {
            g_object_unref(input);
            soup_message_headers_unref(headers);
            finish_status(request, 500, "Internal Server Error");
            return;
        }
        const auto length = static_cast<goffset>(range.last - range.first + 1);
        GInputStream* body = bounded_stream_new(G_INPUT_STREAM(input), length);
        g_object_unref(input);
        soup_message_headers_replace(headers, "Content-Range", content_range(range, size).c_str());
        soup_message_headers_set_content_length(headers, length);
        finish(request, body, length, 206, "Partial Content", mime, headers);
        g_object_unref(body);
        return;
    }
    soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
    finish(request, G_INPUT_STREAM(input), static_cast<gint64>(size), 200, "OK", mime, headers);
    g_object_unref(input);
}

} // namespace quorvane::shell
