/*
 * Finds, fetches and installs a new release of the running program over https. check() reads the
 * feed and offers a manifest only when its version is worth installing; download() tests the
 * signed trusted comment against that manifest, streams the package into a staged file and
 * verifies its hash; install() renames that file over the executable. Each step repeats the
 * version test, since the manifest and the package come back from the caller. The methods are
 * const and keep no state between steps: everything a later step needs travels in UpdateManifest
 * and StagedPackage.
 */
#include "infrastructure/updater/updater.hpp"

#include "infrastructure/http_api/transport.hpp"
#include "infrastructure/http_common/status.hpp"
#include "base/try.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace quorvane::infrastructure::updater {

namespace {

// Five redirects mean at most six requests. The sixth answer is handed back even if it redirects
// again, and the callers then report its status as an error.
constexpr int kMaxRedirects = 5;

// Other 3xx answers, such as 304, name no address to go on to and count as final.
bool is_redirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `url` when it is an absolute https address; what is wrong with it otherwise.
std::expected<std::string, std::string> https_only(std::string_view url, std::string_view what) {
    // parse_uri wants a scheme, so a relative reference such as "/feed.json" is refused here as
    // invalid.
    auto parsed = boost::urls::parse_uri(boost::urls::string_view(url.data(), url.size()));
    if (!parsed) return std::unexpected(std::string(what) + " is not a valid address: " + std::string(url));
    if (parsed->scheme_id() != boost::urls::scheme::https)
        return std::unexpected(std::string(what) + " is not an https address: " + std::string(url));
    return std::string(url);
}

// The redirect's target, resolved against the address that answered.
std::expected<std::string, std::string> redirect_target(const std::string& from, const std::string& location) {
    auto base = boost::urls::parse_uri(from);
    auto ref = boost::urls::parse_uri_reference(location);
    if (!base || !ref) return std::unexpected("invalid redirect to " + location);
    boost::urls::url out;
    // A Location may be relative: "new.json" received from "/rel/feed.json" becomes
    // "/rel/new.json" on the same host. The result goes through https_only, so a redirect cannot
    // lead down to plain http.
    if (auto r = boost::urls::resolve(*base, *ref, out); !r) return std::unexpected("invalid redirect to " + location);
    return https_only(out.buffer(), "the redirect");
}

// GETs `url` into `sink`, following at most kMaxRedirects redirects within
// https, every request of the chain within the one `deadline`; the final
// answer's head. `sink` reads only the final answer's body (it refuses the
// others' at their head).
boost::asio::awaitable<std::expected<http_api::StreamHead, std::string>> get_following(
    std::shared_ptr<const http_api::Transport> transport, std::string url, http_api::BodySink& sink,
    std::chrono::milliseconds deadline, std::chrono::milliseconds idle) {
    // Fixed once, before the loop: a deadline taken anew at each hop would let a chain of
    // redirects last several times the allowed span.
    const auto until = std::chrono::steady_clock::now() + deadline;
    const http_api::RequestLimits limits{until, idle};
    for (int hop = 0;; ++hop) {
        auto head = co_await transport->get_streamed(url, sink, limits);
        if (!head) {
            // The clock is read only after a failure, to tell an expired deadline from another
            // fault. The transport's own text is kept in brackets.
            if (std::chrono::steady_clock::now() >= until)
                co_return std::unexpected("not done within the " + http_common::duration_text(deadline) +
                                          " allowed, redirects included (" + head.error() + ")");
            co_return std::unexpected(std::move(head.error()));
        }
        // A redirect status without a Location cannot be followed and is returned like any final
        // answer.
        if (!is_redirect(head->status) || !head->location || hop >= kMaxRedirects) co_return head;
        auto next = redirect_target(url, *head->location);
        if (!next) co_return std::unexpected(std::move(next.error()));
        // The next relative Location is resolved against this address, not against the first one.
        url = std::move(*next);
    }
}

// Collects the manifest's body (a few kilobytes; 1 MiB at most).
class TextSink final : public http_api::BodySink {
public:
    std::string body;
    // Refusing every status outside 2xx keeps a redirect's or an error page's body out of `body`.
    bool head(const http_api::StreamHead& h) override { return h.status >= 200 && h.status <= 299; }
    std::expected<void, std::string> chunk(std::string_view bytes) override {
        // Tested before the append, so `body` never passes 1048576 bytes: with 1048000 held, a
        // chunk of 576 still fits and one of 577 is refused.
        if (body.size() + bytes.size() > (1u << 20))
            return std::unexpected(std::string("the update manifest is too large"));
        body.append(bytes);
        return {};
    }
};

} // namespace

Updater::Updater(UpdaterOptions options, SemanticVersion current, MinisignPublicKey key,
                 std::shared_ptr<const http_api::Transport> transport)
    : options_(std::move(options)), current_(std::move(current)), key_(key), transport_(std::move(transport)) {
    // Read from options_ because the parameter has already been moved from. The text is kept as
    // given, for the messages.
    current_text_ = options_.current_version;
}

