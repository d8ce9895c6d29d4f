// The statistics service client against the fake HTTPS service: base URL
// rules, paths and queries, status handling, decoding, deadline, TLS checks.

#include "infrastructure/http_api/ca_roots.hpp"
#include "infrastructure/http_api/client.hpp"
#include "infrastructure/http_api/endpoints.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"
#include "support/sample_generator.hpp"
#include "stats_model/stats_model.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

using namespace quorvane;
using namespace std::chrono_literals;
using infrastructure::http_api::HttpApiClient;
using infrastructure::http_api::HttpApiClientOptions;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a misspelt fixture name
// shows up later as a decode failure or a mismatch.
std::string slurp(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/stats/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The interface's JSON for a fixture, without the file's final line break.
std::string expected(const std::string& name) {
    std::string s = slurp(name + ".expected.json");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Infrastructure errors give their bare text. Other kinds are wrapped in angle brackets, so a
// wrong kind of error cannot pass for an expected text even when the wording is alike.
std::string error_text(const domain::DomainError& e) {
    if (auto* infra = e.get_if<domain::Infrastructure>()) return infra->text;
    return "<" + e.display() + ">";
}

// Lets a test compare the outcome in one step without asking first whether the call failed. A
// success becomes "<success>", which matches none of the expected failure texts or prefixes.
template <class T>
std::string failure_of(const domain::Result<T>& r) {
    if (r) return "<success>";
    return error_text(r.error());
}

// Builds a client that trusts the peer's own certificate authority, without which the handshake
// would be refused. `url` replaces the peer's address when a test needs a path prefix or another
// host name. A client that cannot be built throws, so callers get a usable pointer or a failed
// test.
std::shared_ptr<HttpApiClient> client_for(const FakePeer& peer, std::chrono::milliseconds timeout = 10s,
                                          std::optional<std::string> url = std::nullopt) {
    HttpApiClientOptions options;
    options.api_url = url ? *url : peer.base_url();
    options.extra_root_pem = peer.ca_pem();
    options.timeout = timeout;
    auto client = HttpApiClient::create(std::move(options));
    if (!client) throw std::runtime_error(client.error());
    return *client;
}

// --- base URL --------------------------------------------------------------------

struct BaseUrlCase {
    const char* name;
    // No value stands for an unset variable, which is a different input from an empty string,
    // although both lead to the default address.
    std::optional<std::string> configured;
    std::string expected;
};

TEST(StatsClientBaseUrl, FollowsTheVariableRules) {
    const std::string fallback(infrastructure::http_api::kDefaultBaseUrl);
    const BaseUrlCase cases[] = {
        {"unset", std::nullopt, fallback},
        {"empty", "", fallback},
        {"spaces and tabs", "  \t \t", fallback},
        {"only Unicode white space", "\u3000\u00A0\n", fallback},
        {"not UTF-8", "https://api.example\xff", fallback},
        {"plain address", "https://stats.example", "https://stats.example"},
        {"leading space kept", " https://stats.example", " https://stats.example"},
        {"three trailing slashes", "https://stats.example///", "https://stats.example"},
        {"slash then space kept", "https://stats.example/ ", "https://stats.example/ "},
        {"path prefix", "http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/api"},
        {"only slashes", "////", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(infrastructure::http_api::resolve_base_url(c.configured), c.expected) << c.name;
    }
    // The cases above compare with the default itself and would not notice a bad one. It has to be
    // HTTPS and end without a slash, because request paths that begin with "/v1" are appended to
    // it.
    EXPECT_EQ(fallback.rfind("https://", 0), 0u);
    EXPECT_NE(fallback.back(), '/');
}

TEST(StatsClientBaseUrl, IsReadFromTheEnvironmentAtConstruction) {
    {
        quorvane::testing::ScopedEnvVar env("QUORVANE_API_URL", "https://env.example//");
        auto client = HttpApiClient::create();
        ASSERT_TRUE(client) << client.error();
        EXPECT_EQ((*client)->base_url(), "https://env.example");
        // Changing the variable later changes nothing.
        ::setenv("QUORVANE_API_URL", "https://other.example", 1);
        EXPECT_EQ((*client)->base_url(), "https://env.example");
    }
    // The block above has ended, so the first guard is gone before this one takes over the same
    // variable.
    quorvane::testing::ScopedEnvVar unset("QUORVANE_API_URL", std::nullopt);
    auto client = HttpApiClient::create();
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ((*client)->base_url(), infrastructure::http_api::kDefaultBaseUrl);
}

// Building a client from an unusable address succeeds; the failure comes with the first request,
// as an ordinary error result. The addresses are one reduced to nothing by slash removal, one with
// a foreign scheme, one whose leading space is kept by the rules, and one without a host.
TEST(StatsClientBaseUrl, UnusableBaseUrlsFailAsRequestFailures) {
    for (const char* url : {"////", "ftp://127.0.0.1:1", " https://127.0.0.1:1", "https://:443"}) {
        HttpApiClientOptions options;
        options.api_url = url;
        auto client = HttpApiClient::create(options);
        ASSERT_TRUE(client) << client.error();
        auto r = base::run_sync((*client)->get_seasons());
        // rfind with position 0 can match only at the start of the text, so a result of 0 means
        // "begins with". The other prefix checks here work the same way.
        EXPECT_EQ(failure_of(r).rfind("API request failed: ", 0), 0u) << url << " -> " << failure_of(r);
    }
}

// --- paths and queries ---------------------------------------------------------

class StatsClientPeerTest : public ::testing::Test {
protected:
    // Must stay declared before client_, whose initialiser reads the peer's address and
    // certificate. Members are destroyed in reverse order, so the client also goes before the
    // service it talks to.
    FakePeer peer_;
    std::shared_ptr<HttpApiClient> client_ = client_for(peer_);
};

using Call = std::function<boost::asio::awaitable<void>(HttpApiClient&)>;

// Runs one operation; its answer (404 by default) does not matter here.
template <class F>
Call op(F f) {
    // Awaits the operation and drops its result, so operations with different result types fit one
    // Call type. The coroutine reads `f` through the closure, so the Call must stay alive until
    // the coroutine has finished; the case table below does that, since run_sync blocks.
    return [f](HttpApiClient& c) -> boost::asio::awaitable<void> { (void)co_await f(c); };
}

struct PathCase {
    const char* name;
    Call call;
    // The raw request target as sent: the percent-encoded path with its query, parameters in their
    // exact order.
    std::string target;
};

// The targets are compared as whole strings, so the order of the parameters counts too. A filter
// without a value is left out, while an empty string is sent as "season=". Letters, digits and
// "~._-" stay as they are, and other bytes are encoded one by one: a two-byte "é" becomes %C3%A9
// and a space %20, not "+". A Riot ID is joined with "#" and then encoded, so "Faker" and "KR1"
// become Faker%23KR1.
TEST_F(StatsClientPeerTest, SendsThePathAndQueryOfEachOperation) {
    using Q = domain::MatchHistoryQuery;
    using std::nullopt;
    Q all;
    all.season_code = "S2025 1";
    all.limit = 100;
    all.before_ms = 1700000000000;
    // A negative time here and a zero in to_ms must both reach the query, as "fromMs=-5" and
    // "toMs=0". Treating zero as "not set" would silently drop a filter.
    all.from_ms = -5;
    all.to_ms = 0;
    all.queue_id = 420;
    all.position = "BOTTOM";
    all.champion_id = 22;
    // Present but empty strings, as opposed to absent ones: they must give "season=&position=" and
    // not vanish from the query.
    Q empties;
    empties.limit = 1;
    empties.season_code = "";
    empties.position = "";

    const PathCase cases[] = {
        {"seasons", op([](auto& c) { return c.get_seasons(); }), "/v1/seasons"},
        {"recent targets", op([](auto& c) { return c.get_recent_targets(6); }), "/v1/recent-targets?limit=6"},
        {"profile, space and slash", op([](auto& c) { return c.get_profile("a b/c", nullopt); }), "/v1/profile/a%20b%2Fc"},
        {"profile, spaces kept, empty season", op([](auto& c) { return c.get_profile(" p ", std::string()); }),
         "/v1/profile/%20p%20?season="},
        {"profile, bytes outside the unreserved set",
         op([](auto& c) { return c.get_profile("\xC3\xA9+%~._-?&#", std::string("S2024")); }),
         "/v1/profile/%C3%A9%2B%25~._-%3F%26%23?season=S2024"},
        {"by riot id", op([](auto& c) { return c.get_profile_by_riot_id("Faker", "KR1", nullopt); }),
         "/v1/profile/by-riot-id?riotId=Faker%23KR1"},
        {"by riot id, season",
         op([](auto& c) { return c.get_profile_by_riot_id("Hide on bush", "KR1", std::string("S 1")); }),
         "/v1/profile/by-riot-id?riotId=Hide%20on%20bush%23KR1&season=S%201"},
        {"coplayers", op([](auto& c) { return c.get_coplayers("p", nullopt, 10000); }), "/v1/players/p/coplayers?limit=10000"},
        {"coplayers, season", op([](auto& c) { return c.get_coplayers("p", std::string("S1"), 1); }),
         "/v1/players/p/coplayers?limit=1&season=S1"},
        {"coplayer matches", op([](auto& c) { return c.get_coplayer_matches("r", "o/x", std::string("S1")); }),
         "/v1/players/r/coplayer-matches?other=o%2Fx&season=S1"},
        {"history, limit only", op([](auto& c) { return c.get_match_history("p", Q{}); }), "/v1/players/p/match-history?limit=50"},
        {"history, every filter", op([all](auto& c) { return c.get_match_history("p", all); }),
         "/v1/players/p/match-history?limit=100&season=S2025%201&beforeMs=1700000000000&fromMs=-5&toMs=0&queueId=420"
         "&position=BOTTOM&championId=22"},
        {"history, empty season and position", op([empties](auto& c) { return c.get_match_history("p", empties); }),
         "/v1/players/p/match-history?limit=1&season=&position="},
        {"role stats", op([](auto& c) { return c.get_role_stats("p", nullopt); }), "/v1/players/p/role-stats"},
        {"role stats, season", op([](auto& c) { return c.get_role_stats("p", std::string("S1")); }),
         "/v1/players/p/role-stats?season=S1"},
        {"champion stats, empty season", op([](auto& c) { return c.get_champion_stats("p", std::string(), 15); }),
         "/v1/players/p/champion-stats?limit=15&season="},
        {"performance stats", op([](auto& c) { return c.get_performance_stats("p", std::string("S1")); }),
         "/v1/players/p/performance-stats?season=S1"},
        {"activity timeline", op([](auto& c) { return c.get_activity_timeline("p", nullopt); }),
         "/v1/players/p/activity-timeline"},
        {"synergies, minGames before limit", op([](auto& c) { return c.get_synergies("p", nullopt, 5, 30); }),
         "/v1/players/p/synergies?minGames=5&limit=30"},
        {"synergies, season last", op([](auto& c) { return c.get_synergies("p", std::string("S1"), 1, 200); }),
         "/v1/players/p/synergies?minGames=1&limit=200&season=S1"},
        {"match detail", op([](auto& c) { return c.get_match_detail("EUW1_123/4"); }), "/v1/matches/EUW1_123%2F4"},
    };
    for (const auto& c : cases) {
        // Forgets the previous case's request, so that the count and the last request below belong
        // to this case alone.
        peer_.clear_requests();
        base::run_sync(c.call(*client_));
        auto req = peer_.last_request();
        ASSERT_TRUE(req) << c.name;
        // One request per operation: the 404 that comes back must not set off a retry.
        EXPECT_EQ(peer_.request_count(), 1u) << c.name;
        EXPECT_EQ(req->method, "GET") << c.name;
        EXPECT_EQ(req->target, c.target) << c.name;
    }
}

TEST_F(StatsClientPeerTest, SendsNoHeaderButHost) {
    base::run_sync(client_->get_seasons());
    auto req = peer_.last_request();
    ASSERT_TRUE(req);
    // Exactly one header means that nothing such as User-Agent or Accept is added by the HTTP
    // library either.
    ASSERT_EQ(req->headers.size(), 1u);
    EXPECT_EQ(req->headers[0].first, "Host");
    // The port belongs in the Host value because it is not the default port of HTTPS.
    EXPECT_EQ(req->headers[0].second, "127.0.0.1:" + std::to_string(peer_.port()));
    EXPECT_TRUE(req->body.empty());
}

TEST_F(StatsClientPeerTest, KeepsThePathPrefixOfTheBaseUrl) {
    // The trailing slash is removed before the path is appended, so "/api/" and "/v1/matches/M1"
    // join without a double slash.
    auto prefixed = client_for(peer_, 10s, peer_.base_url() + "/api/");
    base::run_sync(prefixed->get_match_detail("M1"));
    ASSERT_TRUE(peer_.last_request());
    EXPECT_EQ(peer_.last_request()->target, "/api/v1/matches/M1");
}

// --- status and body -----------------------------------------------------------

TEST_F(StatsClientPeerTest, DecodesASuccessfulAnswer) {
    peer_.on("GET", "/v1/seasons", FakeResponse::json(slurp("seasons.json")));
    auto r = base::run_sync(client_->get_seasons());
    ASSERT_TRUE(r) << failure_of(r);
    // Encoding the decoded records again and comparing with the stored text also catches a field
    // that was decoded into the wrong place or lost, which a mere success check would miss.
    EXPECT_EQ(stats::to_json(*r), expected("seasons"));

    // Any status from 200 to 299 passes, whatever the content type.
    peer_.on("GET", "/v1/matches/M1", FakeResponse::text(slurp("match_detail.json"), 203));
    auto detail = base::run_sync(client_->get_match_detail("M1"));
    ASSERT_TRUE(detail) << failure_of(detail);
    EXPECT_EQ(stats::to_json(*detail), expected("match_detail"));
}

struct StatusCase {
    const char* name;
    FakeResponse response;
    // The full error text, not a prefix, so both the wording and the place where the body is cut
    // are checked.
    std::string expected;
};

TEST_F(StatsClientPeerTest, TurnsStatusesAndBodiesIntoTheirTexts) {
    // The letters cycle, so an excerpt taken from anywhere but the start of the body would look
    // different from the expected one.
    const std::string six_hundred = [] {
        std::string s;
        for (int i = 0; i < 600; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }();
    // Each of these characters takes two bytes. The 600 characters are 1200 bytes, and the
    // expected 500 are 1000 bytes; a cut at 500 bytes would keep only 250 characters.
    std::string e_acute_600, e_acute_500;
    for (int i = 0; i < 600; ++i) e_acute_600 += "\xC3\xA9";
    for (int i = 0; i < 500; ++i) e_acute_500 += "\xC3\xA9";
    // The UTF-8 bytes of the replacement character. In the invalid body below, FF gives one, C3
    // gives one because "(" cannot continue it, and the unfinished pair E2 82 at the end gives one
    // together. The "(" itself survives.
    const std::string fffd = "\xEF\xBF\xBD";

    // Outside 200 to 299 the text is the status with its reason phrase and at most 500 characters
    // of the body. Replacement happens before counting: 499 "x" and one bad byte fill the 500, and
    // "tail" is dropped. A redirect is reported like any other such status, and an error body that
    // breaks off leaves the status with empty text. Inside 200 to 299 the body must be one
    // complete JSON document of the right shape, so even a 204 is a decode failure.
    const StatusCase cases[] = {
        {"503 with 600 characters", FakeResponse::text(six_hundred, 503),
         "API returned 503 Service Unavailable: " + six_hundred.substr(0, 500)},
        {"characters, not bytes", FakeResponse::text(e_acute_600, 500), "API returned 500 Internal Server Error: " + e_acute_500},
        {"unknown code", FakeResponse::text("slow down", 599), "API returned 599 <unknown status code>: slow down"},
        {"reason phrases", FakeResponse::with_status(429, "x"), "API returned 429 Too Many Requests: x"},
        {"empty body", FakeResponse::with_status(422), "API returned 422 Unprocessable Entity: "},
        {"invalid UTF-8", FakeResponse::with_status(500, "ab\xFF\xC3(\xE2\x82"), "API returned 500 Internal Server Error: ab" + fffd + fffd + "(" + fffd},
        {"a replacement counts as one character",
         FakeResponse::with_status(502, std::string(499, 'x') + "\xFF" + "tail"),
         "API returned 502 Bad Gateway: " + std::string(499, 'x') + fffd},
        {"redirect not followed", FakeResponse::with_status(302, "moved").header("Location", "/v1/elsewhere"),
         "API returned 302 Found: moved"},
        {"error body cut off counts as empty", FakeResponse::text("partial body", 500).drop_body(4),
         "API returned 500 Internal Server Error: "},
        {"204 without body", FakeResponse::with_status(204), "API decode: error decoding response body"},
        {"trailing text", FakeResponse::json("[] x"), "API decode: error decoding response body"},
        {"wrong shape", FakeResponse::json("{\"code\":\"S1\"}"), "API decode: error decoding response body"},
        {"missing field", FakeResponse::json("[{\"code\":\"S1\"}]"), "API decode: error decoding response body"},
    };
    for (const auto& c : cases) {
        peer_.clear_requests();
        peer_.on("GET", "/v1/seasons", c.response);
        auto r = base::run_sync(client_->get_seasons());
        EXPECT_EQ(failure_of(r), c.expected) << c.name;
        // Neither a server error nor a redirect may lead to a second request.
        EXPECT_EQ(peer_.request_count(), 1u) << c.name;
    }
}

// The status decides before the body is looked at: the answer is the NotFound kind, not an "API
// returned 404" text, whether the body is empty or holds JSON.
TEST_F(StatsClientPeerTest, A404IsNotFoundWhateverTheBody) {
    for (auto response : {FakeResponse::with_status(404), FakeResponse::json("{\"error\":\"no such player\"}", 404)}) {
        peer_.on("GET", "/v1/profile/p", response);
        auto r = base::run_sync(client_->get_profile("p", std::nullopt));
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is<domain::NotFound>()) << r.error().debug();
    }
}

// The head has arrived with a success status, so the break counts as a decode failure and not as a
// failed request. With an error status the same break would only empty the quoted body.
TEST_F(StatsClientPeerTest, ABodyThatBreaksOffIsADecodeFailure) {
    peer_.on("GET", "/v1/seasons", FakeResponse::json(slurp("seasons.json")).drop_body(10));
    auto r = base::run_sync(client_->get_seasons());
    EXPECT_EQ(failure_of(r).rfind("API decode: ", 0), 0u) << failure_of(r);
}

TEST_F(StatsClientPeerTest, ALyingContentLengthFailsWithoutReservingIt) {
    // 900 TB announced, two bytes sent: memory follows what arrives.
    peer_.on("GET", "/v1/seasons", FakeResponse::json("[]").header("Content-Length", "900000000000000").drop_body(2));
    auto r = base::run_sync(client_->get_seasons());
    EXPECT_EQ(failure_of(r).rfind("API decode: ", 0), 0u) << failure_of(r);
}

// Two interim heads, 100 and 103, come ahead of the real one. A client that took the first head
// for the answer would report a status outside 200 to 299 instead of the seasons.
TEST_F(StatsClientPeerTest, SkipsInterimAnswers) {
    peer_.on("GET", "/v1/seasons", FakeResponse::json(slurp("seasons.json")).after_interim(100).after_interim(103));
    auto r = base::run_sync(client_->get_seasons());
    ASSERT_TRUE(r) << failure_of(r);
    EXPECT_FALSE(r->empty());
}

TEST_F(StatsClientPeerTest, ReadsATwelveMegabyteHistoryWhole) {
    const auto history = stats::sample::match_history(10000);
    const std::string body = stats::to_json(history);
    // Guards the premise of the test: 10,000 entries must average more than 1,200 bytes. If the
    // sample generator became more frugal, the test would otherwise pass without ever reading a
    // large body.
    ASSERT_GT(body.size(), 12u * 1000 * 1000);
    peer_.on("GET", "/v1/players/p/match-history", FakeResponse::json(body));
    domain::MatchHistoryQuery q;
    q.limit = 10000;
    auto r = base::run_sync(client_->get_match_history("p", q));
    ASSERT_TRUE(r) << failure_of(r);
    ASSERT_EQ(r->size(), 10000u);
    // Compares the whole text, so a chunk lost, repeated or misplaced while reading would show
    // even if the number of entries were right.
    EXPECT_EQ(stats::to_json(*r), body);
}

TEST_F(StatsClientPeerTest, ServesConcurrentRequestsOnOneClient) {
    constexpr int kCalls = 12;
    for (int i = 0; i < kCalls; ++i) {
        stats::RoleStat row;
        row.position = "TOP";
        // The number of games equals the call's index, which marks each answer. A response handed
        // to the wrong caller then shows in the last check below. The delayed head gives the calls
        // time to overlap.
        row.games = i;
        peer_.on("GET", "/v1/players/p" + std::to_string(i) + "/role-stats",
                 FakeResponse::json(stats::to_json(std::vector<stats::RoleStat>{row})).delay_head(100ms));
    }
    // A future from std::async waits for its thread when it is destroyed. Even if an assertion
    // below leaves the test early, the calls are finished before the fixture takes the client
    // away.
    std::vector<std::future<domain::Result<std::vector<stats::RoleStat>>>> calls;
    for (int i = 0; i < kCalls; ++i)
        calls.push_back(std::async(std::launch::async, [this, i] {
            // run_sync blocks its caller, so each call needs a thread of its own to be under way
            // together with the others.
            return base::run_sync(client_->get_role_stats("p" + std::to_string(i), std::nullopt));
        }));
    for (int i = 0; i < kCalls; ++i) {
        auto r = calls[i].get();
        ASSERT_TRUE(r) << i << ": " << failure_of(r);
        ASSERT_EQ(r->size(), 1u);
        EXPECT_EQ((*r)[0].games, i);
    }
}

// --- deadline and connection failures --------------------------------------------

TEST(StatsClientDeadline, AStalledServiceFailsWithinTheDeadline) {
    FakePeer peer;
    auto client = client_for(peer, 300ms);
    struct Stall {
        const char* name;
        FakeResponse response;
        // The prefix depends on how far the exchange got: before the head it is a failed request,
        // after a successful head a decode failure.
        const char* prefix;
    };
    const Stall stalls[] = {
        {"no head", FakeResponse::json("[]").delay_head(10s), "API request failed: "},
        {"body stalls", FakeResponse::json(slurp("seasons.json")).stall_body(20), "API decode: "},
    };
    for (const auto& s : stalls) {
        peer.on("GET", "/v1/seasons", s.response);
        const auto start = std::chrono::steady_clock::now();
        auto r = base::run_sync(client->get_seasons());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(failure_of(r).rfind(s.prefix, 0), 0u) << s.name << ": " << failure_of(r);
        // Both stages must name the deadline as the cause, since a dropped connection would carry
        // the same prefixes.
        EXPECT_NE(failure_of(r).find("timed out"), std::string::npos) << s.name << ": " << failure_of(r);
        // Far above the 300 ms deadline, to leave room for a slow machine, yet below the 10 s by
        // which the first answer is delayed. A client that waited the delay out would fail here.
        EXPECT_LT(elapsed, 5s) << s.name;
    }
}

TEST(StatsClientDeadline, ARefusedConnectionIsARequestFailure) {
    std::string url;
    {
        // This peer exists just long enough to supply an address. It is destroyed at the end of
        // the block, so the request below meets a port where the service no longer listens.
        FakePeer peer;
        url = peer.base_url();
    }
    HttpApiClientOptions options;
    options.api_url = url;
    auto client = HttpApiClient::create(options);
    ASSERT_TRUE(client);
    auto r = base::run_sync((*client)->get_seasons());
    EXPECT_EQ(failure_of(r).rfind("API request failed: ", 0), 0u) << failure_of(r);
}

// --- TLS -----------------------------------------------------------------------

TEST(StatsClientTls, RefusesCertificatesNoTrustedRootSigned) {
    // The public roots alone do not vouch for the fake service's CA.
    {
        FakePeer peer;
        // No extra root is set, which is the one difference from client_for and the reason for the
        // refusal.
        HttpApiClientOptions options;
        options.api_url = peer.base_url();
        auto client = HttpApiClient::create(options);
        ASSERT_TRUE(client);
        auto r = base::run_sync((*client)->get_seasons());
        EXPECT_EQ(failure_of(r).rfind("API request failed: ", 0), 0u) << failure_of(r);
        // The prefix alone would also fit a refused connection, so the text must name the
        // certificate check.
        EXPECT_NE(failure_of(r).find("certificate verify failed"), std::string::npos) << failure_of(r);
        // The refusal has to come during the handshake, before a request with its path and query
        // is sent.
        EXPECT_EQ(peer.request_count(), 0u);
    }
    // A self-signed leaf, although the client trusts another CA.
    {
        FakePeerOptions po;
        po.identity = quorvane::testing::TestCertificateAuthority::self_signed_leaf();
        FakePeer peer(po);
        auto client = client_for(peer);
        auto r = base::run_sync(client->get_seasons());
        EXPECT_EQ(failure_of(r).rfind("API request failed: ", 0), 0u) << failure_of(r);
        EXPECT_EQ(peer.request_count(), 0u);
    }
}

TEST(StatsClientTls, BuiltInRootsAreThePackagedMozillaSetOnly) {
    // Authorities added on this machine (/usr/local/share/ca-certificates,
    // merged into /etc/ssl/certs) are not public roots.
    std::string mozilla;
    std::size_t files = 0;
    // The expected set comes from the packaged directory itself, so the test follows the
    // certificates installed on the machine where it runs and needs no list of its own.
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla")) {
        if (e.path().extension() != ".crt") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        mozilla += ss.str();
        ++files;
    }
    const auto roots = infrastructure::http_api::builtin_root_certificates();
    // Equal numbers and the containment check below belong together: the first catches a packaged
    // root that is left out, the second a root from elsewhere. The count relies on one certificate
    // per file.
    EXPECT_EQ(roots.size(), files);
    for (std::string_view pem : roots) {
        // Cut just before the end marker, so a difference in the line breaks that follow the
        // certificate does not matter.
        const std::string body(pem.substr(0, pem.find("-----END")));
        EXPECT_NE(mozilla.find(body), std::string::npos) << pem.substr(0, 120);
    }
}

TEST(StatsClientTls, ChecksTheHostNameOrAddress) {
    auto ca = std::make_shared<const quorvane::testing::TestCertificateAuthority>();
    FakePeerOptions po;
    po.ca = ca;
    po.identity = ca->issue_leaf("other.example", {"other.example"}, {});
    FakePeer wrong_name(po);
    auto client = client_for(wrong_name);
    auto r = base::run_sync(client->get_seasons());
    EXPECT_EQ(failure_of(r).rfind("API request failed: ", 0), 0u) << failure_of(r);
    EXPECT_EQ(wrong_name.request_count(), 0u);

    // The right leaf, reached by name (resolution, SNI, name check) and by address.
    FakePeer peer;
    peer.on("GET", "/v1/seasons", FakeResponse::json("[]"));
    for (const std::string& url : {"https://localhost:" + std::to_string(peer.port()), peer.base_url()}) {
        // The temporary client lives until the end of the full expression, and run_sync has
        // returned by then, so the coroutine does not outlast its client.
        auto ok = base::run_sync(client_for(peer, 10s, url)->get_seasons());
        EXPECT_TRUE(ok) << url << ": " << failure_of(ok);
    }
}

TEST(StatsClientTls, PlainHttpIsAcceptedForALocalService) {
    // With TLS off the peer's address is a plain one, so the client below needs no extra root.
    FakePeerOptions po;
    po.tls = false;
    FakePeer peer(po);
    peer.on("GET", "/v1/seasons", FakeResponse::json(slurp("seasons.json")));
    HttpApiClientOptions options;
    options.api_url = peer.base_url();
    auto client = HttpApiClient::create(options);
    ASSERT_TRUE(client);
    auto r = base::run_sync((*client)->get_seasons());
    ASSERT_TRUE(r) << failure_of(r);
    EXPECT_EQ(stats::to_json(*r), expected("seasons"));
}

// --- logging -----------------------------------------------------------------------

TEST(StatsClientLogging, LogsNothing) {
    // Captures from the lowest level up. The calls below run through the different outcomes: a
    // success, a 503, a decode failure, a 404 for a path without an answer, and a refused
    // certificate.
    log::Capture capture(*log::Filter::parse("trace"));
    FakePeer peer;
    peer.on("GET", "/v1/seasons", FakeResponse::json(slurp("seasons.json")));
    peer.on("GET", "/v1/recent-targets", FakeResponse::text("down", 503));
    peer.on("GET", "/v1/matches/M1", FakeResponse::json("[] trailing"));
    auto client = client_for(peer, 500ms);
    EXPECT_TRUE(base::run_sync(client->get_seasons()));
    EXPECT_FALSE(base::run_sync(client->get_recent_targets(6)));
    EXPECT_FALSE(base::run_sync(client->get_match_detail("M1")));
    EXPECT_FALSE(base::run_sync(client->get_profile("nobody", std::nullopt)));
    HttpApiClientOptions untrusted;
    untrusted.api_url = peer.base_url();
    // This client was not given the peer's root, so it fails in the handshake, a path the calls
    // above do not reach.
    EXPECT_FALSE(base::run_sync((*HttpApiClient::create(untrusted))->get_seasons()));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
}

// --- the canned service for local runs ----------------------------------------------

TEST(StatsClientCannedService, EveryOperationFindsAnAnswerThatDecodes) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/stats_service";
    FakePeer peer;
    // Served the way the standalone fake_peer serves a folder.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The extension check also passes over the ".status" files, which are read together with
        // their answer further down.
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path rel = fs::relative(entry.path(), root);
        rel.replace_extension();
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        unsigned status = 200;
        // A file named like the answer plus ".status" replaces the default 200. That is how the
        // folder can hold a failing answer, such as the 503 checked at the end.
        if (fs::exists(entry.path().string() + ".status")) std::ifstream(entry.path().string() + ".status") >> status;
        peer.on("GET", "/" + rel.generic_string(), FakeResponse::json(body.str(), status));
    }
    auto client = client_for(peer);
    // Has to agree with the player's part of the paths in the canned folder, because an unknown
    // path gives a 404.
    const std::string p = "Qm9ic2xlaWdoLXB1dWlkLTAwMQ";
    const std::optional<std::string> season = "S2025_1";
    domain::MatchHistoryQuery q;
    q.season_code = season;
    auto history = base::run_sync(client->get_match_history(p, q));
    ASSERT_TRUE(history) << failure_of(history);
    // Without this check an empty history would let the loop below pass without looking at a
    // single match.
    ASSERT_FALSE(history->empty());
    for (const auto& entry : *history) {
        // Each match in the canned history needs a canned detail as well, so adding an entry to
        // the history means adding its file.
        auto detail = base::run_sync(client->get_match_detail(entry.match_id));
        EXPECT_TRUE(detail) << entry.match_id << ": " << failure_of(detail);
    }
    EXPECT_TRUE(base::run_sync(client->get_seasons()));
    EXPECT_TRUE(base::run_sync(client->get_recent_targets(6)));
    EXPECT_TRUE(base::run_sync(client->get_profile(p, season)));
    // The Riot ID travels in the query and the path stays the same, so any name and tag find this
    // answer.
    EXPECT_TRUE(base::run_sync(client->get_profile_by_riot_id("Any", "EUW", std::nullopt)));
    EXPECT_TRUE(base::run_sync(client->get_coplayers(p, season, 10000)));
    EXPECT_TRUE(base::run_sync(client->get_coplayer_matches(p, "cHV1aWQtYQ", season)));
    EXPECT_TRUE(base::run_sync(client->get_role_stats(p, season)));
    EXPECT_TRUE(base::run_sync(client->get_champion_stats(p, season, 15)));
    EXPECT_TRUE(base::run_sync(client->get_performance_stats(p, season)));
    EXPECT_TRUE(base::run_sync(client->get_activity_timeline(p, season)));
    EXPECT_TRUE(base::run_sync(client->get_synergies(p, season, 5, 30)));
    auto broken = base::run_sync(client->get_match_history("demo-unavailable", q));
    // This player's history must be an answer with status 503. A plain missing file would give
    // "not found" instead.
    EXPECT_EQ(failure_of(broken).rfind("API returned 503 Service Unavailable: ", 0), 0u) << failure_of(broken);
}

} // namespace
