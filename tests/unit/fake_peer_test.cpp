// The fake peer itself: what the other tests rely on when they stand it in
// for the League client, the game API and the statistics service.

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"
#include "fixtures/test_ca.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a fake HTTP(S) and WebSocket peer in-process and checks its behaviour from the client side
// over real loopback connections. Plain requests go through fetch(), which opens one connection
// per call and turns failures into a Fetched result, while WebSocket tests use WsClient, whose
// connect() has to succeed before send() or read(). A test typically builds a FakePeer on the
// shared CA, scripts its routes, makes requests, then inspects both the answers and the peer's own
// log. Because the peer works concurrently with the test, its counters are read after a wait_for
// call where timing matters. The last test starts the separate fake_peer program instead and talks
// to it over a pipe, files and TLS.
extern char** environ;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using namespace quorvane::testing;

namespace {

// Awaited operations return their error code in a tuple instead of throwing, so exchange() and
// fetch() can store the first failure in Fetched::ec and leave early.
constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// ---------------------------------------------------------------------------
// A small HTTP(S) client with one deadline for the whole exchange.
// ---------------------------------------------------------------------------

struct Fetch {
    std::string method = "GET";
    std::string target = "/";
    std::string body;
    HeaderList headers;
    // A single budget for connect, TLS handshake, request and response together, not a fresh one
    // for each step. It applies on the TLS path.
    std::chrono::milliseconds deadline = 3s;
    // Must match the peer's mode; get() copies it from peer.tls().
    bool tls = true;
    std::optional<std::string> trust_pem;  // none: the peer's CA
    std::string verify_host = "localhost";  // name checked against the certificate
};

struct Fetched {
    beast::error_code ec;  // first failure, if any
    // Tells a failure before the response head apart from one in the body. On the TLS path a
    // stalled or dropped body leaves this true with ec set.
    bool head_received = false;
    unsigned status = 0;
    http::fields headers;
    std::string body;
};

// Sends one request and reads the answer in two steps, head first and then body, so that out keeps
// the status and headers even when the body never completes. It sets no deadline itself; the one
// fetch() put on the stream still runs.
asio::awaitable<void> exchange(beast::ssl_stream<beast::tcp_stream>& stream, const Fetch& f, Fetched& out) {
    http::request<http::string_body> req{http::string_to_verb(f.method), f.target, 11};
    req.set(http::field::host, "127.0.0.1");
    // insert() adds a field rather than replacing one, so a name listed twice in f.headers is sent
    // twice.
    for (const auto& [k, v] : f.headers) req.insert(k, v);
    req.body() = f.body;
    // Sets Content-Length. A POST without a body still goes through here and announces a length of
    // zero, while a GET without a body is sent with no length.
    if (!f.body.empty() || f.method == "POST") req.prepare_payload();
    if (auto [ec, n] = co_await http::async_write(stream, req, tuple_awaitable); ec) {
        out.ec = ec;
        co_return;
    }
    // May already hold the first body bytes once the header has been read, so the same buffer has
    // to be passed to both reads.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    if (auto [ec, n] = co_await http::async_read_header(stream, buffer, parser, tuple_awaitable); ec) {
        out.ec = ec;
        co_return;
    }
    out.head_received = true;
    out.status = parser.get().result_int();
    out.headers = parser.get().base();
    auto [ec, n] = co_await http::async_read(stream, buffer, parser, tuple_awaitable);
    // Copied before the error is looked at, so a body cut short still shows the part that arrived.
    out.body = parser.get().body();
    out.ec = ec;
}