// Settles the version, the key and the endpoint once, so that a bad setting shows at creation and
// not in the middle of an update. The endpoint may be absent: check() then finds nothing.
std::expected<std::shared_ptr<Updater>, std::string> Updater::create(UpdaterOptions options) {
    auto current = parse_semver(options.current_version);
    if (!current) return std::unexpected("the running version is not a semantic version: " + options.current_version);
    QV_TRY(key, parse_public_key(options.pubkey));
    if (options.endpoint) {
        if (auto ok = https_only(*options.endpoint, "the update endpoint"); !ok) return std::unexpected(ok.error());
    }
    // Every request is given the deadline of its chain: the transport's own
    // is never used.
    QV_TRY(transport, http_api::Transport::create({options.check_deadline, options.extra_root_pem}));
    return std::shared_ptr<Updater>(new Updater(std::move(options), std::move(*current), *key, std::move(*transport)));
}

std::expected<void, std::string> Updater::newer_or_refuse(const UpdateManifest& update) const {
    // Equal precedence is refused too, and build metadata does not count: 1.0.0+2 is not newer
    // than 1.0.0, nor is 1.1.0-rc.1 newer than 1.1.0.
    if (compare(update.version, current_) != std::strong_ordering::greater)
        return std::unexpected("version " + update.version_text + " is not newer than the running version " +
                               current_text_);
    // Without this, an installed package that still reports the old version would be offered again
    // at each check. The match is on the published text.
    if (options_.ineffective_version && update.version_text == *options_.ineffective_version)
        return std::unexpected("version " + update.version_text +
                               " was installed before and the program still reported " + current_text_ +
                               ": it is not installed again");
    return {};
}

std::expected<void, std::string> Updater::release_or_refuse(const UpdateManifest& update,
                                                            const SignedRelease& release) const {
    // Compared as text, which is stricter than precedence: 1.1.0+a and 1.1.0+b rank equal but are
    // refused as different releases.
    if (release.version_text != update.version_text)
        return std::unexpected("the update was refused: the package is signed as version " + release.version_text +
                               ", the feed announces it as " + update.version_text);
    if (release.platform != kPlatform)
        return std::unexpected("the update was refused: the package is signed for " + release.platform + ", not for " +
                               std::string(kPlatform));
    // The same test as newer_or_refuse, but on the signed version: the feed's own version is
    // unsigned and cannot vouch that an old, genuinely signed package is new.
    if (compare(release.version, current_) != std::strong_ordering::greater)
        return std::unexpected("the update was refused: the package is signed as version " + release.version_text +
                               ", which is not newer than the running version " + current_text_);
    return {};
}

// An empty optional means there is nothing to install; an error means that the check itself
// failed. Callers must keep the two apart.
boost::asio::awaitable<std::expected<std::optional<UpdateManifest>, std::string>> Updater::check() const {
    using Out = std::expected<std::optional<UpdateManifest>, std::string>;
    if (!options_.endpoint) co_return Out(std::nullopt);

    TextSink sink;
    auto head = co_await get_following(transport_, *options_.endpoint, sink, options_.check_deadline,
                                       options_.idle_timeout);
    // Only transport and redirect failures end here. An HTTP error status still arrives as a head
    // and is judged below.
    if (!head) co_return std::unexpected("the update check failed: " + head.error());
    // No content: nothing is published.
    if (head->status == 204) co_return Out(std::nullopt);
    if (head->status < 200 || head->status > 299)
        co_return std::unexpected("the update server answered " + http_common::status_text(head->status));
    QV_CO_TRY(manifest, read_manifest(sink.body));
    // The reason is dropped on purpose: for a check, an old or held-back version is the ordinary
    // case of no update. download() and install() report the same refusal as an error.
    if (!newer_or_refuse(*manifest)) co_return Out(std::nullopt);
    co_return Out(std::move(*manifest));
}

namespace {

// Writes the package to the staged file and reports the progress; never
// more than the manifest's size.
class PackageSink final : public http_api::BodySink {
public:
    // Keeps references to the file and the callback, so both must outlive the sink; in download()
    // all three live in the coroutine's frame.
    PackageSink(StagedFile& file, std::uint64_t size, const ProgressFn& progress)
        : file_(file), size_(size), progress_(progress) {}
    // head() can only answer yes or no, so the reason for a length mismatch waits here for
    // download() to read.
    std::optional<std::string> refused;  // why the answer was not read

