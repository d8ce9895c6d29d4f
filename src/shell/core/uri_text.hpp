#pragma once
// Percent-decoding of URI paths, shared by the embedded-asset lookup and the
// asset protocol.

#include <string>
#include <string_view>

namespace quorvane::shell {

// Decodes every "%XY" escape (hex digits in either case) into its byte. A "%"
// not followed by two hex digits is kept as it is. "+" is not a space in a path.
std::string percent_decode(std::string_view text);

// Replaces every byte sequence that is not well-formed UTF-8 by U+FFFD (one
// replacement per maximal ill-formed subpart, as browsers do).
std::string to_valid_utf8(std::string_view bytes);

} // namespace quorvane::shell
