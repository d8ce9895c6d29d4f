#pragma once
// The opener facility's URL scope: the only addresses the page may ask the
// system's default handler to open. The patterns are those of the permission
// table's global "opener" scope ("mailto:*", "tel:*", "http://*",
// "https://*"); there is no other list.

#include <string_view>

namespace quorvane::shell {

// True when the address matches an allowed pattern of the opener scope and
// no denied one (the scheme compared without regard to case) and holds no
// control character; every other form ("file:", "javascript:", a bare path,
// ...) is refused.
bool opener_url_allowed(std::string_view url);

} // namespace quorvane::shell
