#pragma once
// The self-updater: asks the update feed whether a newer version is
// published, downloads its package (the program's executable) beside the
// installed one, verifies its minisign signature and replaces the installed
// executable atomically.
//
// Safety properties:
//   - HTTPS only, for the feed, the package and every redirect (at most 5,
//     never to another scheme); certificates are checked against the
//     built-in roots with the statistics client's TLS stack;
//   - nothing is replaced before the package's signature (key id, signature
//     and trusted comment) verified against the configured key;
//   - the signature's trusted comment names the release it signs
//     ("quorvane <version> <platform>"): a package is refused unless that
//     version and platform are the manifest's and the version is above the
//     running one, so a feed cannot pass an older signed build off as a new
//     one (the manifest itself is not signed);
//   - a version that is not newer than the running one is never installed,
//     so a replayed old manifest cannot downgrade the program;
//   - a version whose install did not change the running version is not
//     offered again (no install and restart without end);
//   - the download stops as soon as more bytes arrive than the manifest's
//     size, and fails when fewer did;
//   - the check and the download each have one deadline for the whole
//     redirect chain, and either ends when no byte arrives for the idle
//     timeout: a feed can neither hold a download open without end nor
//     restart its clock with each redirect;
//   - only pre-hashed signatures are accepted, refused from the manifest
//     before any byte of the package is fetched (minisign.hpp says why);
//   - what is installed is the very file that was verified (replace_file.hpp);
//   - any failure leaves the installed executable untouched and removes the
//     temporary file.
// With no endpoint, no update request is made at all and check() answers
// that there is no update.

#include "infrastructure/updater/manifest.hpp"
#include "infrastructure/updater/minisign.hpp"
#include "infrastructure/updater/replace_file.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::infrastructure::http_api { class Transport; }

namespace quorvane::infrastructure::updater {

struct UpdaterOptions {
    std::optional<std::string> endpoint;  // HTTPS address of the manifest; none: never ask
    std::string pubkey;                   // Base64 of a minisign public-key file
    std::string current_version;          // the running program's version
    std::filesystem::path executable;     // the file an install replaces
    // Installed before without changing the running version: never again.
    std::optional<std::string> ineffective_version;
    // The whole check, redirects included.
    std::chrono::milliseconds check_deadline = std::chrono::seconds(30);
    // The whole download, redirects included: the largest package a feed
    // may announce (1 GiB) needs 600 kB/s, a build of a few hundred
    // megabytes a fraction of that.
    std::chrono::milliseconds download_deadline = std::chrono::minutes(30);
    // No byte for this long ends a check or a download: a server that
    // stopped sending mid-body is not waited for until the deadline.
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
    // Trusted besides the built-in roots (tests: the fake server's CA), PEM.
    std::optional<std::string> extra_root_pem;
};

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<std::uint64_t> content_length;  // Started: the announced size
    std::uint64_t chunk_length = 0;               // Progress: bytes of this piece
};
using ProgressFn = std::function<void(const DownloadEvent&)>;

// A downloaded, verified package waiting beside the executable (its
// content's hash: file.content_hash()).
struct StagedPackage {
    UpdateManifest update;
    SignedRelease release;  // from the verified signature
    StagedFile file;
};

class Updater {
public:
    static std::expected<std::shared_ptr<Updater>, std::string> create(UpdaterOptions options);

    const std::string& current_version() const { return current_text_; }
    bool has_endpoint() const { return options_.endpoint.has_value(); }

    // The newer version published, or none.
    boost::asio::awaitable<std::expected<std::optional<UpdateManifest>, std::string>> check() const;

    // Downloads `update`'s package with its progress (Started, one Progress
    // per piece, Finished once the last byte arrived), then verifies it.
    boost::asio::awaitable<std::expected<StagedPackage, std::string>> download(UpdateManifest update,
                                                                               ProgressFn progress) const;

    // Replaces the executable with the verified package.
    std::expected<void, std::string> install(StagedPackage package) const;

private:
    Updater(UpdaterOptions options, SemanticVersion current, MinisignPublicKey key,
            std::shared_ptr<const http_api::Transport> transport);
    std::expected<void, std::string> newer_or_refuse(const UpdateManifest& update) const;
    std::expected<void, std::string> release_or_refuse(const UpdateManifest& update,
                                                       const SignedRelease& release) const;

    UpdaterOptions options_;
    SemanticVersion current_;
    std::string current_text_;
    MinisignPublicKey key_;
    std::shared_ptr<const http_api::Transport> transport_;
};

} // namespace quorvane::infrastructure::updater
