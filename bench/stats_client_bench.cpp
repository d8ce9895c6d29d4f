// get_match_history against the local fake statistics service over HTTPS,
// with 50 and with 10,000 entries: median time of the transfer (request and
// whole body), of the decode, and of the whole operation, beside curl
// fetching the same URL in the same rounds (interleaved), and the transfer's
// ratio to curl (target: at most 1.2).
//
//   stats_client_bench [rounds]      (default 15)

#include "figures.hpp"

#include "base/allocator.hpp"
#include "infrastructure/http_api/client.hpp"
#include "infrastructure/http_api/endpoints.hpp"
#include "base/runtime.hpp"
#include "support/sample_generator.hpp"
#include "stats_model/stats_model.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quorvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::median;

// Milliseconds curl takes for the whole fetch, or a negative value when curl
// is missing or fails.
double curl_once(const std::string& url, const std::string& ca_file) {
    // The body goes to /dev/null, so the -w figure is the only thing on standard output, and
    // --cacert makes curl accept the peer's own root. Both arguments sit in single quotes for the
    // shell, so neither may contain one.
    const std::string command = "curl -s -o /dev/null --cacert '" + ca_file + "' -w '%{time_total}' '" + url + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buf[64] = {};
    // One byte less than the buffer is read, so the zero fill leaves a terminator for strtod.
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, pipe);
    const int status = ::pclose(pipe);
    // A missing curl shows up here and not at popen, which only starts the shell: the shell then
    // exits with 127 and prints nothing to the pipe.
    if (status != 0 || n == 0) return -1;
    // curl reports seconds: "0.012500" becomes 12.5 ms.
    return std::strtod(buf, nullptr) * 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    // As the program does at start.
    quorvane::base::tune_allocator();
    const int rounds = bench::rounds_argument(argc, argv, 15);

    quorvane::testing::FakePeer peer;
    quorvane::testing::TempDir temp("quorvane-bench-");
    const std::string ca_file = (temp.path() / "ca.pem").string();
    // curl needs the root certificate as a file, while the client below takes the same PEM as
    // text.
    peer.write_ca_pem(ca_file);

    infrastructure::http_api::HttpApiClientOptions options;
    options.api_url = peer.base_url();
    options.extra_root_pem = peer.ca_pem();
    auto made = infrastructure::http_api::HttpApiClient::create(options);
    if (!made) {
        std::fprintf(stderr, "client: %s\n", made.error().c_str());
        return 1;
    }
    auto client = *made;

    std::printf("get_match_history over HTTPS on 127.0.0.1, median of %d rounds (ms)\n", rounds);
    std::printf("%8s %10s %10s %10s %10s %10s %10s\n", "entries", "bytes", "transfer", "decode", "total", "curl",
                "xfer/curl");

    for (std::size_t entries : {std::size_t(50), std::size_t(10000)}) {
        // Each size gets its own player id, and so its own route on the peer: "bench-50", then
        // "bench-10000".
        const std::string puuid = "bench-" + std::to_string(entries);
        const std::string body = stats::to_json(stats::sample::match_history(entries));
        peer.on("GET", "/v1/players/" + puuid + "/match-history", quorvane::testing::FakeResponse::json(body));

        domain::MatchHistoryQuery query;
        // The limit equals the number of entries served, and the one path built from it is used by
        // both get_body and curl.
        query.limit = static_cast<std::int64_t>(entries);
        const std::string path = infrastructure::http_api::paths::match_history(puuid, query);

        std::vector<double> transfer, decode, total, curl;
        for (int i = 0; i < rounds; ++i) {
            auto t0 = Clock::now();
            auto fetched = base::run_sync(client->get_body(path));
            transfer.push_back(ms_since(t0));
            if (!fetched) {
                std::fprintf(stderr, "transfer failed: %s\n", fetched.error().display().c_str());
                return 1;
            }
            auto t1 = Clock::now();
            auto decoded = stats::from_json<std::vector<stats::MatchHistoryEntry>>(*fetched);
            decode.push_back(ms_since(t1));
            // The size check keeps a decode that lost entries from counting as a fast one.
            if (!decoded || decoded->size() != entries) {
                std::fprintf(stderr, "decode failed\n");
                return 1;
            }

            // This makes a second request of its own, so the total is measured and need not equal
            // transfer plus decode.
            auto t2 = Clock::now();
            auto whole = base::run_sync(client->get_match_history(puuid, query));
            total.push_back(ms_since(t2));
            if (!whole) {
                std::fprintf(stderr, "operation failed: %s\n", whole.error().display().c_str());
                return 1;
            }

            const double c = curl_once(client->base_url() + path, ca_file);
            // Failed curl runs are dropped, so this list can be shorter than the other three.
            if (c >= 0) curl.push_back(c);
        }
        // With no curl sample there is neither a median nor a divisor for the ratio, so both
        // columns read n/a.
        if (curl.empty()) {
            std::printf("%8zu %10zu %10.2f %10.2f %10.2f %10s %10s\n", entries, body.size(), median(transfer),
                        median(decode), median(total), "n/a", "n/a");
        } else {
            // The last column divides the two medians, not round by round: 12 ms against curl's 10
            // ms prints 1.20.
            std::printf("%8zu %10zu %10.2f %10.2f %10.2f %10.2f %10.2f\n", entries, body.size(), median(transfer),
                        median(decode), median(total), median(curl), median(transfer) / median(curl));
        }
    }
    return 0;
}
