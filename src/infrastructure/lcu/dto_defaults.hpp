#pragma once
// The values that the League client's answer records take for an absent key.

#include <cstdint>
#include <string>

namespace quorvane::infrastructure::lcu::detail {

inline std::string empty_text() { return {}; }
inline std::int64_t zero_i64() { return 0; }
inline std::int32_t zero_i32() { return 0; }
inline bool no_flag() { return false; }

} // namespace quorvane::infrastructure::lcu::detail
