#include "infrastructure/http_api/transport.hpp"

#include "infrastructure/http_api/ca_roots.hpp"
#include "infrastructure/http_common/growing_body.hpp"
#include "infrastructure/http_common/status.hpp"
#include "base/try.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>
#include <thread>
#include <vector>

namespace quorvane::infrastructure::http_api {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace urls = boost::urls;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Defined here rather than in the header, which only declares it, so that users of the transport
// do not pull in the TLS headers.
struct Transport::Tls {
    ssl::context context{ssl::context::tls_client};
    // The built-in roots (about 140 certificates, tens of milliseconds) are
    // parsed by the first TLS request, on the I/O thread, not at start-up.
    // `roots_failure` is empty once they are in the context's store, else it
    // says why they are not.
    std::once_flag roots_once;
    // Written only inside the call_once of load_roots, so reading it after that call needs no
    // lock.
    std::string roots_failure;

    const std::string& load_roots();
};

namespace {

// Makes an awaited operation return its error code as the first tuple element instead of throwing,
// so each call site has to check `ec` itself.
constexpr auto kAwait = net::as_tuple(net::use_awaitable);

// An answer's head may be generous; its body has no limit of its own.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// Also the size of one streamed piece, and so the upper bound on what a BodySink gets in one call.
constexpr std::size_t kReadBuffer = 64 * 1024;

// Adds every certificate of a PEM text to `store`; the number added.
std::size_t add_pem(X509_STORE* store, std::string_view pem) {
    // The BIO reads straight from the caller's memory without copying it, so `pem` must stay valid
    // until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return 0;
    std::size_t added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        // The store takes its own reference to the certificate, so ours is released whether or not
        // the add succeeded.
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    // The end of the text leaves a "no start line" error behind.
    ERR_clear_error();
    // Zero means that nothing usable was found; callers treat that as failure. A text with some
    // good certificates before a broken one still counts the good ones.
    return added;
}

// Every request's sockets, timers and resolver run on this one thread: a
// transfer's steps never hop between the runtime's workers. The caller
// resumes on its own executor, so decoding an answer stays off it.
net::io_context& io_thread() {
    // The static's initializer runs once even when several threads make the first call, so there
    // is one context and one thread. Neither is ever destroyed.
    static net::io_context* context = [] {
        auto* c = new net::io_context(1);
        // Never stopped: requests may still be in flight while the process exits.
        new net::executor_work_guard<net::io_context::executor_type>(c->get_executor());
        // The work guard above keeps run() from returning while no request is pending. The thread
        // is detached, so process exit does not wait for it.
        std::thread([c] { c->run(); }).detach();
        return c;
    }();
    return *context;
}

struct Target {
    bool tls = true;
    // Host name to resolve (empty for an IP literal).
    std::string host_name;
    // IP literal, when the URL holds one.
    std::optional<net::ip::address> address;
    std::uint16_t port = 0;
    std::string host_header;
    std::string request_target;
    // "host:port", for failure texts.
    std::string where;
};

std::expected<Target, std::string> read_url(std::string_view url) {
    auto parsed = urls::parse_uri(urls::string_view(url.data(), url.size()));
    if (!parsed) return std::unexpected("invalid URL: " + parsed.error().message());
    // A view into the caller's `url` text, so whatever outlives this function has to be copied
    // into the Target.
    const urls::url_view u = *parsed;

    Target t;
    switch (u.scheme_id()) {
    case urls::scheme::https: t.tls = true; break;
    case urls::scheme::http: t.tls = false; break;
    default: return std::unexpected("URL scheme is not supported: " + std::string(u.scheme()));
    }
    if (!u.has_authority() || u.encoded_host().empty()) return std::unexpected(std::string("invalid URL: no host"));

    t.port = t.tls ? 443 : 80;
    if (u.has_port() && !u.port().empty()) {
        t.port = u.port_number();
        // port_number() gives 0 for a number that does not fit 16 bits as well as for a written 0,
        // so ":70000" and ":0" both end here.
        if (t.port == 0) return std::unexpected("invalid URL: bad port " + std::string(u.port()));
    }

    switch (u.host_type()) {
    case urls::host_type::ipv4: {
        beast::error_code ec;
        t.address = net::ip::make_address(u.host_ipv4_address().to_string(), ec);
        if (ec) return std::unexpected(std::string("invalid URL: bad IPv4 address"));
        t.where = t.address->to_string();
        break;
    }
    case urls::host_type::ipv6: {
        beast::error_code ec;
        t.address = net::ip::make_address(u.host_ipv6_address().to_string(), ec);
        if (ec) return std::unexpected(std::string("invalid URL: bad IPv6 address"));
        // The brackets keep the address's own colons apart from the port, as in "[::1]:8080".
        t.where = "[" + t.address->to_string() + "]";
        break;
    }
    case urls::host_type::name:
        t.host_name = u.host_name();
        if (t.host_name.empty()) return std::unexpected(std::string("invalid URL: no host"));
        t.where = t.host_name;
        break;
    // Reached by bracketed literals of a future IP version, which parse as a URL but have no
    // address type here.
    default: return std::unexpected(std::string("invalid URL: unsupported host"));
    }
    t.where += ":" + std::to_string(t.port);

    // Host and port only: user information in the URL is left out of the header, and an IPv6 host
    // keeps its brackets.
    t.host_header = std::string(u.encoded_host_and_port());
    // The path and query stay in their encoded form, so the percent-encoding done by the endpoint
    // builders reaches the server unchanged. A fragment is dropped.
    t.request_target = std::string(u.encoded_path());
    if (t.request_target.empty()) t.request_target = "/";
    if (u.has_query()) {
        t.request_target += '?';
        t.request_target += u.encoded_query();
    }
    return t;
}

// When a request ends: at its deadline, or sooner when one step waits
// longer than the idle limit for its next byte.
struct Timing {
    Clock::time_point deadline;
    std::optional<std::chrono::milliseconds> idle;

