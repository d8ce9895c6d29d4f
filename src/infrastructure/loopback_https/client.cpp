/*
 * Carries one HTTPS request over its own TLS connection and returns the answer in two steps. send
 * builds an Exchange, which holds the stream, buffer, parser and deadline, and drives it through
 * connect, handshake, write and answer head. The Exchange then moves into the LoopbackResponse,
 * where read_body goes on with the same buffer and parser, since reading the head may already have
 * pulled in part of the body. Network errors travel as Failure values with the stage they belong
 * to, not as exceptions.
 */
#include "infrastructure/loopback_https/client.hpp"

#include "infrastructure/http_common/growing_body.hpp"
#include "infrastructure/http_common/status.hpp"
#include "infrastructure/loopback_https/tls_context.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <mutex>

namespace quorvane::infrastructure::loopback {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

namespace {

// Answers bigger than this are refused (a long game's event list stays far
// below it).
constexpr std::uint64_t kMaxBody = 64ull * 1024 * 1024;

// Makes each awaited operation hand back its error code as a value instead of throwing, so every
// step can name itself in its Failure.
constexpr auto kAwait = net::as_tuple(net::use_awaitable);

} // namespace

namespace detail {

// The TLS context of this layer alone. It verifies nothing, which is only
// acceptable because every connection made with it goes to 127.0.0.1.
std::expected<std::shared_ptr<ssl::context>, std::string> loopback_tls_context() {
    // Held over both the check and the creation, so two threads arriving first together cannot
    // each make a context.
    static std::mutex mutex;
    static std::shared_ptr<ssl::context> context;
    std::lock_guard lock(mutex);
    if (context) return context;
    try {
        auto made = std::make_shared<ssl::context>(ssl::context::tls_client);
        made->set_verify_mode(ssl::verify_none);
        // Stored only once fully set up: if a call above throws, the static stays empty and the
        // next request tries again.
        context = std::move(made);
        return context;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

// The state of one request from connect to the end of its body. It lives behind a unique_ptr, so
// its address stays fixed while the LoopbackResponse that owns it is moved.
struct Exchange {
    Exchange(const net::any_io_executor& ex, std::shared_ptr<ssl::context> ctx, std::uint16_t port,
             std::chrono::milliseconds budget)
        : context(std::move(ctx)), stream(ex, *context), port(port), budget(budget),
          deadline(Clock::now() + budget) {
        fresh_parser();
    }

    // A parser for the next answer head (after an interim one, say).
    void fresh_parser() {
        // A Beast parser takes a single message, so the old one is replaced; the body limit
        // belongs to the parser and has to be set again each time.
        parser.emplace();
        parser->body_limit(kMaxBody);
    }

    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream); }
    // The same point in time for every step: one deadline for the whole request.
    void arm() { tcp().expires_at(deadline); }

    std::string where() const { return "127.0.0.1:" + std::to_string(port); }

    // Never mentions the request itself: its headers may hold a password.
    std::string describe(std::string_view step, const beast::error_code& ec) const {
        std::string out(step);
        // Below TLS a deadline shows as a timeout; through it, as a
        // cancelled operation.
        if (ec == beast::error::timeout || Clock::now() >= deadline) {
            out += ": timed out after ";
            out += std::to_string(budget.count());
            out += " ms";
        } else {
            out += ": ";
            out += ec.message();
        }
        return out;
    }

    // Members are initialised in the order declared here, so this has to stay above the stream,
    // which is built from it.
    std::shared_ptr<ssl::context> context; // outlives the stream
    beast::ssl_stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    std::optional<http::response_parser<http_common::GrowingStringBody>> parser;
    std::uint16_t port;
    std::chrono::milliseconds budget;
    Clock::time_point deadline;
    bool body_taken = false;
};

} // namespace detail

// --- request ------------------------------------------------------------------

LoopbackRequest LoopbackRequest::get(std::string target) {
    LoopbackRequest r;
    r.method = http::verb::get;
    r.target = std::move(target);
    return r;
}

LoopbackRequest LoopbackRequest::post_json(std::string target, std::string json_body) {
    LoopbackRequest r;
    r.method = http::verb::post;
    r.target = std::move(target);
    r.body = std::move(json_body);
    r.content_type = "application/json";
    return r;
}

// The result refers to this same object, so when called on a temporary it has to be used up within
// the same expression.
LoopbackRequest&& LoopbackRequest::with_basic_auth(std::string user, std::string password) && {
    basic_auth.emplace(std::move(user), std::move(password));
    return std::move(*this);
}

// Three input bytes become four characters of six bits each. User "a" with password "b" gives the
// bytes 61 3A 62 (hex), which split into 24, 19, 41 and 34, so the result is "Basic YTpi".
std::string basic_authorization_value(std::string_view user, std::string_view password) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    plain.reserve(user.size() + 1 + password.size());
    plain.append(user).append(1, ':').append(password);
    std::string out = "Basic ";
    std::size_t i = 0;
    for (; i + 3 <= plain.size(); i += 3) {
        // Through unsigned char, because a byte above 7F in a signed char would sign-extend and
        // overwrite the bits of its neighbours.
        const std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(plain[i])) << 16) |
                                (std::uint32_t(static_cast<unsigned char>(plain[i + 1])) << 8) |
                                std::uint32_t(static_cast<unsigned char>(plain[i + 2]));
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One or two bytes left over are filled up with zero bits and "=": the input "a:" ends as
    // "YTo=", a lone ":" as "Og==".
    const std::size_t rest = plain.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(static_cast<unsigned char>(plain[i])) << 16;
        if (rest == 2) n |= std::uint32_t(static_cast<unsigned char>(plain[i + 1])) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// --- response -----------------------------------------------------------------

