#pragma once
// The statistics service client's HTTP(S) transport: one GET per call over a
// fresh connection, with
//   - one total deadline per request, covering name resolution, connecting,
//     the TLS handshake, sending, the answer's head and its whole body (a
//     streamed request may instead be given a deadline of its own, shared
//     by the several requests of a redirect chain, and an idle limit);
//   - the server's certificate chain verified against the built-in public
//     roots (plus, for tests, one extra root), and its host name or IP
//     address checked; SNI is sent for host names;
//   - no redirect followed, no proxy, no cookies, no headers beyond Host;
//   - no limit on the body's size (a 10,000-entry match history is ~13 MB).
// Plain http is accepted as well (a statistics service on this machine);
// callers that must have TLS (the updater) check the scheme themselves.
// Every request's I/O runs on one thread of the transport's own; the built-in
// roots are parsed by the first TLS request, not at start-up.
//
// Nothing here logs.

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::http_api {

struct TransportOptions {
    std::chrono::milliseconds deadline = std::chrono::seconds(30);
    // Trusted besides the built-in roots (tests: the fake service's CA), PEM.
    std::optional<std::string> extra_root_pem;
};

// An answer whose head arrived. `body` is the whole body, or a one-line
// description of why it could not be read in full.
struct Answer {
    unsigned status = 0;
    std::expected<std::string, std::string> body;
};

// The head of an answer whose body is handed over piece by piece.
struct StreamHead {
    unsigned status = 0;
    std::optional<std::uint64_t> content_length;  // none: not announced
    std::optional<std::string> location;          // the Location header
};

// Receives a streamed answer. Both calls come from the awaiting coroutine.
class BodySink {
public:
    virtual ~BodySink() = default;
    // The head; false when the body is not wanted (it is then not read).
    virtual bool head(const StreamHead& head) = 0;
    // The next piece of the body; a failure stops the transfer with its text.
    virtual std::expected<void, std::string> chunk(std::string_view bytes) = 0;
};

// A streamed request's own time limits, where the transport's per-request
// deadline does not fit: a caller that follows redirects gives every request
// of the chain the chain's one deadline, and a long download is cut when its
// server goes quiet rather than only at the end of a generous deadline.
struct RequestLimits {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;  // none: now + the transport's deadline
    // No byte for this long (connecting, the handshake, the head, each piece
    // of the body) ends the request; none: only the deadline does.
    std::optional<std::chrono::milliseconds> idle;
};

class Transport {
public:
    // Builds the TLS context with its trusted roots; fails with a one-line
    // description when that is impossible.
    static std::expected<std::shared_ptr<const Transport>, std::string> create(TransportOptions options);

    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    std::chrono::milliseconds deadline() const { return deadline_; }

    // Sends GET `url` (an absolute http or https URL) and reads the answer,
    // body included. Fails, with a one-line description, when the URL is not
    // usable or no answer head arrived in time.
    boost::asio::awaitable<std::expected<Answer, std::string>> get(std::string url) const;

    // The same request, with the body handed to `sink` as it arrives (at most
    // 64 KiB a piece) instead of being held. `sink` must outlive the await.
    // Fails when no head arrived, when the body broke off, or with the
    // sink's own text; the head otherwise. A request cut by `limits.idle`
    // says "nothing arrived for <time>"; one cut by a deadline says
    // "operation timed out".
    boost::asio::awaitable<std::expected<StreamHead, std::string>> get_streamed(std::string url, BodySink& sink,
                                                                                RequestLimits limits = {}) const;

    struct Tls;

private:
    // The request itself, on the transport's I/O thread.
    boost::asio::awaitable<std::expected<Answer, std::string>> fetch(std::string url) const;

    Transport(std::unique_ptr<Tls> tls, std::chrono::milliseconds deadline);
    std::unique_ptr<Tls> tls_;
    std::chrono::milliseconds deadline_;
};

} // namespace quorvane::infrastructure::http_api
