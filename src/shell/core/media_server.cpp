/*
 * Serves regular files that lie in one scope root over HTTP on the loopback address, using
 * coroutines on the shared io_context. The constructor fills a State, binds the acceptor and
 * starts accept_loop; an accepted socket becomes a Session, which admit must list before serve
 * reads its requests and answer replies to them. The State is held by shared_ptr because these
 * coroutines can outlive the MediaServer. Once serve runs, a Session's stream is touched only on
 * its own strand, while the session list and the idle fields are shared between strands under the
 * State's mutex.
 */
#include "shell/core/media_server.hpp"

#include "base/files.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "shell/core/asset_scope.hpp"
#include "shell/core/mime.hpp"
#include "shell/core/range.hpp"
#include "shell/core/secret_token.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <openssl/crypto.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace quorvane::shell {

namespace {

constexpr std::string_view kModule = "quorvane_shell::media";
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
// With as_tuple an operation's error arrives as the first element of the result instead of being
// thrown, so each await below has to look at its own error code.
constexpr auto kAwait = net::as_tuple(net::use_awaitable);
constexpr std::size_t kChunk = 64 * 1024;


http::response<http::empty_body> status_answer(unsigned version, bool keep_alive, http::status status) {
    http::response<http::empty_body> res{status, version};
    res.set(http::field::server, "quorvane");
    // The explicit zero length tells the peer where the answer ends; a kept-alive connection needs
    // that before the next response.
    res.content_length(0);
    res.keep_alive(keep_alive);
    return res;
}

struct Session {
    explicit Session(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    // Guarded by the state's mutex.
    bool idle = false;
    // Meaningful only while idle is true; set_idle leaves the old value in place when a request
    // begins.
    Clock::time_point idle_since{};
};

} // namespace

struct MediaServer::State {
    std::filesystem::path scope_root;
    MediaServerOptions options;
    std::string token;
    std::string prefix; // "/<token>/"
    std::string base;
    std::uint16_t port = 0;
    // Declared before the acceptor, whose initializer uses it. The accept loop and the closing of
    // the acceptor both run here, so they never touch it at the same time.
    net::strand<net::io_context::executor_type> strand{base::io().get_executor()};
    tcp::acceptor acceptor{strand};
    // Atomic because the destructor sets it from its caller's thread while accept_loop reads it on
    // the strand.
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Session>> sessions;

    static void close_on_its_strand(const std::shared_ptr<Session>& s) {
        // The stream is not thread-safe, so callers on other strands post the close to the
        // stream's own executor. The captured shared_ptr keeps the Session alive until the handler
        // has run, even if it has left the list by then.
        net::post(s->stream.get_executor(), [s] {
            beast::error_code ec;
            s->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            s->stream.close();
        });
    }

    // Makes room for one more connection: true when it may be served.
    bool admit(const std::shared_ptr<Session>& s) {
        // The size check, the eviction and the insertion share one lock, so the list never grows
        // past max_connections. A Session starts with idle false and cannot be evicted before
        // serve marks it idle. With a limit of 2 and both sessions idle, since t=5 and t=9, a
        // third connection evicts the one from t=5.
        std::lock_guard lock(mutex);
        if (sessions.size() >= options.max_connections) {
            auto oldest = sessions.end();
            for (auto it = sessions.begin(); it != sessions.end(); ++it) {
                if ((*it)->idle && (oldest == sessions.end() || (*it)->idle_since < (*oldest)->idle_since)) oldest = it;
            }
            if (oldest == sessions.end()) return false;
            close_on_its_strand(*oldest);
            // Erased now rather than when its serve coroutine ends, so the slot is free at once;
            // the later forget for that session then finds nothing to remove.
            sessions.erase(oldest);
        }
        sessions.push_back(s);
        return true;
    }

    void forget(const std::shared_ptr<Session>& s) {
        std::lock_guard lock(mutex);
        std::erase(sessions, s);
    }

    void set_idle(Session& s, bool idle) {
        // Both fields change under the lock because admit, running on the acceptor's strand, reads
        // them together when it looks for the oldest idle session.
        std::lock_guard lock(mutex);
        s.idle = idle;
        if (idle) s.idle_since = Clock::now();
    }

    bool host_is_ours(std::string_view host) const {
        const std::string port_part = ":" + std::to_string(port);
        // The "<=" also refuses a header with nothing before the port. For port 40123,
        // "localhost:40123" ends in the 6-character ":40123", which leaves the 9-character name
        // "localhost"; a header without the port is refused.
        if (host.size() <= port_part.size() || host.substr(host.size() - port_part.size()) != port_part) return false;
        const std::string_view name = host.substr(0, host.size() - port_part.size());
        return name == "127.0.0.1" || beast::iequals(name, "localhost");
    }