// Blocks the calling thread until the exchange has ended, on both paths. Network errors come back
// in Fetched::ec, so tests can assert on them.
Fetched fetch(const FakePeer& peer, const Fetch& f) {
    asio::io_context ioc;
    Fetched out;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), peer.port());
    asio::ssl::context ctx(asio::ssl::context::tls_client);
    if (f.tls) {
        // trust_pem replaces the peer's CA rather than adding to it. That is how a test makes a
        // good certificate untrusted.
        ctx.add_certificate_authority(asio::buffer(f.trust_pem.value_or(peer.ca_pem())));
        ctx.set_verify_mode(asio::ssl::verify_peer);
        asio::co_spawn(
            ioc,
            [&]() -> asio::awaitable<void> {
                beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
                SSL_set_tlsext_host_name(stream.native_handle(), f.verify_host.c_str());
                stream.set_verify_callback(asio::ssl::host_name_verification(f.verify_host));
                // Set once, before connecting, and not renewed later. With 400 ms, a handshake
                // that takes 100 ms leaves 300 ms for the request and the whole response.
                beast::get_lowest_layer(stream).expires_after(f.deadline);
                if (auto [ec] = co_await beast::get_lowest_layer(stream).async_connect(endpoint, tuple_awaitable); ec) {
                    out.ec = ec;
                    co_return;
                }
                if (auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::client, tuple_awaitable); ec) {
                    out.ec = ec;
                    co_return;
                }
                co_await exchange(stream, f, out);
            },
            asio::detached);
    } else {
        // Plain HTTP only serves the simple cases here: no deadline needed.
        beast::tcp_stream stream(ioc);
        // The synchronous calls report into out.ec directly; a refused connection returns here
        // with status 0 and head_received false.
        stream.connect(endpoint, out.ec);
        if (out.ec) return out;
        http::request<http::string_body> req{http::string_to_verb(f.method), f.target, 11};
        req.set(http::field::host, "127.0.0.1");
        req.body() = f.body;
        if (!f.body.empty()) req.prepare_payload();
        http::write(stream, req, out.ec);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        if (!out.ec) http::read(stream, buffer, res, out.ec);
        // Here the response is read in one go, so this becomes true only once the whole message
        // has arrived, unlike the TLS path, where the head alone is enough.
        out.head_received = !out.ec;
        out.status = res.result_int();
        out.headers = res.base();
        out.body = res.body();
        return out;
    }
    // Runs the coroutine to its end on this thread. It captured out, f, ctx and endpoint by
    // reference, so fetch() must not return before run() does.
    ioc.run();
    return out;
}

Fetched get(const FakePeer& peer, std::string target) {
    Fetch f;
    f.target = std::move(target);
    f.tls = peer.tls();
    return fetch(peer, f);
}

// ---------------------------------------------------------------------------
// A blocking WebSocket client over TLS that trusts the peer's CA.
// ---------------------------------------------------------------------------

class WsClient {
public:
    // Only prepares trust and the name check; nothing touches the network until connect(). The
    // port is copied, so connect() doesn't need the peer object again.
    explicit WsClient(const FakePeer& peer) : ctx_(asio::ssl::context::tls_client), ws_(ioc_, ctx_), port_(peer.port()) {
        ctx_.add_certificate_authority(asio::buffer(peer.ca_pem()));
        ctx_.set_verify_mode(asio::ssl::verify_peer);
        ws_.next_layer().set_verify_callback(asio::ssl::host_name_verification("localhost"));
    }

    // The handshake's error; `response` holds the server's answer.
    beast::error_code connect(std::optional<std::string> authorization, std::optional<std::string> protocol,
                              std::string target = "/") {
        beast::error_code ec;
        auto& low = beast::get_lowest_layer(ws_);
        low.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port_), ec);
        // Each layer needs the one below it: TCP, then TLS, then the WebSocket upgrade. The first
        // failure is returned and the later steps are skipped.
        if (!ec) ws_.next_layer().handshake(asio::ssl::stream_base::client, ec);
        if (ec) return ec;
        // Has to be installed before the handshake, because it edits the upgrade request as that
        // is being built. An empty optional leaves the header out altogether, which is a different
        // case from sending a wrong value.
        ws_.set_option(websocket::stream_base::decorator([=](websocket::request_type& req) {
            if (authorization) req.set(http::field::authorization, *authorization);
            if (protocol) req.set(http::field::sec_websocket_protocol, *protocol);
        }));
        // Fills response even when the server declines the upgrade, so a test can read the 401,
        // 400 or 404 behind upgrade_declined.
        ws_.handshake(response, "127.0.0.1", target, ec);
        return ec;
    }

    beast::error_code send(const std::string& text) {
        beast::error_code ec;
        ws_.text(true);
        ws_.write(asio::buffer(text), ec);
        return ec;
    }

    // Reads one message; the error when the stream ends instead.
    std::pair<beast::error_code, std::string> read() {
        beast::error_code ec;
        beast::flat_buffer buffer;
        // Waits without a deadline for a whole message, so call it only when a message or the end
        // of the connection is due.
        ws_.read(buffer, ec);
        return {ec, beast::buffers_to_string(buffer.data())};
    }

    websocket::response_type response;

private:
    // Declaration order matters: ws_ is built from ioc_ and ctx_, so both must be constructed
    // before it and destroyed after it.
    asio::io_context ioc_;
    asio::ssl::context ctx_;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws_;
    std::uint16_t port_;
};

// Creates the CA on the first call and hands the same one to every later caller in this process.
// It is const, so one test can't change it under another.
std::shared_ptr<const TestCertificateAuthority> shared_ca() {
    static auto ca = std::make_shared<const TestCertificateAuthority>();
    return ca;
}