    // The expiry of the step about to start.
    Clock::time_point next() const {
        if (!idle) return deadline;
        return std::min(deadline, Clock::time_point(Clock::now() + *idle));
    }
};

// Over TLS an expiry shows as a cancelled operation; nothing else cancels
// a step but the deadline or, when there is one, the idle limit.
bool timed_out(const beast::error_code& ec, const Timing& timing) {
    return ec == beast::error::timeout ||
           (ec == net::error::operation_aborted && (timing.idle || Clock::now() >= timing.deadline));
}

std::string describe(std::string_view step, const beast::error_code& ec, const Timing& timing) {
    std::string out(step);
    out += ": ";
    if (!timed_out(ec, timing))
        out += ec.message();
    else if (timing.idle && Clock::now() < timing.deadline)
        out += "nothing arrived for " + http_common::duration_text(*timing.idle);
    else
        out += "operation timed out";
    return out;
}

// Why the handshake failed, with the certificate check's own reason when the
// peer's certificate was refused.
std::string describe_handshake(SSL* ssl, std::string_view where, const beast::error_code& ec, const Timing& timing) {
    const long verify = SSL_get_verify_result(ssl);
    if (!timed_out(ec, timing) && verify != X509_V_OK) {
        return "TLS handshake with " + std::string(where) + ": certificate verify failed: " +
               X509_verify_cert_error_string(verify);
    }
    return describe("TLS handshake with " + std::string(where), ec, timing);
}

// The resolved (or literal) addresses of the target, within the deadline.
net::awaitable<std::expected<std::vector<tcp::endpoint>, std::string>> endpoints_of(const Target& t, Timing timing) {
    if (t.address) co_return std::vector<tcp::endpoint>{tcp::endpoint(*t.address, t.port)};

    auto ex = co_await net::this_coro::executor;
    // The resolver has no deadline of its own: a timer cancels it.
    auto resolver = std::make_shared<tcp::resolver>(ex);
    net::steady_timer timer(ex);
    timer.expires_at(timing.next());
    timer.async_wait([weak = std::weak_ptr<tcp::resolver>(resolver)](const beast::error_code& ec) {
        if (ec) return;
        if (auto r = weak.lock()) r->cancel();
    });
    auto [ec, results] = co_await resolver->async_resolve(t.host_name, std::to_string(t.port), kAwait);
    timer.cancel();
    if (ec) co_return std::unexpected(describe("resolving " + t.host_name, ec, timing));
    std::vector<tcp::endpoint> out;
    for (const auto& entry : results) out.push_back(entry.endpoint());
    if (out.empty()) co_return std::unexpected("resolving " + t.host_name + ": no address");
    co_return out;
}

// Sends the GET request of `t`.
template <class Stream>
net::awaitable<std::expected<void, std::string>> send_request(Stream& stream, beast::tcp_stream& tcp, const Target& t,
                                                              Timing timing) {
    // Host is the only header: no user agent, no cookies, no credentials.
    http::request<http::empty_body> req{http::verb::get, t.request_target, 11};
    req.set(http::field::host, t.host_header);

    tcp.expires_at(timing.next());
    if (auto [ec, n] = co_await http::async_write(stream, req, kAwait); ec)
        co_return std::unexpected(describe("sending the request to " + t.where, ec, timing));
    co_return std::expected<void, std::string>{};
}

// A body that ends with the connection, closed without a TLS close_notify:
// the end of the connection ends the body.
template <class Parser>
void accept_truncated_end(beast::error_code& ec, Parser& parser) {
    // need_eof() holds only when neither a Content-Length nor chunked coding marks the end. With
    // either of them, a cut connection stays an error: 500 of 1000 announced bytes is a failed
    // read, not a short body.
    if (ec == ssl::error::stream_truncated && parser.need_eof()) {
        beast::error_code eof_ec;
        // Tells the parser that the body is complete, so is_done() becomes true and the streaming
        // loop can end.
        parser.put_eof(eof_ec);
        ec = eof_ec;
    }
}

// Beast reads into the spare capacity of this buffer: without room of its
// own it would read a large body half a kilobyte at a time.
beast::flat_buffer read_buffer() {
    beast::flat_buffer buffer;
    buffer.reserve(kReadBuffer);
    return buffer;
}

// Reads heads until the final one. Interim answers (100 Continue, 103 Early
// Hints) may come before it; each head gets a parser of its own, so `parser`
// ends holding the final head with its body still to read.
template <class Stream, class Body>
net::awaitable<std::expected<void, std::string>> read_final_head(Stream& stream, beast::tcp_stream& tcp,
                                                                 beast::flat_buffer& buffer,
                                                                 std::optional<http::response_parser<Body>>& parser,
                                                                 const Target& t, Timing timing) {
    for (;;) {
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        parser->body_limit(boost::none);
        tcp.expires_at(timing.next());
        if (auto [ec, n] = co_await http::async_read_header(stream, buffer, *parser, kAwait); ec)
            co_return std::unexpected(describe("reading the answer from " + t.where, ec, timing));
        if (!http_common::is_interim(parser->get().result_int())) co_return std::expected<void, std::string>{};
    }
}

template <class Stream>
net::awaitable<std::expected<Answer, std::string>> exchange(Stream& stream, beast::tcp_stream& tcp, const Target& t,
                                                            Timing timing) {
    if (auto sent = co_await send_request(stream, tcp, t, timing); !sent) co_return std::unexpected(sent.error());

    beast::flat_buffer buffer = read_buffer();
    std::optional<http::response_parser<http_common::GrowingStringBody>> parser;
    if (auto read = co_await read_final_head(stream, tcp, buffer, parser, t, timing); !read)
        co_return std::unexpected(read.error());

    Answer answer;
    answer.status = parser->get().result_int();
    if (!parser->is_done()) {
        tcp.expires_at(timing.next());
        auto [ec, n] = co_await http::async_read(stream, buffer, *parser, kAwait);
        accept_truncated_end(ec, *parser);
        if (ec) {
            answer.body = std::unexpected(describe("reading the answer body from " + t.where, ec, timing));
            co_return answer;
        }
    }
    answer.body = std::move(parser->get().body());
    co_return answer;
}

template <class Stream>
net::awaitable<std::expected<StreamHead, std::string>> stream_exchange(Stream& stream, beast::tcp_stream& tcp,
                                                                       const Target& t, Timing timing,
                                                                       BodySink& sink) {
    if (auto sent = co_await send_request(stream, tcp, t, timing); !sent) co_return std::unexpected(sent.error());

    beast::flat_buffer buffer = read_buffer();
    std::optional<http::response_parser<http::buffer_body>> parser;
    if (auto read = co_await read_final_head(stream, tcp, buffer, parser, t, timing); !read)
        co_return std::unexpected(read.error());

    StreamHead head;
    head.status = parser->get().result_int();
    if (auto length = parser->content_length()) head.content_length = *length;
    if (auto it = parser->get().find(http::field::location); it != parser->get().end())
        head.location = std::string(it->value());
    if (!sink.head(head)) co_return head;

    // Read a little at a time, each read under a fresh idle expiry (a body
    // that trickles in is never "idle"), but handed over in whole pieces.
    std::vector<char> piece(kReadBuffer);
    std::size_t filled = 0;
    while (!parser->is_done()) {
        parser->get().body().data = piece.data() + filled;
        parser->get().body().size = piece.size() - filled;
        tcp.expires_at(timing.next());
        auto [ec, n] = co_await http::async_read_some(stream, buffer, *parser, kAwait);
        if (ec == http::error::need_buffer) ec = {};
        accept_truncated_end(ec, *parser);
        if (ec) co_return std::unexpected(describe("reading the answer body from " + t.where, ec, timing));
        filled = piece.size() - parser->get().body().size;
        if (filled == 0 || (filled < piece.size() && !parser->is_done())) continue;
        if (auto taken = sink.chunk(std::string_view(piece.data(), filled)); !taken)
            co_return std::unexpected(std::move(taken.error()));
        filled = 0;
    }
    co_return head;
}

// Connects to `t` (TLS with the certificate and name checks, or plain) and
// runs `step(stream, tcp_layer)` on the connection.
template <class R, class Step>
net::awaitable<std::expected<R, std::string>> over_connection(ssl::context& context, const Target& t,
                                                              Timing timing, Step step) {
    QV_CO_TRY(endpoints, co_await endpoints_of(t, timing));

    auto ex = co_await net::this_coro::executor;
    if (!t.tls) {
        beast::tcp_stream stream(ex);
        stream.expires_at(timing.next());
        if (auto [ec, ep] = co_await stream.async_connect(*endpoints, kAwait); ec)
            co_return std::unexpected(describe("connecting to " + t.where, ec, timing));
        co_return co_await step(stream, stream);
    }

    beast::ssl_stream<beast::tcp_stream> stream(ex, context);
    SSL* ssl_handle = stream.native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_handle);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (t.address) {
        // No SNI for an IP address; the certificate must name the address.
        if (X509_VERIFY_PARAM_set1_ip_asc(param, t.address->to_string().c_str()) != 1)
            co_return std::unexpected("TLS setup for " + t.where + ": the address cannot be checked");
    } else {
        if (SSL_set_tlsext_host_name(ssl_handle, t.host_name.c_str()) != 1 ||
            X509_VERIFY_PARAM_set1_host(param, t.host_name.data(), t.host_name.size()) != 1) {
            ERR_clear_error();
            co_return std::unexpected("TLS setup for " + t.where + ": the host name cannot be checked");
        }
    }