    bool head(const http_api::StreamHead& h) override {
        if (h.status < 200 || h.status > 299) return false;
        // An answer without a length is accepted: chunk() then bounds it from above, and
        // download() compares the total at the end.
        if (h.content_length && *h.content_length != size_) {
            refused = "the server announces " + std::to_string(*h.content_length) + " bytes, the manifest " +
                      std::to_string(size_);
            return false;
        }
        if (progress_) progress_({DownloadEvent::Kind::Started, h.content_length, 0});
        return true;
    }
    std::expected<void, std::string> chunk(std::string_view bytes) override {
        // The subtraction cannot wrap: the file starts empty and grows only by chunks that passed
        // this test. With 100 bytes announced and 90 written, a chunk of 11 is refused before any
        // of it reaches the disk.
        if (bytes.size() > size_ - file_.size())
            return std::unexpected("more than the " + std::to_string(size_) + " bytes the manifest announces arrived");
        if (auto w = file_.write(bytes); !w) return w;
        // Carries the length of this chunk, not the running total: the receiver adds them up.
        if (progress_) progress_({DownloadEvent::Kind::Progress, std::nullopt, bytes.size()});
        return {};
    }

private:
    StagedFile& file_;
    std::uint64_t size_;
    const ProgressFn& progress_;
};

} // namespace

// g++ 12 inlines Asio's frame allocation (aligned_alloc) into this
// coroutine's ramp and then takes the frame's sized operator delete, which
// frees it correctly, for a mismatched one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
boost::asio::awaitable<std::expected<StagedPackage, std::string>> Updater::download(UpdateManifest update,
                                                                                    ProgressFn progress) const {
    // The manifest is the caller's and may not come from check(), so it is tested again.
    if (auto newer = newer_or_refuse(update); !newer) co_return std::unexpected(newer.error());
    QV_CO_TRY(url, https_only(update.url, "the package address"));
    // Before any byte is fetched: the signature must be readable, its trusted
    // comment the signer's and the release it names the one announced.
    QV_CO_TRY(signature, parse_signature(update.signature));
    if (auto form = require_prehashed(*signature); !form)
        co_return std::unexpected("the update was refused: " + form.error());
    if (auto vouched = verify_trusted_comment(key_, *signature); !vouched)
        co_return std::unexpected("the update was refused: " + vouched.error());
    // Read only now that the comment's signature has verified: the version and platform in it are
    // then the signer's words, not the feed's.
    auto release = read_release_comment(signature->trusted_comment);
    if (!release) co_return std::unexpected("the update was refused: " + release.error());
    if (auto bound = release_or_refuse(update, *release); !bound) co_return std::unexpected(bound.error());
    // A size of 0 or above the limit is refused before a file is created; PackageSink relies on
    // this number as its bound.
    if (update.size == 0 || update.size > kMaxPackageSize)
        co_return std::unexpected("the package download failed: the manifest announces " +
                                  std::to_string(update.size) + " bytes");

    // From here on, each early return drops the staged file, whose destructor removes it from the
    // folder.
    QV_CO_TRY(staged, StagedFile::create_beside(options_.executable));

    PackageSink sink(*staged, update.size, progress);
    auto head = co_await get_following(transport_, std::move(*url), sink, options_.download_deadline,
                                       options_.idle_timeout);
    if (!head) co_return std::unexpected("the package download failed: " + head.error());
    // Must come before the later tests: the refused answer had a 2xx status, so it would pass the
    // next one and be reported as 0 bytes arrived.
    if (sink.refused) co_return std::unexpected("the package download failed: " + *sink.refused);
    if (head->status < 200 || head->status > 299)
        co_return std::unexpected("the package download failed: the server answered " +
                                  http_common::status_text(head->status));
    // chunk() stops a body that is too long; this catches one that ended early.
    if (staged->size() != update.size)
        co_return std::unexpected("the package download failed: " + std::to_string(staged->size()) + " of " +
                                  std::to_string(update.size) + " bytes arrived");
    // Tells of the transfer alone: the hash and the signature are checked after it and can still
    // refuse the package.
    if (progress) progress({DownloadEvent::Kind::Finished, std::nullopt, 0});

    // Hashes what is on file, not what passed through the sink, and records the identity that
    // commit() demands later.
    QV_CO_TRY(hash, staged->seal());
    if (auto verified = verify_hash(key_, *signature, *hash); !verified)
        co_return std::unexpected("the update was refused: " + verified.error());
    // Moving the staged file hands over the descriptor, its lock and the duty to remove it, so the
    // local one deletes nothing.
    co_return StagedPackage{std::move(update), std::move(*release), std::move(*staged)};
}
#pragma GCC diagnostic pop

// Takes the package by value: when it is refused, the staged file goes with it and must be
// downloaded again.
std::expected<void, std::string> Updater::install(StagedPackage package) const {
    if (auto newer = newer_or_refuse(package.update); !newer) return std::unexpected(newer.error());
    if (auto bound = release_or_refuse(package.update, package.release); !bound) return bound;
    // commit() renames onto the target stored in the package, so that path must be the executable
    // of this updater. Paths compare by their text: another spelling of the same place is refused.
    if (package.file.target() != options_.executable)
        return std::unexpected(std::string("the package was staged for another file"));
    // The signature is not checked again here: commit() insists on the seal and on a file
    // unchanged since then.
    return package.file.commit();
}

} // namespace quorvane::infrastructure::updater