    bool token_matches(std::string_view target) const {
        // The length test must come first, since CRYPTO_memcmp reads prefix.size() bytes from both
        // sides. A match also guarantees that answer can cut prefix.size() characters off the
        // target.
        return target.size() >= prefix.size() && CRYPTO_memcmp(target.data(), prefix.data(), prefix.size()) == 0;
    }

    static net::awaitable<void> accept_loop(std::shared_ptr<State> self) {
        for (;;) {
            // Each accepted socket gets a new strand, so connections run independently of one
            // another and of the acceptor.
            auto [ec, socket] = co_await self->acceptor.async_accept(net::make_strand(base::io()), kAwait);
            // Tested before the error code, so the loop ends whether the pending accept failed
            // through the close or had just succeeded.
            if (self->stopping) co_return;
            if (ec) {
                // Both codes mean the acceptor has been closed or cancelled, which no retry can
                // mend; other errors are treated as passing.
                if (ec == net::error::operation_aborted || ec == net::error::bad_descriptor) co_return;
                // Out of descriptors, say: wait a little rather than spin.
                net::steady_timer pause(self->strand, std::chrono::milliseconds(100));
                co_await pause.async_wait(kAwait);
                continue;
            }
            auto session = std::make_shared<Session>(std::move(socket));
            if (!self->admit(session)) {
                beast::error_code ignored;
                // No coroutine has started on this session yet, so it can be closed directly
                // without a post to its strand.
                session->stream.socket().close(ignored);
                continue;
            }
            net::co_spawn(session->stream.get_executor(), serve(self, session), net::detached);
        }
    }

    static net::awaitable<void> serve(std::shared_ptr<State> self, std::shared_ptr<Session> s) {
        try {
            // Lives outside the loop because a read may take in bytes of the following request;
            // they must be there for the next pass.
            beast::flat_buffer buffer;
            for (;;) {
                self->set_idle(*s, true);
                // One deadline for the whole head: a peer that trickles bytes
                // is closed as well as one that sends nothing.
                s->stream.expires_after(self->options.idle_deadline);
                // A parser handles one message only, hence a new one per request. With empty_body,
                // a request that carries body bytes ends in a read error and closes the
                // connection.
                http::request_parser<http::empty_body> parser;
                parser.header_limit(16 * 1024);
                auto [ec, n] = co_await http::async_read(s->stream, buffer, parser, kAwait);
                // Cleared before the error check and before answering, so admit does not choose a
                // connection whose file is still being sent.
                self->set_idle(*s, false);
                if (ec) break;
                const http::request<http::empty_body> req = parser.release();
                const bool keep = co_await self->answer(*s, req);
                if (!keep || !req.keep_alive()) break;
            }
        } catch (const std::exception& e) {
            log::debug(kModule, "media connection failed: {}", e.what());
        }
        // Reached after a normal end and after an exception alike, so the session leaves the list
        // in both cases. Errors are ignored since the peer or an eviction may have closed the
        // socket already.
        beast::error_code ignored;
        s->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        s->stream.close();
        self->forget(s);
    }

    net::awaitable<bool> send_status(Session& s, const http::request<http::empty_body>& req, http::status status,
                                     std::string_view content_range = {}) {
        auto res = status_answer(req.version(), req.keep_alive(), status);
        if (!content_range.empty()) {
            res.set(http::field::content_range, content_range);
            res.set(http::field::accept_ranges, "bytes");
        }
        s.stream.expires_after(options.idle_deadline);
        auto [ec, n] = co_await http::async_write(s.stream, res, kAwait);
        co_return !ec;
    }