FakePeerOptions with_shared_ca() {
    FakePeerOptions o;
    o.ca = shared_ca();
    return o;
}

} // namespace

// ---------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------

TEST(FakePeerRoutes, AnswersScriptedRoutesOverTlsToAClientTrustingTheCa) {
    FakePeer peer(with_shared_ca());
    peer.on("GET", "/v1/seasons", FakeResponse::json(R"([{"code":"S1"}])"));
    // This route and the path route below both cover limit=5. The table expects "[5]" for that
    // target, and the path route's answer for limit=6.
    peer.on_target("GET", "/v1/recent-targets?limit=5", FakeResponse::json("[5]"));
    peer.on("GET", "/v1/recent-targets", FakeResponse::json("[\"any\"]"));
    peer.on("*", "/any-method", FakeResponse::text("any", 202));
    peer.on("POST", "/lol-replays/v1/rofls/1/download", FakeResponse::with_status(204));
    peer.on("GET", "/teapot", FakeResponse::with_status(418, "short and stout").header("X-Extra", "yes"));

    struct Case {
        std::string method, target;
        unsigned status;
        std::string body;
    };
    const Case cases[] = {
        {"GET", "/v1/seasons", 200, R"([{"code":"S1"}])"},
        {"GET", "/v1/seasons?season=S1", 200, R"([{"code":"S1"}])"},  // path route ignores the query
        {"GET", "/v1/recent-targets?limit=5", 200, "[5]"},              // exact target first
        {"GET", "/v1/recent-targets?limit=6", 200, "[\"any\"]"},
        {"POST", "/v1/seasons", 404, ""},                              // method matters
        {"DELETE", "/any-method", 202, "any"},
        {"POST", "/lol-replays/v1/rofls/1/download", 204, ""},
        {"GET", "/teapot", 418, "short and stout"},
        {"GET", "/nowhere", 404, ""},
    };
    // Each case opens its own connection, so no answer can depend on connection state left by an
    // earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        Fetch f;
        f.method = c.method;
        f.target = c.target;
        const Fetched r = fetch(peer, f);
        ASSERT_FALSE(r.ec) << r.ec.message();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
    const Fetched seasons = get(peer, "/v1/seasons");
    EXPECT_EQ(seasons.headers[http::field::content_type], "application/json");
    EXPECT_EQ(get(peer, "/teapot").headers["X-Extra"], "yes");

    // The certificate also names 127.0.0.1.
    Fetch by_ip;
    by_ip.target = "/v1/seasons";
    by_ip.verify_host = "127.0.0.1";
    EXPECT_EQ(fetch(peer, by_ip).status, 200u);
}

TEST(FakePeerRoutes, RoutesDefaultAndHandlersChangeWhileRunning) {
    FakePeer peer(with_shared_ca());
    EXPECT_EQ(get(peer, "/x").status, 404u);

    // No restart in between: each get() is a new request and has to see the route table as it
    // stands at that moment.
    peer.on("GET", "/x", FakeResponse::json("1"));
    EXPECT_EQ(get(peer, "/x").body, "1");
    peer.on("GET", "/x", FakeResponse::json("2"));  // replaces
    EXPECT_EQ(get(peer, "/x").body, "2");

    // The default replaces the 404 seen at the start of the test, so once the route is gone /x
    // answers 503 with this text.
    peer.set_default(FakeResponse::text("nothing here", 503));
    peer.remove_route("GET", "/x");
    const Fetched fallback = get(peer, "/x");
    EXPECT_EQ(fallback.status, 503u);
    EXPECT_EQ(fallback.body, "nothing here");

    // A handler computes its answer from the recorded request. The body [1,2] and the query k=v
    // are spliced in as they are, giving {"got":[1,2],"q":"k=v"}.
    peer.on("POST", "/echo", [](const RecordedRequest& req) {
        return FakeResponse::json("{\"got\":" + req.body + ",\"q\":\"" + req.query() + "\"}");
    });
    Fetch echo;
    echo.method = "POST";
    echo.target = "/echo?k=v";
    echo.body = "[1,2]";
    EXPECT_EQ(fetch(peer, echo).body, R"({"got":[1,2],"q":"k=v"})");

    // The return type must be spelled out: a lambda that only throws would be deduced as returning
    // void and not fit the handler. The peer turns the exception into a 500 carrying its message,
    // and keeps serving.
    peer.on("GET", "/throws", [](const RecordedRequest&) -> FakeResponse { throw std::runtime_error("boom"); });
    const Fetched thrown = get(peer, "/throws");
    EXPECT_EQ(thrown.status, 500u);
    EXPECT_NE(thrown.body.find("boom"), std::string::npos);

    // Clears the routes but not the default, so the answer is the 503 set above rather than the
    // initial 404.
    peer.clear_routes();
    EXPECT_EQ(get(peer, "/echo").status, 503u);
}

