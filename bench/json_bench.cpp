// Reads and writes a large array of a small record through the field-table
// reader and writer, the read beside the references measured in the same run
// on the same bytes (reference_parsers.hpp), rounds interleaved. Not a test.

#include "json/json.hpp"
#include "reference_parsers.hpp"

#include <cstdio>
#include <optional>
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

namespace quorvane::json {

template <>
struct Record<Point> {
    using T = Point;
    static constexpr std::string_view name = "Point";
    static constexpr auto fields = std::make_tuple(
        required("id", &T::id),
        required("name", &T::name),
        required("x", &T::x),
        required("flag", &T::flag),
        optional("extra", &T::extra));
};

} // namespace quorvane::json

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
    // The read is timed up to the records in hand; freeing them is not reading.
    std::optional<j::ReadResult<std::vector<Point>>> kept;
    auto t = bench::interleaved_best(7, {
        [&] {
            kept.emplace(j::from_text<std::vector<Point>>(text));
            if (!*kept) std::abort();
            sink += (*kept)->size();
        },
        [&] { sink += bench::tokenize(text); },
        [&] { sink += bench::value_tree(text); },
        [&] { sink += j::to_text(points).size(); },
    }, [&] { kept.reset(); });
    auto back = j::from_text<std::vector<Point>>(text);
    bool round_trip = back && j::to_text(*back) == text;

    std::printf("array of %zu records, %.2f MB\n", points.size(), mb);
    std::printf("typed read   %8.2f ms %8.1f MB/s\n", t[0] * 1e3, mb / t[0]);
    std::printf("tokenizer    %8.2f ms %8.1f MB/s (boost::json::basic_parser, handler that does nothing)\n", t[1] * 1e3, mb / t[1]);
    std::printf("value tree   %8.2f ms %8.1f MB/s (boost::json::parse, monotonic resource)\n", t[2] * 1e3, mb / t[2]);
    std::printf("write        %8.2f ms %8.1f MB/s\n", t[3] * 1e3, mb / t[3]);
    std::printf("typed read / tokenizer: %.2f   typed read / value tree: %.2f\n", t[0] / t[1], t[0] / t[2]);
    std::printf("round trip byte for byte: %s\n", round_trip ? "yes" : "NO");
    return sink == 0 || !round_trip ? 1 : 0;
}
