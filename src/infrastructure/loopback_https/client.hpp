#pragma once
// HTTPS to services on this machine: the League client's local API and the
// running game's Live Client Data API.
//
// Both peers present self-signed certificates, so this layer accepts any
// certificate; it may therefore only ever talk to the literal address
// 127.0.0.1, which it does by construction: the client takes a port, never a
// host or a URL. Its TLS context is private to this layer (nothing else can
// reach it), so other HTTPS clients of the program keep full verification.
//
// Every request opens a new connection and closes it afterwards. One total
// deadline covers the connection, the TLS handshake, sending, the answer's
// head and its body. No redirect is followed, no proxy is looked up, and no
// failure text ever holds a header value (the Authorization header carries
// the League client's password).
//
//   LoopbackHttpsClient client(port, std::chrono::seconds(5));
//   auto answer = co_await client.send(LoopbackRequest::get("/path").with_basic_auth("riot", password));
//   if (!answer) ... answer.error().stage tells where it failed
//   answer->status(); auto body = co_await answer->read_body();

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/verb.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::loopback {

// Where an exchange failed.
enum class Stage {
    // The TLS context could not be made: nothing was sent.
    Setup,
    // Connecting, the TLS handshake, sending, or waiting for the answer's
    // status line and headers (the deadline included).
    BeforeHead,
    // The head arrived; reading the body failed or the deadline passed.
    Body,
};

struct Failure {
    Stage stage;
    // One line, e.g. "connect to 127.0.0.1:2999 failed: Connection refused".
    std::string message;
};

struct LoopbackRequest {
    boost::beast::http::verb method = boost::beast::http::verb::get;
    // Sent as given; begins with "/".
    std::string target;
    // HTTP basic authentication (user, password), when set.
    std::optional<std::pair<std::string, std::string>> basic_auth;
    // A body, sent with `content_type` and its length.
    std::optional<std::string> body;
    std::string content_type = "application/json";

    static LoopbackRequest get(std::string target);
    static LoopbackRequest post_json(std::string target, std::string json_body);
    LoopbackRequest&& with_basic_auth(std::string user, std::string password) &&;
};

namespace detail { struct Exchange; }

// An answer whose head has arrived; the body is read only when asked for,
// within what is left of the request's deadline.
class LoopbackResponse {
public:
    explicit LoopbackResponse(std::unique_ptr<detail::Exchange> exchange);
    LoopbackResponse(LoopbackResponse&&) noexcept;
    LoopbackResponse& operator=(LoopbackResponse&&) noexcept;
    ~LoopbackResponse();

    unsigned status() const;
    bool success() const { return status() >= 200 && status() <= 299; }
    // First header of that name (case-insensitive), if any.
    std::optional<std::string> header(std::string_view name) const;

    // The whole body, as bytes. A failure has the stage `Body`. May be called
    // once.
    boost::asio::awaitable<std::expected<std::string, Failure>> read_body();

private:
    std::unique_ptr<detail::Exchange> exchange_;
};

class LoopbackHttpsClient {
public:
    // Requests go to https://127.0.0.1:<port>; each one must be over within
    // `deadline` of its start.
    LoopbackHttpsClient(std::uint16_t port, std::chrono::milliseconds deadline);

    std::uint16_t port() const { return port_; }
    std::chrono::milliseconds deadline() const { return deadline_; }

    // Connects, sends the request and reads the answer's head.
    boost::asio::awaitable<std::expected<LoopbackResponse, Failure>> send(LoopbackRequest request) const;

private:
    std::uint16_t port_;
    std::chrono::milliseconds deadline_;
};

// "Basic " and the standard Base64 of "<user>:<password>".
std::string basic_authorization_value(std::string_view user, std::string_view password);

} // namespace quorvane::infrastructure::loopback
