#pragma once
// The League client's replay folder on disk: which entries are replays, their
// size and time, and removing one.
//
// Linux semantics: names are bytes, kept only when their stem is valid UTF-8;
// the listing is one readdir pass with one lstat per kept entry: an entry is
// described by its own data, so a symbolic link is listed as the link it is
// (its own size and time), whether what it names exists or not. A removal
// takes only an entry that the listing would show and is unlink, which never
// removes a folder and removes a symbolic link itself, never what it points
// to.

#include "domain/replay.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::infrastructure::lcu {

// The game id of a replay file name: the extension (after the last ".", a
// leading "." being no extension) must be exactly "rofl"; the id is what
// follows the last "-" of the stem, digits with an optional "+", within the
// signed 64-bit range. Nothing for any other name or a stem that is not
// valid UTF-8.
std::optional<std::int64_t> parse_rofl_game_id(std::string_view file_name);

// A folder that could not be opened for listing.
struct FolderFailure {
    // The folder does not exist.
    bool missing = false;
    // The system's text.
    std::string text;
};

// The replays of `folder` in listing order (not sorted): id, size (0 for a
// folder; a link's own), last-write time in ms since 1970 (0 before 1970).
// Entries that cannot be examined are skipped.
std::expected<std::vector<domain::LocalReplay>, FolderFailure> scan_rofl_folder(const std::filesystem::path& folder);

// Newest first; equal times keep their order.
void sort_newest_first(std::vector<domain::LocalReplay>& replays);

// What remove_first_rofl did.
struct RemoveOutcome {
    enum Kind { Removed, NoMatch, RemoveFailed } kind = NoMatch;
    // The system's text when RemoveFailed.
    std::string text;
};

// Removes the first entry, in listing order, whose name carries `game_id`
// and that scan_rofl_folder would list, and no other.
std::expected<RemoveOutcome, FolderFailure> remove_first_rofl(const std::filesystem::path& folder, std::int64_t game_id);

} // namespace quorvane::infrastructure::lcu