TEST(FakePeerRoutes, PlainHttpModeServesTheSameRoutes) {
    FakePeerOptions o = with_shared_ca();
    // get() follows peer.tls(), so this also takes fetch() through its synchronous plain branch.
    o.tls = false;
    FakePeer peer(o);
    EXPECT_EQ(peer.base_url(), "http://127.0.0.1:" + std::to_string(peer.port()));
    peer.on("GET", "/liveclientdata/gamestats", FakeResponse::json(R"({"gameTime":812.5})"));
    const Fetched r = get(peer, "/liveclientdata/gamestats");
    ASSERT_FALSE(r.ec) << r.ec.message();
    EXPECT_EQ(r.body, R"({"gameTime":812.5})");
}

TEST(FakePeerRoutes, RequiredBasicAuthRefusesOtherRequests) {
    FakePeerOptions o = with_shared_ca();
    o.require_basic_auth = true;
    o.password = "pw";
    FakePeer peer(o);
    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json("{}"));

    struct Case {
        std::optional<std::string> authorization;
        unsigned status;
    };
    // The user name is the same in both rows that send credentials, so the password alone decides
    // between 401 and 200.
    const Case cases[] = {{std::nullopt, 401}, {basic_authorization("riot", "wrong"), 401},
                          {basic_authorization("riot", "pw"), 200}};
    for (const auto& c : cases) {
        Fetch f;
        f.target = "/lol-summoner/v1/current-summoner";
        if (c.authorization) f.headers.emplace_back("Authorization", *c.authorization);
        EXPECT_EQ(fetch(peer, f).status, c.status) << c.authorization.value_or("(none)");
    }
}

// ---------------------------------------------------------------------------
// Certificates
// ---------------------------------------------------------------------------

TEST(FakePeerTls, ClientRefusesCertificatesItHasNoReasonToTrust) {
    TestCertificateAuthority other_ca("Some Other CA");
    struct Case {
        const char* name;
        // None means the peer presents its usual certificate for localhost.
        std::optional<TlsIdentity> identity;
        std::optional<std::string> trust;
        std::string verify_host;
    };
    // Each row breaks one link and leaves the rest valid: the trusted CA, the leaf's issuer, the
    // name the client expects, or the names in the leaf.
    const Case cases[] = {
        {"leaf of an untrusted CA", std::nullopt, other_ca.ca_pem(), "localhost"},
        {"self-signed leaf", TestCertificateAuthority::self_signed_leaf(), std::nullopt, "localhost"},
        {"wrong host name", std::nullopt, std::nullopt, "stats.example.test"},
        {"leaf without localhost", shared_ca()->issue_leaf("elsewhere", {"elsewhere.test"}, {}), std::nullopt,
         "localhost"},
    };
    // The identity is a construction option, so every case needs a peer of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeerOptions o = with_shared_ca();
        o.identity = c.identity;
        FakePeer peer(o);
        peer.on("GET", "/v1/seasons", FakeResponse::json("[]"));
        Fetch f;
        f.target = "/v1/seasons";
        f.trust_pem = c.trust;
        f.verify_host = c.verify_host;
        const Fetched r = fetch(peer, f);
        EXPECT_TRUE(r.ec);
        EXPECT_FALSE(r.head_received);
        // The client gives up during the TLS handshake, before exchange() sends anything, so the
        // peer must not have logged a request.
        EXPECT_EQ(peer.request_count(), 0u);
    }
}

TEST(FakePeerTls, CaPemIsPublicAndWrittenToFile) {
    const auto ca = shared_ca();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ca->ca_pem().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(ca->ca_pem().find("PRIVATE KEY"), std::string::npos);
    EXPECT_NE(ca->localhost_leaf().private_key_pem.find("BEGIN PRIVATE KEY"), std::string::npos);

    TempDir dir;
    // The sub folder does not exist yet; write_ca_pem has to create it.
    const auto file = dir.path() / "sub" / "ca.pem";
    ca->write_ca_pem(file);
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), ca->ca_pem());
}

// ---------------------------------------------------------------------------
// Delays, stalls and drops
// ---------------------------------------------------------------------------

