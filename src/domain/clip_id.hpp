#pragma once
// A clip id is also the name of the clip's folder directly under the clip
// root, so it must be exactly one folder name.

#include <cstdint>
#include <optional>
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

// The clips the recording watcher makes of one game: the first is
// "EUW1_<gameId>", the rest of the match, recorded after a reconnect or a
// restart of the program, "EUW1_<gameId>-2", "EUW1_<gameId>-3", ...
struct MatchClipId {
    std::int64_t game_id = 0;
    std::uint32_t part = 1; // 1 for the first clip
};
std::string match_clip_id(MatchClipId id);
// The game and part of an id of that form (plain decimal digits, no sign, a
// part from 2 up without a leading zero); none for any other id.
std::optional<MatchClipId> parse_match_clip_id(std::string_view id);

} // namespace quorvane::domain
