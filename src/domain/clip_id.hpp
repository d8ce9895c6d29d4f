#pragma once
// A clip id is also the name of the clip's folder directly under the clip
// root, so it must be exactly one folder name.

#include <string_view>

namespace quorvane::domain {

// False for an id that would address anything but one folder directly under
// the root: the empty id, "." and "..", and any id holding "/", "\", ":" or a
// NUL character.
bool is_valid_clip_id(std::string_view id);

} // namespace quorvane::domain
