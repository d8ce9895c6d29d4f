// Read and write throughput of the statistics records, beside Boost.JSON's own
// parse of the same bytes into a value tree (monotonic resource).
//
//   stats_model_bench [repetitions-scale]

#include "support/sample_generator.hpp"
#include "stats_model/stats_model.hpp"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace stats = quorvane::stats;
using Clock = std::chrono::steady_clock;

namespace {

// Best time of `reps` runs, in seconds.
double best_of(int reps, const std::function<void()>& f) {
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

volatile std::size_t g_sink = 0;

template <class T>
bool run(const char* label, const T& value, int reps) {
    const std::string text = stats::to_json(value);
    const double mb = static_cast<double>(text.size()) / 1e6;

    bool same = true;
    double read_s = best_of(reps, [&] {
        auto r = stats::from_json<T>(text);
        if (!r) {
            std::fprintf(stderr, "%s: read failed: %s\n", label, r.error().to_string().c_str());
            std::exit(1);
        }
        g_sink = g_sink + sizeof(*r);
    });
    auto back = stats::from_json<T>(text);
    std::string again = stats::to_json(*back);
    same = again == text;

    double write_s = best_of(reps, [&] { g_sink = g_sink + stats::to_json(*back).size(); });
    double raw_s = best_of(reps, [&] {
        boost::json::monotonic_resource mr;
        auto v = boost::json::parse(boost::json::string_view(text.data(), text.size()), &mr);
        g_sink = g_sink + v.is_array();
    });
    double rw_s = best_of(reps, [&] {
        auto r = stats::from_json<T>(text);
        g_sink = g_sink + stats::to_json(*r).size();
    });

    std::printf("%-24s %9.3f MB  read %8.1f MB/s  write %8.1f MB/s  boost::json::parse %8.1f MB/s  "
                "read/raw %4.2f  read+write %7.4f s  round trip %s\n",
                label, mb, mb / read_s, mb / write_s, mb / raw_s, raw_s / read_s, rw_s,
                same ? "identical" : "DIFFERENT");
    return same;
}

} // namespace

int main(int argc, char** argv) {
    int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    bool ok = true;
    ok &= run("match history 50", stats::sample::match_history(50), 200 * scale);
    ok &= run("match history 500", stats::sample::match_history(500), 40 * scale);
    ok &= run("match history 10000", stats::sample::match_history(10'000), 5 * scale);
    ok &= run("match detail", stats::sample::match_detail(), 400 * scale);
    ok &= run("co-players 10000", stats::sample::coplayers(10'000), 5 * scale);
    ok &= run("activity timeline (year)", stats::sample::activity_timeline(), 200 * scale);
    return ok ? 0 : 1;
}