    beast::tcp_stream& tcp_layer = beast::get_lowest_layer(stream);
    tcp_layer.expires_at(timing.next());
    if (auto [ec, ep] = co_await tcp_layer.async_connect(*endpoints, kAwait); ec)
        co_return std::unexpected(describe("connecting to " + t.where, ec, timing));

    tcp_layer.expires_at(timing.next());
    if (auto [ec] = co_await stream.async_handshake(ssl::stream_base::client, kAwait); ec)
        co_return std::unexpected(describe_handshake(ssl_handle, t.where, ec, timing));

    co_return co_await step(stream, tcp_layer);
}

} // namespace

// Requests arriving during the first load wait for it to finish. The outcome is kept: if no root
// could be added, later TLS requests fail with the same text and nothing is parsed again.
const std::string& Transport::Tls::load_roots() {
    std::call_once(roots_once, [this] {
        std::size_t added = 0;
        X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
        for (std::string_view pem : builtin_root_certificates()) added += add_pem(store, pem);
        // One usable root is enough; certificates that could not be added are skipped without a
        // message.
        if (added == 0) roots_failure = "no built-in root certificate could be loaded";
    });
    return roots_failure;
}

Transport::Transport(std::unique_ptr<Tls> tls, std::chrono::milliseconds deadline)
    : tls_(std::move(tls)), deadline_(deadline) {}

