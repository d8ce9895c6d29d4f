#pragma once
// Local files of the asset scope for the web views' media player.
//
// WebKitGTK's media player (GStreamer) only loads http(s) and blob URLs, not
// custom URI schemes, so clip videos come from a small HTTP endpoint on
// 127.0.0.1 instead: "http://127.0.0.1:<port>/<token>/<percent-encoded
// absolute path>". The random token keeps other local programs out; every
// request goes through the same scope check as the asset protocol, answers
// Range requests with 206 and streams the file in chunks.

#include <filesystem>
#include <memory>
#include <string>

namespace quorvane::shell {

class MediaServer {
public:
    // Starts listening on 127.0.0.1 (a free port); throws when it cannot.
    explicit MediaServer(std::filesystem::path scope_root);
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // "http://127.0.0.1:<port>/<token>/": prefix of every media address.
    const std::string& base_url() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvane::shell
