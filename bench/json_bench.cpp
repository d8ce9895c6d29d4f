// Reads and writes a large array of a small record through the field-table
// reader and writer, beside Boost.JSON's own parse of the same bytes.
// Prints MB/s; not a test.

#include "json/json.hpp"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Point {
    std::int64_t id = 0;
    std::string name;
    double x = 0;
    bool flag = false;
    std::optional<std::int64_t> extra;
};

} // namespace

template <>
struct quorvane::json::Record<Point> {
    static constexpr std::string_view name = "Point";
    static constexpr auto fields = std::make_tuple(required("id", &Point::id), required("name", &Point::name),
                                                   required("x", &Point::x), required("flag", &Point::flag),
                                                   optional("extra", &Point::extra));
};

namespace {

template <class F>
double best_seconds(int rounds, F&& f) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main() {
    namespace j = quorvane::json;
    std::mt19937_64 rng(42);
    std::vector<Point> points(200000);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].id = static_cast<std::int64_t>(rng() >> 20);
        points[i].name = "player-" + std::to_string(rng() % 100000);
        points[i].x = std::uniform_real_distribution<double>(-1000, 1000)(rng);
        points[i].flag = rng() & 1;
        if (rng() & 1) points[i].extra = static_cast<std::int64_t>(rng() % 1000);
    }
    const std::string text = j::to_text(points);
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::size_t sink = 0;
    double typed_read = best_seconds(5, [&] {
        auto r = j::from_text<std::vector<Point>>(text);
        if (!r) std::abort();
        sink += r->size();
    });
    double write = best_seconds(5, [&] { sink += j::to_text(points).size(); });
    double raw = best_seconds(5, [&] {
        boost::json::monotonic_resource mr;
        auto v = boost::json::parse(text, &mr);
        sink += v.as_array().size();
    });
    auto back = j::from_text<std::vector<Point>>(text);
    bool round_trip = back && j::to_text(*back) == text;

    std::printf("array of %zu records, %.2f MB\n", points.size(), mb);
    std::printf("typed read   %8.1f MB/s\n", mb / typed_read);
    std::printf("write        %8.1f MB/s\n", mb / write);
    std::printf("raw parse    %8.1f MB/s (boost::json::parse, monotonic resource)\n", mb / raw);
    std::printf("typed read / raw parse: %.2f (target >= 0.5)\n", raw / typed_read);
    std::printf("round trip byte for byte: %s\n", round_trip ? "yes" : "NO");
    return sink == 0 ? 1 : 0;
}