// Defined here because the unique_ptr needs the complete Tls type to delete it.
Transport::~Transport() = default;

std::expected<std::shared_ptr<const Transport>, std::string> Transport::create(TransportOptions options) {
    try {
        auto tls = std::make_unique<Tls>();
        SSL_CTX* ctx = tls->context.native_handle();
        tls->context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                                 ssl::context::no_compression);
        if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1)
            return std::unexpected(std::string("TLS 1.2 cannot be required"));
        // Connections take their verify mode from the context when they are created, so it is set
        // before the Transport is handed out.
        tls->context.set_verify_mode(ssl::verify_peer);

        // Only the built-in roots (and the extra one): the system's store is
        // never loaded.
        X509_STORE* store = SSL_CTX_get_cert_store(ctx);
        // The extra root is parsed right away, unlike the built-in ones, so a bad PEM text fails
        // here and not in the first request.
        if (options.extra_root_pem && add_pem(store, *options.extra_root_pem) == 0)
            return std::unexpected(std::string("the extra root certificate could not be read"));
        if (builtin_root_certificates().empty())
            return std::unexpected(std::string("no built-in root certificate could be loaded"));

        // make_shared cannot reach the private constructor, hence the plain new.
        return std::shared_ptr<const Transport>(new Transport(std::move(tls), options.deadline));
    } catch (const std::exception& e) {
        return std::unexpected(std::string("TLS context: ") + e.what());
    }
}

