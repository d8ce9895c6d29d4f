#pragma once
// The public web roots compiled into the program (generated at build time
// from the ca-certificates package's Mozilla set, without the authorities
// added on the build machine). The statistics service client trusts these and
// nothing of the operating system's certificate store.

#include <span>
#include <string_view>

namespace quorvane::infrastructure::http_api {

// One PEM certificate per element.
std::span<const std::string_view> builtin_root_certificates();

} // namespace quorvane::infrastructure::http_api