    // False when the connection must close.
    net::awaitable<bool> answer(Session& s, const http::request<http::empty_body>& req) {
        // The checks run from cheap to costly: host, method and token are settled before the file
        // system is touched.
        if (!host_is_ours(req[http::field::host])) co_return co_await send_status(s, req, http::status::forbidden);
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            co_return co_await send_status(s, req, http::status::method_not_allowed);
        std::string_view target = req.target();
        // Cut before the token check and path lookup, so a query or fragment never becomes part of
        // the file name. A percent-encoded "?" in a name is not affected, because the target is
        // still encoded here.
        if (auto q = target.find_first_of("?#"); q != std::string_view::npos) target = target.substr(0, q);
        if (!token_matches(target)) co_return co_await send_status(s, req, http::status::not_found);

        const auto file = resolve_scoped_path(target.substr(prefix.size()), scope_root);
        if (!file) {
            log::trace(kModule, "media request outside the scope refused");
            co_return co_await send_status(s, req, http::status::forbidden);
        }
        // O_NONBLOCK: a FIFO in the scope must not hold the runtime.
        base::Fd fd(::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        // fstat looks at the descriptor already open, so the type and size belong to the very file
        // that is read below, even if the path is replaced meanwhile. Directories, FIFOs and
        // devices get 404.
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            co_return co_await send_status(s, req, http::status::not_found);

        const auto size = static_cast<std::uint64_t>(st.st_size);
        const RangeRequest wanted = parse_range(std::string_view(req[http::field::range]), size);
        if (std::holds_alternative<RangeNotSatisfiable>(wanted)) {
            const std::string unsatisfied = content_range_unsatisfied(size);
            co_return co_await send_status(s, req, http::status::range_not_satisfiable, unsatisfied);
        }
        // Without a usable range the whole file is sent with 200. For a 1000-byte file and
        // "bytes=200-499", first becomes 200 and length 300, and the status 206.
        std::uint64_t first = 0, length = size;
        http::response<http::buffer_body> res{http::status::ok, req.version()};
        if (const auto* r = std::get_if<ByteRange>(&wanted)) {
            first = r->first;
            length = r->length();
            res.result(http::status::partial_content);
            res.set(http::field::content_range, content_range(*r, size));
        }
        res.set(http::field::server, "quorvane");
        res.set(http::field::content_type, mime_for_path(file->string()));
        res.set(http::field::accept_ranges, "bytes");
        res.set(http::field::cache_control, "no-store");
        res.content_length(length);
        res.keep_alive(req.keep_alive());
        res.body().data = nullptr;
        // False for HEAD and for an empty file, as no body follows the header; a HEAD answer still
        // carries the length a GET would have.
        res.body().more = req.method() == http::verb::get && length > 0;
        http::response_serializer<http::buffer_body> sr{res};
        s.stream.expires_after(options.idle_deadline);
        if (auto [ec, n] = co_await http::async_write_header(s.stream, sr, kAwait); ec) co_return false;
        if (req.method() == http::verb::head) co_return true;

        std::vector<char> chunk(kChunk);
        std::uint64_t offset = first, left = length;
        while (left > 0) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            // pread takes its offset explicitly, and a short read is fine because offset and left
            // advance by n. A 150000-byte body goes out as 65536, 65536 and 18928 bytes when each
            // read is full.
            const ssize_t n = ::pread(fd.get(), chunk.data(), want, static_cast<off_t>(offset));
            if (n <= 0) co_return false; // the file shrank: the length can no longer be kept
            offset += static_cast<std::uint64_t>(n);
            left -= static_cast<std::uint64_t>(n);
            res.body().data = chunk.data();
            res.body().size = static_cast<std::size_t>(n);
            res.body().more = left > 0;
            // Each chunk has the deadline: a reader that stops reading is closed.
            s.stream.expires_after(options.idle_deadline);
            auto [ec, written] = co_await http::async_write(s.stream, sr, kAwait);
            // need_buffer is the serializer's way of saying that it has used up this chunk while
            // more is true, so it means success here.
            if (ec == http::error::need_buffer) ec = {};
            if (ec) co_return false;
        }
        co_return true;
    }
};

MediaServer::MediaServer(std::filesystem::path scope_root, MediaServerOptions options)
    : state_(std::make_shared<State>()) {
    state_->scope_root = std::move(scope_root);
    state_->options = options;
    // With a limit of 0, admit would find no idle session to evict and refuse every connection.
    if (state_->options.max_connections == 0) state_->options.max_connections = 1;
    state_->token = random_hex_token();
    state_->prefix = "/" + state_->token + "/";
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    // Binding to port 0 lets the system choose, so the real port can be read only after the bind.
    // The host check and the base address both depend on it.
    state_->port = state_->acceptor.local_endpoint().port();
    state_->base = "http://127.0.0.1:" + std::to_string(state_->port) + state_->prefix;
    // Started last: the runtime may run the loop at once on another thread, and by then the
    // State's fields must be final.
    net::co_spawn(state_->strand, State::accept_loop(state_), net::detached);
}

MediaServer::~MediaServer() {
    // Set before the close is posted, so that accept_loop sees it when the aborted accept wakes
    // it.
    state_->stopping = true;
    // The handler keeps its own reference, since it may run after this object is gone.
    auto state = state_;
    net::post(state->strand, [state] {
        beast::error_code ec;
        state->acceptor.close(ec);
    });
    std::lock_guard lock(state->mutex);
    // Closing a stream makes the pending read or write in serve fail, which lets that coroutine
    // finish. The destructor does not wait for it.
    for (const auto& s : state->sessions) State::close_on_its_strand(s);
}

const std::string& MediaServer::base_url() const { return state_->base; }

std::uint16_t MediaServer::port() const { return state_->port; }

std::size_t MediaServer::open_connections() const {
    // An evicted session leaves this count at once, even if its socket is closed a moment later.
    std::lock_guard lock(state_->mutex);
    return state_->sessions.size();
}

} // namespace quorvane::shell
