#pragma once
// The opener facility's URL scope: the only addresses the page may ask the
// system's default handler to open.

#include <string_view>

namespace quorvane::shell {

// True for "mailto:", "tel:", "http://" and "https://" addresses (scheme
// compared without regard to case) that hold no control character; every
// other form ("file:", "javascript:", a bare path, ...) is refused.
bool opener_url_allowed(std::string_view url);

} // namespace quorvane::shell
