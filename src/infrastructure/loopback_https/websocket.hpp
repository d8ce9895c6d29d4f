#pragma once
// A WebSocket over TLS to a service on this machine: the League client's
// event stream on the same loopback port as its HTTPS API.
//
// Like the HTTPS client of this layer it accepts any certificate and only
// ever connects to the literal address 127.0.0.1 (it takes a port, never a
// host), through the same private TLS context. No failure text holds a
// header value: the Authorization header carries the client's password.
//
// No deadline is set on any step; the owner decides how long to wait (the
// League client keeps the stream open for as long as it runs).
//
//   auto ws = co_await LoopbackWebSocket::connect({port, "/", authorization, "wamp"});
//   co_await ws->send_text(R"([5,"topic"])");
//   for (;;) { auto m = co_await ws->read(); if (m.kind != Message::Text) ...; }

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace quorvane::infrastructure::loopback {

struct WebSocketRequest {
    std::uint16_t port = 0;
    // The request target of the opening handshake; begins with "/".
    std::string target = "/";
    // The whole Authorization value ("Basic ..."); not sent when empty.
    std::string authorization;
    // Offered in Sec-WebSocket-Protocol; the answer must name exactly it.
    std::string subprotocol;
};

struct WebSocketFailure {
    enum class Stage {
        // The TLS context could not be made: nothing was sent.
        Setup,
        // TCP, TLS or the opening handshake (any status but 101, or an answer
        // that does not name the subprotocol).
        Connect,
    };
    Stage stage;
    std::string message;
};

// One message read from the stream, or its end.
struct WebSocketMessage {
    enum Kind {
        Text,
        Binary,
        // The peer closed the stream with a complete closing handshake.
        Closed,
        // Reading failed: reset, truncated TLS, protocol violation.
        Failed,
    };
    Kind kind = Failed;
    // The text of a Text message, or the failure's description.
    std::string text;
};

namespace detail { struct WebSocketState; }

class LoopbackWebSocket {
public:
    static boost::asio::awaitable<std::expected<LoopbackWebSocket, WebSocketFailure>> connect(WebSocketRequest request);

    LoopbackWebSocket(LoopbackWebSocket&&) noexcept;
    LoopbackWebSocket& operator=(LoopbackWebSocket&&) noexcept;
    ~LoopbackWebSocket();

    // One text frame; the error is the library's description.
    boost::asio::awaitable<std::expected<void, std::string>> send_text(std::string text);
    // Pings, pongs and close frames are answered by the stream itself and
    // never come out here.
    boost::asio::awaitable<WebSocketMessage> read();

private:
    explicit LoopbackWebSocket(std::unique_ptr<detail::WebSocketState> state);
    std::unique_ptr<detail::WebSocketState> state_;
};

} // namespace quorvane::infrastructure::loopback
