// Typed read and write of the statistics answers, each read beside the
// references measured in the same run on the same bytes (see
// reference_parsers.hpp): Boost.JSON's tokenizer with a handler that does
// nothing, and its value-tree parse. Rounds are interleaved.
//
//   stats_model_bench [rounds-scale]
//
// Target: a typed read of the 10,000-entry match history and of the 1,000
// match details takes at most twice the tokenizer's time.

#include "reference_parsers.hpp"
#include "base/allocator.hpp"
#include "support/sample_generator.hpp"
#include "stats_model/stats_model.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace stats = quorvane::stats;

namespace {

volatile std::size_t g_sink = 0;

template <class T>
bool run(const char* label, const T& value, int rounds, bool targeted) {
    const std::string text = stats::to_json(value);
    const double mb = static_cast<double>(text.size()) / 1e6;

    auto back = stats::from_json<T>(text);
    if (!back) {
        std::fprintf(stderr, "%s: read failed: %s\n", label, back.error().to_string().c_str());
        std::exit(1);
    }
    const bool same = stats::to_json(*back) == text;

    // The read is timed up to the record in hand; freeing it is not reading.
    std::optional<stats::ReadResult<T>> kept;
    auto t = bench::interleaved_best(rounds, {
        [&] {
            kept.emplace(stats::from_json<T>(text));
            g_sink = g_sink + kept->has_value();
        },
        [&] { g_sink = g_sink + bench::tokenize(text); },
        [&] { g_sink = g_sink + bench::value_tree(text); },
        [&] { g_sink = g_sink + stats::to_json(*back).size(); },
    }, [&] { kept.reset(); });
    const double ratio = t[0] / t[1];
    std::printf("%-26s %7.2f MB  read %8.2f ms  tokenizer %8.2f ms  value tree %8.2f ms  "
                "read/tokenizer %4.2f%s  write %7.1f MB/s  round trip %s\n",
                label, mb, t[0] * 1e3, t[1] * 1e3, t[2] * 1e3, ratio,
                targeted ? (ratio <= 2.0 ? " (<= 2: met)" : " (<= 2: NOT MET)") : "", mb / t[3],
                same ? "identical" : "DIFFERENT");
    return same;
}

std::vector<stats::MatchDetail> match_details(std::size_t count) {
    std::vector<stats::MatchDetail> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(stats::sample::match_detail(i + 1));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // As the program does at start.
    quorvane::base::tune_allocator();
    int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    bool ok = true;
    ok &= run("match history 50", stats::sample::match_history(50), 200 * scale, false);
    ok &= run("match history 500", stats::sample::match_history(500), 40 * scale, false);
    ok &= run("match history 10000", stats::sample::match_history(10'000), 9 * scale, true);
    ok &= run("match detail", stats::sample::match_detail(), 400 * scale, false);
    ok &= run("match details 1000", match_details(1'000), 9 * scale, true);
    ok &= run("co-players 10000", stats::sample::coplayers(10'000), 9 * scale, false);
    ok &= run("activity timeline (year)", stats::sample::activity_timeline(), 200 * scale, false);
    return ok ? 0 : 1;
}
