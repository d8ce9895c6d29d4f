#pragma once
// Local files of the asset scope for the web views' media player.
//
// WebKitGTK's media player (GStreamer) only loads http(s) and blob URLs, not
// custom URI schemes, so clip videos come from a small HTTP endpoint on
// 127.0.0.1 instead: "http://127.0.0.1:<port>/<token>/<percent-encoded
// absolute path>". Every request goes through the same scope check as the
// asset protocol, answers Range requests with 206 and streams the file in
// chunks.
//
// Any local user can connect, so the endpoint holds up against them:
//   - it is served asynchronously on the runtime: a connection costs a socket
//     and a little memory, never a thread;
//   - a connection that sends nothing (or reads nothing) for `idle_deadline`
//     is closed;
//   - at most `max_connections` are open: when one more arrives, the
//     connection idle for longest is closed to make room (or, when none is
//     idle, the new one is refused);
//   - the Host header must name this endpoint (127.0.0.1:<port> or
//     localhost:<port>), which keeps pages of other sites out through DNS
//     rebinding;
//   - the random token in the path is compared in constant time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace quorvane::shell {

struct MediaServerOptions {
    std::chrono::milliseconds idle_deadline = std::chrono::seconds(60);
    std::size_t max_connections = 128;
};

class MediaServer {
public:
    // Starts listening on 127.0.0.1 (a free port); throws when it cannot.
    explicit MediaServer(std::filesystem::path scope_root, MediaServerOptions options = {});
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // "http://127.0.0.1:<port>/<token>/": prefix of every media address.
    const std::string& base_url() const;
    std::uint16_t port() const;
    // Connections accepted and not yet closed.
    std::size_t open_connections() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace quorvane::shell
