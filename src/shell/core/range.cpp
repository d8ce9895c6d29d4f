/*
 * Turns a Range header and a file size into one of three outcomes (no range, an inclusive byte
 * range, or unsatisfiable) and formats the Content-Range values that go with them. Parsing narrows
 * step by step: the unit before "=", the test for several ranges, then the text on each side of
 * the first dash, trimmed and read as an unsigned number. A returned range lies inside the file,
 * so both of its ends are valid offsets.
 */
#include "shell/core/range.hpp"

#include <boost/beast/core/string.hpp>
#include <charconv>
#include <optional>

namespace quorvane::shell {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only; nullopt on anything else or on overflow.
std::optional<std::uint64_t> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Digits alone can still overflow: 18446744073709551616 is one past the 64-bit maximum and is
    // rejected here.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

RangeRequest parse_range(std::string_view header, std::uint64_t size) {
    header = trim(header);
    if (header.empty()) return std::monostate{};
    const auto eq = header.find('=');
    if (eq == std::string_view::npos) return RangeNotSatisfiable{};
    if (!boost::beast::iequals(trim(header.substr(0, eq)), "bytes")) return std::monostate{};
    const std::string_view spec = trim(header.substr(eq + 1));
    // Several ranges would need a multipart answer; the whole file is a valid
    // answer to those.
    if (spec.find(',') != std::string_view::npos) return std::monostate{};

    const auto dash = spec.find('-');
    if (dash == std::string_view::npos) return RangeNotSatisfiable{};
    const std::string_view a = trim(spec.substr(0, dash));
    const std::string_view b = trim(spec.substr(dash + 1));

    if (a.empty()) {
        // Suffix: the last n bytes.
        auto n = number(b);
        if (!n || *n == 0 || size == 0) return RangeNotSatisfiable{};
        // A suffix longer than the file means all of it: for size 1000, n=200 gives 800-999 and
        // n=5000 gives 0-999.
        const std::uint64_t len = *n < size ? *n : size;
        return ByteRange{size - len, size - 1};
    }
    auto first = number(a);
    if (!first) return RangeNotSatisfiable{};
    std::uint64_t last = 0;
    if (b.empty()) {
        // The size test keeps 0 - 1 from wrapping; an empty file is then rejected by the start
        // check below.
        last = size == 0 ? 0 : size - 1;
    } else {
        auto l = number(b);
        if (!l || *l < *first) return RangeNotSatisfiable{};
        last = *l;
    }
    if (*first >= size) return RangeNotSatisfiable{};
    // The start is below size here, so size is at least 1: 900-2000 of 1000 bytes becomes 900-999.
    if (last >= size) last = size - 1;
    return ByteRange{*first, last};
}

std::string content_range(ByteRange range, std::uint64_t size) {
    return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size);
}

std::string content_range_unsatisfied(std::uint64_t size) { return "bytes */" + std::to_string(size); }

} // namespace quorvane::shell
