#pragma once
// HTTP Range requests of the asset protocol (one byte range per request), so
// the web view's video player can seek.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane::shell {

struct ByteRange {
    std::uint64_t first = 0;  // inclusive
    std::uint64_t last = 0;   // inclusive
    std::uint64_t length() const { return last - first + 1; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Answer 416 with Content-Range "bytes */<size>".
struct RangeNotSatisfiable {
    friend bool operator==(const RangeNotSatisfiable&, const RangeNotSatisfiable&) = default;
};

using RangeRequest = std::variant<std::monostate, ByteRange, RangeNotSatisfiable>;

// The Range header against a file of `size` bytes:
//  - no header (empty or blank), a unit other than "bytes", or several ranges:
//    std::monostate, serve the whole file with 200;
//  - "bytes=a-b", "bytes=a-", "bytes=-n": the range, clamped to the file (206);
//  - a malformed "bytes=" value, a > b, a start at or past the end, a suffix of
//    0, or any range of an empty file: RangeNotSatisfiable (416).
RangeRequest parse_range(std::string_view header, std::uint64_t size);

// "bytes <first>-<last>/<size>" for a 206 answer.
std::string content_range(ByteRange range, std::uint64_t size);
// "bytes */<size>" for a 416 answer.
std::string content_range_unsatisfied(std::uint64_t size);

} // namespace quorvane::shell
