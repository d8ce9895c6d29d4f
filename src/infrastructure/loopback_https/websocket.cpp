/*
 * Opens a WebSocket over TLS to a local port, then sends and reads whole messages on it. connect
 * goes through TCP, TLS and the upgrade in that order, and hands over a LoopbackWebSocket only
 * when the answer names the requested subprotocol. Until then the WebSocketState belongs to the
 * coroutine, so an early return drops the connection. send_text and read work on that same state
 * and report stream errors as values.
 */
#include "infrastructure/loopback_https/websocket.hpp"

#include "infrastructure/http_common/status.hpp"
#include "infrastructure/loopback_https/tls_context.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace quorvane::infrastructure::loopback {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;

namespace {
constexpr auto kAwait = net::as_tuple(net::use_awaitable);
} // namespace

namespace detail {

// Kept behind a unique_ptr so that the stream and buffer stay at one address while the
// LoopbackWebSocket is moved. The context is declared first because the stream is built from it.
struct WebSocketState {
    WebSocketState(const net::any_io_executor& ex, std::shared_ptr<ssl::context> ctx)
        : context(std::move(ctx)), ws(ex, *context) {}

    std::shared_ptr<ssl::context> context; // outlives the stream
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
};

} // namespace detail

LoopbackWebSocket::LoopbackWebSocket(std::unique_ptr<detail::WebSocketState> state) : state_(std::move(state)) {}
LoopbackWebSocket::LoopbackWebSocket(LoopbackWebSocket&&) noexcept = default;
LoopbackWebSocket& LoopbackWebSocket::operator=(LoopbackWebSocket&&) noexcept = default;
LoopbackWebSocket::~LoopbackWebSocket() = default;

net::awaitable<std::expected<LoopbackWebSocket, WebSocketFailure>> LoopbackWebSocket::connect(WebSocketRequest request) {
    using Stage = WebSocketFailure::Stage;
    auto context = detail::loopback_tls_context();
    if (!context) co_return std::unexpected(WebSocketFailure{Stage::Setup, context.error()});

    auto s = std::make_unique<detail::WebSocketState>(co_await net::this_coro::executor, std::move(*context));
    const std::string where = "127.0.0.1:" + std::to_string(request.port);
    auto fail = [&](std::string_view step, const beast::error_code& ec) {
        return std::unexpected(WebSocketFailure{Stage::Connect, std::string(step) + " " + where + ": " + ec.message()});
    };

    // Only ever the literal loopback address; no name is resolved.
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(), request.port);
    // The stream has three layers: TCP lowest, TLS as next_layer, WebSocket on top. Each handshake
    // needs the layer below it to be up already.
    auto& tcp = beast::get_lowest_layer(s->ws);
    if (auto [ec] = co_await tcp.async_connect(endpoint, kAwait); ec) co_return fail("connect to", ec);
    if (auto [ec] = co_await s->ws.next_layer().async_handshake(ssl::stream_base::client, kAwait); ec)
        co_return fail("TLS handshake with", ec);

    // Has to be set before async_handshake, which runs the decorator while building the upgrade
    // request. The stream stores the lambda beyond this coroutine, so it captures copies, not
    // references to the request.
    s->ws.set_option(websocket::stream_base::decorator(
        [authorization = request.authorization, subprotocol = request.subprotocol](websocket::request_type& req) {
            if (!authorization.empty()) req.set(http::field::authorization, authorization);
            req.set(http::field::sec_websocket_protocol, subprotocol);
        }));
    // Filled in even when the peer declines, which lets the failure quote the HTTP status.
    websocket::response_type answer;
    if (auto [ec] = co_await s->ws.async_handshake(answer, where, request.target, kAwait); ec) {
        if (ec == websocket::error::upgrade_declined)
            co_return std::unexpected(WebSocketFailure{
                Stage::Connect, "upgrade declined by " + where + " (" + http_common::status_text(answer.result_int()) + ")"});
        co_return fail("WebSocket handshake with", ec);
    }
    // Beast completes the handshake without comparing subprotocols, so it is done here. The
    // comparison is exact: a difference in letter case fails too.
    const auto named = answer.find(http::field::sec_websocket_protocol);
    if (named == answer.end())
        co_return std::unexpected(
            WebSocketFailure{Stage::Connect, where + " accepted the upgrade without naming the subprotocol " + request.subprotocol});
    if (named->value() != request.subprotocol)
        co_return std::unexpected(WebSocketFailure{Stage::Connect, where + " answered with another subprotocol than " +
                                                                       request.subprotocol});
    co_return LoopbackWebSocket(std::move(s));
}

// The text is taken by value because net::buffer only points at it; the coroutine frame keeps it
// alive until the write ends. Beast allows one write at a time, so await this before sending
// again.
net::awaitable<std::expected<void, std::string>> LoopbackWebSocket::send_text(std::string text) {
    state_->ws.text(true);
    auto [ec, n] = co_await state_->ws.async_write(net::buffer(text), kAwait);
    if (ec) co_return std::unexpected(ec.message());
    co_return std::expected<void, std::string>{};
}

net::awaitable<WebSocketMessage> LoopbackWebSocket::read() {
    auto& s = *state_;
    // async_read appends to the buffer, so without this a message would begin with the text of the
    // one before.
    s.buffer.clear();
    auto [ec, n] = co_await s.ws.async_read(s.buffer, kAwait);
    if (ec == websocket::error::closed) co_return WebSocketMessage{WebSocketMessage::Closed, {}};
    if (ec) co_return WebSocketMessage{WebSocketMessage::Failed, ec.message()};
    // The bytes of a binary message are dropped; the caller learns only that one came.
    if (!s.ws.got_text()) co_return WebSocketMessage{WebSocketMessage::Binary, {}};
    co_return WebSocketMessage{WebSocketMessage::Text, beast::buffers_to_string(s.buffer.data())};
}

} // namespace quorvane::infrastructure::loopback
