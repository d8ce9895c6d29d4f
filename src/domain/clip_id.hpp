#pragma once
// A clip id is also the name of the clip's folder directly under the clip
// root, so it must be exactly one folder name.

#include <string>
#include <string_view>

namespace quorvane::domain {

// False for an id that would address anything but one folder directly under
// the root: the empty id, "." and "..", and any id holding "/", "\", ":" or a
// NUL character.
bool is_valid_clip_id(std::string_view id);

// The clip store's refusal of such an id: "invalid clip id: " and the id as a
// quoted, escaped text.
std::string invalid_clip_id_text(std::string_view id);

// True for a path of a file inside a clip folder: not empty, relative, and
// every "/"-separated component a plain name by the same rule as an id (no
// "." or "..", no "\", ":" or NUL, no empty component), so it can neither
// climb out of the folder nor name a root or a drive.
bool is_plain_relative_file(std::string_view path);

} // namespace quorvane::domain
