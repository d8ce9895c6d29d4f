#pragma once
// Random tokens that only the application's own pages learn (the media
// server's path token, the bridge's frame key), and their comparison.

#include <string>
#include <string_view>

namespace quorvane::shell {

// 128 random bits from the system's generator as 32 lowercase hex digits;
// throws std::runtime_error when there are no random bytes to be had.
std::string random_hex_token();

// True when `given` equals `secret`, in a time that does not depend on where
// they differ.
bool token_equals(std::string_view given, std::string_view secret);

} // namespace quorvane::shell