TEST(FakePeerTiming, StalledBodyStallsAfterTheHead) {
    FakePeer peer(with_shared_ca());
    // The same ten-byte body is used for an endless stall, a short stall and a drop, so the three
    // outcomes differ only by what the peer does after the head.
    peer.on("GET", "/forever", FakeResponse::json("0123456789").stall_body(4));
    peer.on("GET", "/briefly", FakeResponse::json("0123456789").stall_body(4, 150ms));
    peer.on("GET", "/dropped", FakeResponse::json("0123456789").drop_body(4));
    peer.on("GET", "/late", FakeResponse::json("{}").delay_head(1500ms));

    Fetch f;
    // Chosen to lie below the 1500 ms head delay, so /late must time out, and long enough for a
    // local handshake and the head of /forever to arrive.
    f.deadline = 400ms;

    f.target = "/forever";
    Fetched stalled = fetch(peer, f);
    EXPECT_TRUE(stalled.head_received);
    EXPECT_EQ(stalled.status, 200u);
    // The head announces all ten bytes, which is why the client keeps waiting for the rest instead
    // of accepting a short body.
    EXPECT_EQ(stalled.headers[http::field::content_length], "10");
    EXPECT_EQ(stalled.ec, beast::error::timeout);

    f.target = "/late";
    Fetched late = fetch(peer, f);
    EXPECT_FALSE(late.head_received);
    EXPECT_EQ(late.ec, beast::error::timeout);

    // Leaves ample room for the 150 ms stall to end. For /dropped it also means an error comes
    // from the closed connection, not from the clock.
    f.deadline = 3s;
    f.target = "/briefly";
    Fetched resumed = fetch(peer, f);
    EXPECT_FALSE(resumed.ec) << resumed.ec.message();
    EXPECT_EQ(resumed.body, "0123456789");

    f.target = "/dropped";
    Fetched dropped = fetch(peer, f);
    EXPECT_TRUE(dropped.head_received);
    EXPECT_TRUE(dropped.ec);
    EXPECT_NE(dropped.ec, beast::error::timeout);
}

