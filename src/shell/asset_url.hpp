#pragma once
// The asset-protocol address of a local file, the form the interface uses to
// play clip videos: "<scheme>://localhost/" + the absolute path with every
// byte but A-Z a-z 0-9 - _ . ! ~ * ' ( ) percent-encoded (as the page's
// encodeURIComponent does).

#include <string>
#include <string_view>

namespace quorvane::shell {

inline constexpr std::string_view kAssetHost = "localhost";

std::string asset_url(std::string_view scheme, std::string_view absolute_path);

} // namespace quorvane::shell
