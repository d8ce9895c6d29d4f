/*
 * Turns signed decimal text into a 64-bit integer by taking the sign off first, reading the rest
 * as an unsigned magnitude and only then checking it against the range for that sign.
 */
#include "domain/decimal.hpp"

#include <charconv>
#include <limits>

namespace quorvane::domain {

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Digits only: from_chars alone would accept neither "+" nor reject what
    // follows the digits.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) return std::nullopt;
        // The magnitude 9223372036854775808 has no positive int64_t, so it maps straight to the
        // minimum instead of being cast and negated.
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

} // namespace quorvane::domain