LoopbackResponse::LoopbackResponse(std::unique_ptr<detail::Exchange> exchange) : exchange_(std::move(exchange)) {}
// Defined here, where Exchange is complete, as unique_ptr needs that to delete it. A moved-from
// answer holds no Exchange, so it may only be assigned to or destroyed.
LoopbackResponse::LoopbackResponse(LoopbackResponse&&) noexcept = default;
LoopbackResponse& LoopbackResponse::operator=(LoopbackResponse&&) noexcept = default;
LoopbackResponse::~LoopbackResponse() = default;

unsigned LoopbackResponse::status() const { return exchange_->parser->get().result_int(); }

std::optional<std::string> LoopbackResponse::header(std::string_view name) const {
    const auto& fields = exchange_->parser->get();
    auto it = fields.find(beast::string_view(name.data(), name.size()));
    if (it == fields.end()) return std::nullopt;
    return std::string(it->value());
}

net::awaitable<std::expected<std::string, Failure>> LoopbackResponse::read_body() {
    detail::Exchange& x = *exchange_;
    if (x.body_taken) co_return std::unexpected(Failure{Stage::Body, "the body was already read"});
    // Set before the read, so a failed attempt counts too: the parser may then be part way through
    // the body and cannot start over.
    x.body_taken = true;
    // An answer without a body, such as one with Content-Length 0, is complete after its head and
    // needs no further read.
    if (!x.parser->is_done()) {
        x.arm();
        auto [ec, n] = co_await http::async_read(x.stream, x.buffer, *x.parser, kAwait);
        // need_eof holds only when the head announced neither a length nor chunked coding. With
        // either of them, a truncated stream means a cut-off body and stays an error.
        if (ec == ssl::error::stream_truncated && x.parser->need_eof()) {
            // A body that ends with the connection, closed without a TLS
            // close_notify: the end of the connection is the end of the body.
            beast::error_code eof_ec;
            x.parser->put_eof(eof_ec);
            ec = eof_ec;
        }
        if (ec) co_return std::unexpected(Failure{Stage::Body, x.describe("reading the answer body from " + x.where(), ec)});
    }
    co_return std::move(x.parser->get().body());
}

// --- client -------------------------------------------------------------------

LoopbackHttpsClient::LoopbackHttpsClient(std::uint16_t port, std::chrono::milliseconds deadline)
    : port_(port), deadline_(deadline) {}

net::awaitable<std::expected<LoopbackResponse, Failure>> LoopbackHttpsClient::send(LoopbackRequest request) const {
    const std::uint16_t port = port_;
    const std::chrono::milliseconds budget = deadline_;

    auto context = detail::loopback_tls_context();
    if (!context) co_return std::unexpected(Failure{Stage::Setup, "TLS context: " + context.error()});

    // The deadline starts counting here, in the constructor.
    auto x = std::make_unique<detail::Exchange>(co_await net::this_coro::executor, std::move(*context), port, budget);

    // Only ever the literal loopback address; no name is resolved.
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
    x->arm();
    if (auto [ec] = co_await x->tcp().async_connect(endpoint, kAwait); ec)
        co_return std::unexpected(Failure{Stage::BeforeHead, x->describe("connect to " + x->where(), ec)});

    x->arm();
    if (auto [ec] = co_await x->stream.async_handshake(ssl::stream_base::client, kAwait); ec)
        co_return std::unexpected(Failure{Stage::BeforeHead, x->describe("TLS handshake with " + x->where(), ec)});

    http::request<http::string_body> req{request.method, request.target, 11};
    req.set(http::field::host, x->where());
    if (request.basic_auth)
        req.set(http::field::authorization, basic_authorization_value(request.basic_auth->first, request.basic_auth->second));
    if (request.body) {
        req.set(http::field::content_type, request.content_type);
        req.body() = std::move(*request.body);
    }
    // Comes after the body is in place, since it derives Content-Length from it.
    req.prepare_payload();

    x->arm();
    if (auto [ec, n] = co_await http::async_write(x->stream, req, kAwait); ec)
        co_return std::unexpected(Failure{Stage::BeforeHead, x->describe("sending the request to " + x->where(), ec)});

    // Interim answers (100 Continue...) come before the final one: skipped.
    for (;;) {
        x->arm();
        if (auto [ec, n] = co_await http::async_read_header(x->stream, x->buffer, *x->parser, kAwait); ec)
            co_return std::unexpected(Failure{Stage::BeforeHead, x->describe("reading the answer from " + x->where(), ec)});
        if (!http_common::is_interim(x->parser->get().result_int())) break;
        // Only the parser is replaced. The buffer stays, because it may already hold the start of
        // the next head.
        x->fresh_parser();
    }

    co_return LoopbackResponse(std::move(x));
}

} // namespace quorvane::infrastructure::loopback