net::awaitable<std::expected<Answer, std::string>> Transport::get(std::string url) const {
    // Only fetch runs on the I/O thread; the awaiting coroutine resumes on its own executor. The
    // coroutine holds a bare `this`, so the caller must keep the Transport alive until the await
    // ends.
    co_return co_await net::co_spawn(io_thread(), fetch(std::move(url)), net::use_awaitable);
}

net::awaitable<std::expected<Answer, std::string>> Transport::fetch(std::string url) const {
    const Timing timing{Clock::now() + deadline_, std::nullopt};
    QV_CO_TRY(target, read_url(url));
    const Target& t = *target;
    auto step = [&t, timing](auto& stream, beast::tcp_stream& tcp) { return exchange(stream, tcp, t, timing); };
    if (t.tls) {
        if (const std::string& failed = tls_->load_roots(); !failed.empty()) co_return std::unexpected(failed);
    }
    co_return co_await over_connection<Answer>(tls_->context, t, timing, step);
}

net::awaitable<std::expected<StreamHead, std::string>> Transport::get_streamed(std::string url, BodySink& sink,
                                                                               RequestLimits limits) const {
    const Timing timing{limits.deadline.value_or(Clock::now() + deadline_), limits.idle};
    QV_CO_TRY(target, read_url(url));
    const Target& t = *target;
    auto step = [&t, timing, &sink](auto& stream, beast::tcp_stream& tcp) {
        return stream_exchange(stream, tcp, t, timing, sink);
    };
    if (t.tls) {
        if (const std::string& failed = tls_->load_roots(); !failed.empty()) co_return std::unexpected(failed);
    }
    co_return co_await over_connection<StreamHead>(tls_->context, t, timing, step);
}

} // namespace quorvane::infrastructure::http_api
