/*
 * Serves files of the asset scope over HTTP on the loopback address. The constructor binds a free
 * port and starts a thread that accepts connections; every connection then gets a thread of its
 * own, which reads requests one after another and answers them until the client closes, asks to
 * close or a send fails. These threads share one State through a shared_ptr, so it lives until the
 * last of them ends, even after the MediaServer is gone.
 */
#include "shell/media_server.hpp"

#include "base/files.hpp"
#include "base/logging.hpp"
#include "shell/core/asset_scope.hpp"
#include "shell/core/mime.hpp"
#include "shell/core/range.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>

namespace quorvane::shell {

namespace {

constexpr std::string_view kModule = "quorvane_lib::shell";
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// Returns 16 random bytes as 32 lower-case hex digits, which need no escaping inside a URL path.
std::string random_token() {
    std::array<unsigned char, 16> bytes{};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    // Also taken after a short read; the fallback then refills all 16 bytes, not just the missing
    // ones.
    if (!urandom) {
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        // High half first: 0xa7 gives 'a', then '7'.
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Sends an answer without a body. The explicit zero length lets the client find its end on a
// kept-alive connection; a failed write throws, which answer() catches.
template <class Stream>
void write_status(Stream& stream, unsigned version, bool keep_alive, http::status status,
                  std::initializer_list<std::pair<http::field, std::string>> headers = {}) {
    http::response<http::empty_body> res{status, version};
    res.set(http::field::server, "quorvane");
    for (const auto& [f, v] : headers) res.set(f, v);
    res.content_length(0);
    res.keep_alive(keep_alive);
    http::write(stream, res);
}

} // namespace

// Everything the threads use, held apart from MediaServer so it can outlive it. io must stay
// declared before acceptor, which is built from it and destroyed first.
struct MediaServer::State {
    std::filesystem::path scope_root;
    std::string token;
    std::string base;
    boost::asio::io_context io;
    tcp::acceptor acceptor{io};
    std::atomic<bool> stopping{false};
    std::thread thread;

    void serve(tcp::socket socket) {
        beast::tcp_stream stream(std::move(socket));
        // Kept across requests on purpose: a read may already take in the start of the next one,
        // which the following round needs.
        beast::flat_buffer buffer;
        boost::system::error_code ec;
        for (;;) {
            stream.expires_after(std::chrono::seconds(60));
            http::request<http::empty_body> req;
            http::read(stream, buffer, req, ec);
            if (ec) return;
            stream.expires_never();
            if (!answer(stream, req)) return;
            if (!req.keep_alive()) return;
        }
    }

    // False when the connection must close.
    bool answer(beast::tcp_stream& stream, const http::request<http::empty_body>& req) {
        const unsigned v = req.version();
        const bool keep = req.keep_alive();
        try {
            if (req.method() != http::verb::get && req.method() != http::verb::head) {
                write_status(stream, v, keep, http::status::method_not_allowed);
                return true;
            }
            std::string_view target = req.target();
            if (auto q = target.find_first_of("?#"); q != std::string_view::npos) target = target.substr(0, q);
            const std::string prefix = "/" + token + "/";
            if (target.substr(0, prefix.size()) != prefix) {
                write_status(stream, v, keep, http::status::not_found);
                return true;
            }
            const auto file = resolve_scoped_path(target.substr(prefix.size()), scope_root);
            if (!file) {
                log::debug(kModule, "media request outside the scope refused");
                write_status(stream, v, keep, http::status::forbidden);
                return true;
            }
            base::Fd fd(::open(file->c_str(), O_RDONLY | O_CLOEXEC));
            struct stat st {};
            // Size and type come from the open descriptor, so they describe the file that is read
            // below even if the path is replaced meanwhile. Directories get 404.
            if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
                write_status(stream, v, keep, http::status::not_found);
                return true;
            }
            const auto size = static_cast<std::uint64_t>(st.st_size);
            const std::string mime(mime_for_path(file->string()));
            // A missing header reads as an empty string. An unsatisfiable range gives 416, a
            // ByteRange 206 and any other outcome the whole file with 200.
            const RangeRequest wanted = parse_range(std::string_view(req[http::field::range]), size);
            if (std::holds_alternative<RangeNotSatisfiable>(wanted)) {
                write_status(stream, v, keep, http::status::range_not_satisfiable,
                             {{http::field::content_range, content_range_unsatisfied(size)},
                              {http::field::accept_ranges, "bytes"}});
                return true;
            }
            std::uint64_t first = 0, length = size;
            http::response<http::buffer_body> res{http::status::ok, v};
            if (const auto* r = std::get_if<ByteRange>(&wanted)) {
                // For bytes 100 to 149 of a file, first is 100 and length 50.
                first = r->first;
                length = r->length();
                res.result(http::status::partial_content);
                res.set(http::field::content_range, content_range(*r, size));
            }
            res.set(http::field::server, "quorvane");
            res.set(http::field::content_type, mime);
            res.set(http::field::accept_ranges, "bytes");
            res.set(http::field::cache_control, "no-store");
            res.content_length(length);
            res.keep_alive(keep);
            // No data yet: the header goes out alone. more is false for HEAD and for an empty
            // file, which have no body to follow.
            res.body().data = nullptr;
            res.body().more = req.method() == http::verb::get && length > 0;
            http::response_serializer<http::buffer_body> sr{res};
            http::write_header(stream, sr);
            if (req.method() == http::verb::head) return true;

            std::array<char, 64 * 1024> chunk{};
            std::uint64_t offset = first, left = length;
            while (left > 0) {
                // A length of 150000 goes out as 65536, 65536 and 18928 bytes when each read is
                // full.
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
                const ssize_t n = ::pread(fd.get(), chunk.data(), want, static_cast<off_t>(offset));
                if (n <= 0) return false; // the file shrank: the length can no longer be kept
                offset += static_cast<std::uint64_t>(n);
                left -= static_cast<std::uint64_t>(n);
                res.body().data = chunk.data();
                res.body().size = static_cast<std::size_t>(n);
                res.body().more = left > 0;
                boost::system::error_code ec;
                http::write(stream, sr, ec);
                // need_buffer is how the serializer asks for the next piece, not a failure.
                if (ec == http::error::need_buffer) ec = {};
                if (ec) return false;
            }
            return true;
        } catch (const std::exception& e) {
            // The header may already be sent, so no error status can follow; the connection is
            // closed instead.
            log::debug(kModule, "media request failed: {}", e.what());
            return false;
        }
    }
};

MediaServer::MediaServer(std::filesystem::path scope_root) : state_(std::make_shared<State>()) {
    state_->scope_root = std::move(scope_root);
    state_->token = random_token();
    tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    // Port 0 was bound, so the real number is known only now.
    const auto port = state_->acceptor.local_endpoint().port();
    state_->base = "http://127.0.0.1:" + std::to_string(port) + "/" + state_->token + "/";
    // The thread captures this copy rather than the MediaServer, which may be destroyed while the
    // thread runs.
    auto state = state_;
    state_->thread = std::thread([state] {
        while (!state->stopping) {
            boost::system::error_code ec;
            tcp::socket socket(state->io);
            state->acceptor.accept(socket, ec);
            if (ec) {
                if (state->stopping) return;
                continue;
            }
            std::thread([state, s = std::move(socket)]() mutable { state->serve(std::move(s)); }).detach();
        }
    });
}

// The flag is set before the close, so an accept that fails afterwards ends the loop instead of
// retrying. Nothing is joined: connections still running go on. The detach matters because
// destroying a joinable std::thread ends the program.
MediaServer::~MediaServer() {
    state_->stopping = true;
    boost::system::error_code ec;
    state_->acceptor.close(ec);
    if (state_->thread.joinable()) state_->thread.detach();
}

const std::string& MediaServer::base_url() const { return state_->base; }

} // namespace quorvane::shell
