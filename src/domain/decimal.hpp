#pragma once
// Game ids written as decimal text: in file names, event topics and settings
// keys.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane::domain {

// An optional single "+" or "-", then one or more ASCII digits and nothing
// else, within the signed 64-bit range; nothing otherwise (an empty text, a
// lone sign, a blank, any other character, an overflow).
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

} // namespace quorvane::domain