TEST(FakePeerTiming, StopReturnsPromptlyWithStalledConnectionsOpen) {
    // Held by pointer so the test can destroy the peer at a chosen point, after both client
    // threads have finished with it.
    auto peer = std::make_unique<FakePeer>(with_shared_ca());
    peer->on("GET", "/forever", FakeResponse::json("0123456789").stall_body(2));
    peer->on("GET", "/late", FakeResponse::json("{}").delay_head(std::chrono::hours(1)));

    auto client = [&](std::string target) {
        // launch::async is needed: a deferred task would not start until get(), and the peer would
        // never see its request.
        return std::async(std::launch::async, [&peer, target] {
            Fetch f;
            f.target = target;
            // Far longer than the waits below, so a fetch that ends in time was ended by stop()
            // and not by its own deadline.
            f.deadline = 30s;
            return fetch(*peer, f);
        });
    };
    auto stalled = client("/forever");
    auto late = client("/late");
    WsClient ws(*peer);
    ASSERT_FALSE(ws.connect(basic_authorization("riot", peer->password()), "wamp"));
    // Two GETs and the WebSocket upgrade make three. Waiting for them ensures that all three
    // connections are really open when stop() is called, and that both threads are past reading
    // the port and CA from the peer.
    ASSERT_TRUE(peer->wait_for_requests(3, 5s));

    const auto t0 = std::chrono::steady_clock::now();
    peer->stop();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, 1500ms);

    // Both clients are let go well before their own 30 s deadline.
    ASSERT_EQ(stalled.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(late.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(stalled.get().ec);
    EXPECT_TRUE(late.get().ec);
    // read() has no deadline, so it returns here only because stop() ended the session too.
    EXPECT_TRUE(ws.read().first);
    peer->stop();  // a second stop is harmless
    peer.reset();
}

// ---------------------------------------------------------------------------
// Request log
// ---------------------------------------------------------------------------

TEST(FakePeerLog, RecordsMethodTargetHeadersAndBodyInOrder) {
    FakePeer peer(with_shared_ca());
    peer.on("POST", "/lol-replays/v1/rofls/42/watch", FakeResponse::with_status(204));

    Fetch post;
    post.method = "POST";
    post.target = "/lol-replays/v1/rofls/42/watch?x=1";
    post.body = R"({"componentType":"replay-button_match-history"})";
    post.headers = {{"Authorization", basic_authorization("riot", "pw")}, {"Content-Type", "application/json"},
                    {"X-Custom-Thing", "abc"}};
    ASSERT_FALSE(fetch(peer, post).ec);
    ASSERT_FALSE(get(peer, "/second").ec);
    // The log is checked in sending order, which is fixed because the second request starts only
    // after the first fetch has returned.
    ASSERT_TRUE(peer.wait_for_requests(2, 2s));

    const auto log = peer.requests();
    ASSERT_EQ(log.size(), 2u);
    const RecordedRequest& first = log[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/lol-replays/v1/rofls/42/watch?x=1");
    EXPECT_EQ(first.path(), "/lol-replays/v1/rofls/42/watch");
    EXPECT_EQ(first.query(), "x=1");
    EXPECT_EQ(first.body, post.body);
    // "riot:pw" is seven bytes: "rio" gives cmlv, "t:p" gives dDpw, and the lone "w" gives dw with
    // two padding signs. The lookup ignores case, since the client sent "Authorization".
    EXPECT_EQ(first.header("authorization"), "Basic cmlvdDpwdw==");
    EXPECT_EQ(first.header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(first.header("x-custom-thing"), "abc");
    // This header is not in post.headers; prepare_payload() in exchange() added it.
    EXPECT_EQ(first.header("content-length"), std::to_string(post.body.size()));
    EXPECT_FALSE(first.header("x-absent"));
    EXPECT_FALSE(first.websocket_upgrade);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].target, "/second");
    EXPECT_EQ(log[1].query(), "");
    EXPECT_EQ(peer.last_request()->target, "/second");

    peer.clear_requests();
    EXPECT_EQ(peer.request_count(), 0u);
    EXPECT_FALSE(peer.last_request());
}

TEST(FakePeerLog, Base64MatchesTheStandardPaddedAlphabet) {
    // Lengths 0 to 4 cover every remainder modulo three, so no padding, one sign and two signs all
    // occur. The last row has nine bytes, hence no padding, and its high bytes yield both '/' and
    // '+', the two characters the URL-safe alphabet replaces.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"riot:\xff\xfe?>", "cmlvdDr//j8+"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << in;
}

// ---------------------------------------------------------------------------
// WebSocket
// ---------------------------------------------------------------------------

TEST(FakePeerWebSocket, UpgradeWithoutTheRightCredentialsOrSubprotocolIsRefused) {
    FakePeerOptions o = with_shared_ca();
    o.password = "s3cret";
    FakePeer peer(o);
    struct Case {
        const char* name;
        std::optional<std::string> authorization;
        std::optional<std::string> protocol;
        std::string target;
        unsigned status;
    };
    // Every row differs in one respect from the accepted request, which is riot with s3cret, wamp
    // and "/". Bad credentials give 401, a bad subprotocol 400 and another path 404.
    const Case cases[] = {
        {"no authorization", std::nullopt, "wamp", "/", 401},
        {"wrong password", basic_authorization("riot", "other"), "wamp", "/", 401},
        {"wrong user", basic_authorization("admin", "s3cret"), "wamp", "/", 401},
        {"no subprotocol", basic_authorization("riot", "s3cret"), std::nullopt, "/", 400},
        {"other subprotocol", basic_authorization("riot", "s3cret"), "json", "/", 400},
        {"other path", basic_authorization("riot", "s3cret"), "wamp", "/ws", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WsClient client(peer);
        EXPECT_EQ(client.connect(c.authorization, c.protocol, c.target), websocket::error::upgrade_declined);
        EXPECT_EQ(client.response.result_int(), c.status);
    }
    EXPECT_EQ(peer.ws_accepted_sessions(), 0u);
    const auto log = peer.requests();
    // Refused upgrades are logged as well, one entry per case, and still carry the upgrade mark.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_TRUE(log[0].websocket_upgrade);
}

TEST(FakePeerWebSocket, AcceptedSessionConfirmsWampAndCarriesTextBothWays) {
    FakePeerOptions o = with_shared_ca();
    o.password = "s3cret";
    FakePeer peer(o);
    WsClient client(peer);
    // Offers two subprotocols; the answer must name just the chosen one, not echo the list.
    ASSERT_FALSE(client.connect(basic_authorization("riot", "s3cret"), "wamp, other"));
    EXPECT_EQ(client.response.result_int(), 101u);
    EXPECT_EQ(client.response[http::field::sec_websocket_protocol], "wamp");
    // The client can see its handshake succeed before the peer has counted the session, so wait
    // before reading the counter.
    ASSERT_TRUE(peer.wait_for_ws_accepted(1, 2s));
    EXPECT_EQ(peer.ws_open_sessions(), 1u);
    EXPECT_EQ(peer.requests().at(0).header("authorization"), basic_authorization("riot", "s3cret"));

    const std::string subscribe = R"([5,"OnJsonApiEvent_lol-replays_v1_metadata"])";
    ASSERT_FALSE(client.send(subscribe));
    ASSERT_TRUE(peer.wait_for_ws_messages(1, 2s));
    EXPECT_EQ(peer.ws_messages(), std::vector<std::string>{subscribe});

    const std::string event =
        R"([8,"OnJsonApiEvent_lol-replays_v1_metadata",{"uri":"/lol-replays/v1/metadata/42","data":{"state":"watch"}}])";
    // Two sends in a row must arrive as two separate messages in the same order, not joined into
    // one.
    peer.ws_send(event);
    peer.ws_send("second");
    EXPECT_EQ(client.read(), std::make_pair(beast::error_code{}, event));
    EXPECT_EQ(client.read(), std::make_pair(beast::error_code{}, std::string("second")));

    peer.ws_close_all(FakePeer::CloseMode::Clean);
    // Reading is also what lets the client answer the peer's close frame, so it has to come before
    // waiting for the session to be closed.
    EXPECT_EQ(client.read().first, websocket::error::closed);
    EXPECT_TRUE(peer.wait_for_ws_closed(2s));
}

TEST(FakePeerWebSocket, AbruptDropEndsTheSessionWithoutCloseFrame) {
    FakePeer peer(with_shared_ca());
    WsClient client(peer);
    ASSERT_FALSE(client.connect(basic_authorization("riot", peer.password()), "wamp"));
    ASSERT_TRUE(peer.wait_for_ws_accepted(1, 2s));
    peer.ws_close_all(FakePeer::CloseMode::Abrupt);
    const auto [ec, text] = client.read();
    EXPECT_TRUE(ec);
    // error::closed would mean a close frame was received. Which other error appears depends on
    // how the connection breaks, so none is named.
    EXPECT_NE(ec, websocket::error::closed);
    EXPECT_TRUE(peer.wait_for_ws_closed(2s));
}

TEST(FakePeerWebSocket, SubprotocolConfirmationCanBeWithheld) {
    FakePeer peer(with_shared_ca());
    // Both setters act on a peer that is already running, so they must be called before the client
    // connects.
    peer.set_confirm_subprotocol(false);
    peer.set_password("changed");
    WsClient client(peer);
    // The client library does not insist on a confirmed subprotocol, so the upgrade still succeeds
    // and the missing header shows only in the response.
    ASSERT_FALSE(client.connect(basic_authorization("riot", "changed"), "wamp"));
    EXPECT_EQ(client.response.result_int(), 101u);
    EXPECT_EQ(client.response.count(http::field::sec_websocket_protocol), 0u);
}

// ---------------------------------------------------------------------------
// LOCALAPPDATA and the lockfile
// ---------------------------------------------------------------------------

TEST(FakePeerLockfile, ScopedLocalAppDataWritesTheLockfileAndRestoresTheVariable) {
    for (const std::optional<std::string>& before : {std::optional<std::string>("/previous/value"),
                                                    std::optional<std::string>()}) {
        SCOPED_TRACE(before.value_or("(unset)"));
        // Sets up the starting state for this round, either a value or no variable at all, and
        // puts the real environment back at the end of the round.
        ScopedEnvVar outer("LOCALAPPDATA", before);
        // Declared outside the inner block so the path is still known after app_data has been
        // destroyed.
        std::filesystem::path root;
        {
            FakePeerOptions o = with_shared_ca();
            // The space checks that the password reaches the lockfile unchanged, without quoting
            // or escaping.
            o.password = "pa ss";
            FakePeer peer(o);
            ScopedLocalAppData app_data;
            root = app_data.root();
            ASSERT_NE(std::getenv("LOCALAPPDATA"), nullptr);
            EXPECT_EQ(std::filesystem::path(std::getenv("LOCALAPPDATA")), root);

            const auto file = app_data.write_lockfile(peer, 1234);
            EXPECT_EQ(file, root / "Riot Games" / "League of Legends" / "lockfile");
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Five fields joined by colons: name, process id, port, password and protocol, with no
            // newline at the end.
            EXPECT_EQ(text, "LeagueClient:1234:" + std::to_string(peer.port()) + ":pa ss:https");

            // Writes to the same path and replaces the whole content, so tests can also offer a
            // malformed lockfile.
            app_data.write_lockfile_text("broken\n");
            std::ifstream again(file);
            std::string broken((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
            EXPECT_EQ(broken, "broken\n");
            app_data.remove_lockfile();
            EXPECT_FALSE(std::filesystem::exists(file));
        }
        EXPECT_FALSE(std::filesystem::exists(root));
        const char* now = std::getenv("LOCALAPPDATA");
        // A null result maps to an empty optional, so a variable that was unset must be unset
        // again, not merely left empty.
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, before);
    }
}

// ---------------------------------------------------------------------------
// The standalone program
// ---------------------------------------------------------------------------

TEST(FakePeerProgram, ServesAFolderUntilTerminated) {
    const std::filesystem::path program = std::filesystem::path(QUORVANE_BINARY_DIR) / "fake_peer";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    TempDir dir;
    const auto answers = dir.path() / "answers";
    write_file_atomically(answers / "v1" / "seasons.json", R"([{"code":"S1"}])");
    write_file_atomically(answers / "v1" / "matches" / "EUW1_1.json", R"({"oops":true})");
    // A companion file ending in .status sets the status for the answer beside it; the trailing
    // newline must not get in the way.
    write_file_atomically(answers / "v1" / "matches" / "EUW1_1.json.status", "503\n");
    const auto lock_dir = dir.path() / "lcu";
    const auto ca_file = dir.path() / "ca.pem";

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child drops the read
    // end, which only the test uses.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string args[] = {program.string(), "--dir", answers.string(), "--lockfile-dir", lock_dir.string(),
                                "--ca-out", ca_file.string()};
    // argv holds bare pointers into the strings of args, so args must stay unchanged until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The test must give up its own copy of the write end. Otherwise fgets below would wait
    // forever if the child died without printing, because the pipe would never reach its end.
    close(out[1]);

    FILE* child_out = fdopen(out[0], "r");
    char line[256] = {};
    // Blocks until the program announces itself. This line is the signal that it is listening and
    // that the lockfile and CA file can be read.
    ASSERT_NE(fgets(line, sizeof line, child_out), nullptr);
    const std::string first(line);
    const std::string prefix = "listening on https://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    // For a line ending in ":50123" the text after the prefix is "50123" and a newline; stoul
    // stops at the first character that isn't a digit.
    const auto port = static_cast<std::uint16_t>(std::stoul(first.substr(prefix.size())));

    std::ifstream lock_in(lock_dir / "lockfile");
    std::string lock_text((std::istreambuf_iterator<char>(lock_in)), std::istreambuf_iterator<char>());
    // The password is not known here, so only the part before it and the ending after it are
    // checked. The process id must be the child's own.
    EXPECT_EQ(lock_text.rfind("LeagueClient:" + std::to_string(pid) + ":" + std::to_string(port) + ":", 0), 0u)
        << lock_text;
    EXPECT_TRUE(lock_text.ends_with(":https"));

    // Fetch by hand, trusting the CA the program wrote.
    std::ifstream ca_in(ca_file);
    std::string ca_pem((std::istreambuf_iterator<char>(ca_in)), std::istreambuf_iterator<char>());
    struct Target {
        std::string path;
        unsigned status;
        std::string body;
    };
    // In order: a .json file served without its extension and with the query ignored, the status
    // taken from the companion file, that companion itself not being served, and a path with no
    // file.
    const Target targets[] = {{"/v1/seasons?ignored=1", 200, R"([{"code":"S1"}])"},
                              {"/v1/matches/EUW1_1", 503, R"({"oops":true})"},
                              {"/v1/matches/EUW1_1.json.status", 404, ""},
                              {"/v1/none", 404, ""}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.path);
        asio::io_context ioc;
        asio::ssl::context ctx(asio::ssl::context::tls_client);
        ctx.add_certificate_authority(asio::buffer(ca_pem));
        ctx.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
        stream.set_verify_callback(asio::ssl::host_name_verification("localhost"));
        beast::get_lowest_layer(stream).connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        // These calls use the throwing forms, so a failed connection or handshake ends the test as
        // a failure with the library's message.
        stream.handshake(asio::ssl::stream_base::client);
        http::request<http::string_body> req{http::verb::get, t.path, 11};
        req.set(http::field::host, "localhost");
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        EXPECT_EQ(res.result_int(), t.status);
        EXPECT_EQ(res.body(), t.body);
        if (t.status == 200) {
            EXPECT_EQ(res[http::field::content_type], "application/json");
        }
    }

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    // Waits for the process to be gone before looking at the lockfile, since the program removes
    // it while shutting down.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the program ended by itself; being killed outright by the signal would fail
    // here. So it has to handle SIGTERM and exit with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(lock_dir / "lockfile"));
    // Closed last, so the read end stays open while the child runs and a late write to its output
    // doesn't hit a broken pipe. This also closes out[0], which fdopen took over.
    fclose(child_out);
}
