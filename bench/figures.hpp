#pragma once
// What the benchmark executables share: the summaries they print, and the
// frame of the ones that drive the real window.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace bench {

// The middle value (the mean of the two middle ones for an even count);
// -1 for no values.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction `p` (0..1) of the sorted values, to the nearest
// rank; 0 for no values.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// The first argument as a count of rounds, or `fallback`.
inline int rounds_argument(int argc, char** argv, int fallback) {
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// Runs the figures of the real window: says so and succeeds without a
// display; an exception is a failed run.
template <class Figures>
int window_figures(Figures&& figures) {
    if (!std::getenv("DISPLAY")) {
        std::printf("no DISPLAY: the window figures need an X server\n");
        return 0;
    }
    try {
        figures();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window figures failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace bench
