#pragma once
// Small UTF-8 helpers shared by the identifiers, the hotkey accelerator and
// the base URL handling: white-space trimming and character counting by
// Unicode scalar value.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::base {

// True for every character with the Unicode White_Space property.
bool is_unicode_ws(char32_t c);

// Decodes the scalar value starting at byte `pos` and advances `pos` past it.
// A malformed sequence yields U+FFFD and advances by one byte, so that every
// byte of the text is consumed exactly once.
char32_t decode_scalar(std::string_view text, std::size_t& pos);

// The text without leading and trailing Unicode white space (a view into it).
std::string_view trim_unicode_ws(std::string_view text);

// Number of Unicode scalar values (not bytes) in a UTF-8 text.
std::size_t count_scalars(std::string_view text);

// The bytes read as UTF-8, each maximal ill-formed subpart replaced by one
// U+FFFD (the replacement practice of the Unicode standard and of the WHATWG
// decoder), the way a browser turns a body into text. Well-formed text comes
// back unchanged.
std::string utf8_lossy(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

} // namespace quorvane::base
