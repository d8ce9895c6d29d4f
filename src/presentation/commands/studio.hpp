/*
 * Declares the requests a page can make of the clip studio, from recording and settings to
 * listing, exporting and opening clips. Those returning CommandResult are coroutines that may
 * suspend, so their text arguments are taken by value and the referenced state and application
 * handle must outlive them; the two returning ImmediateResult answer before they return. The
 * monitor entry also gets its JSON mapping here, so code that serialises it needs this header.
 */
#pragma once
// The clip studio's commands.

#include "presentation/commands/command.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::presentation::commands {

// One monitor as the page sees it, filled by studio_list_monitors and sent as JSON through the
// Record below.
struct MonitorEntry {
    // Zero-based position in the list, so it holds for the monitor arrangement at the time of the
    // call.
    std::uint64_t index = 0;
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Signed, because a monitor left of or above the desktop's origin has negative coordinates.
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool is_primary = false;
    friend bool operator==(const MonitorEntry&, const MonitorEntry&) = default;
};

using platform::AppHandle;

CommandResult<Nothing> studio_start_recording(std::string match_id, const AppState& state);
CommandResult<std::optional<domain::ClipMetadata>> studio_stop_recording(std::optional<std::int64_t> game_id, const AppState& state);
// An empty optional is a success without a number, distinct from an error.
CommandResult<std::optional<std::uint64_t>> studio_write_bookmark(const AppState& state);
ImmediateResult<domain::RecordingState> studio_get_recording_state(const AppState& state);
CommandResult<domain::EncoderCapabilities> studio_get_capabilities(const AppState& state);
CommandResult<std::vector<std::string>> studio_purge_storage(const AppState& state);
CommandResult<std::uint64_t> studio_storage_size(const AppState& state);
CommandResult<Nothing> studio_set_favorite(std::string match_id, bool favorite, const AppState& state);
CommandResult<Nothing> studio_delete_clip(std::string match_id, const AppState& state);
CommandResult<std::vector<domain::ClipMetadata>> studio_list_clips(const AppState& state);
CommandResult<std::vector<MonitorEntry>> studio_list_monitors(const AppState& state, const AppHandle& app);
CommandResult<Nothing> studio_set_settings(domain::StudioSettings settings, const AppState& state, const AppHandle& app);
ImmediateResult<domain::StudioSettings> studio_get_settings(const AppState& state);
CommandResult<domain::ClipMetadata> studio_import_clip(std::string source, const AppState& state);
CommandResult<Nothing> studio_export_event(std::string match_id, std::uint64_t event_index, std::string destination,
                                           const AppState& state);
// relative_file and destination are both text; an empty optional leaves the choice of file to the
// lookup.
CommandResult<Nothing> studio_export_clip(std::string match_id, std::optional<std::string> relative_file,
                                          std::string destination, const AppState& state);
CommandResult<std::string> studio_clip_absolute_path(std::string match_id, std::optional<std::string> relative_file,
                                                     const AppState& state);
CommandResult<Nothing> studio_play_clip(std::string match_id, const AppState& state, const AppHandle& app);
CommandResult<Nothing> studio_open_clip_folder(std::string match_id, const AppState& state, const AppHandle& app);
// Both bounds are doubles, so a swapped pair compiles; the start comes first.
CommandResult<Nothing> studio_export_range(std::string match_id, double start_s, double end_s, std::string destination,
                                           const AppState& state);

} // namespace quorvane::presentation::commands

namespace quorvane::json {

template <>
struct Record<presentation::commands::MonitorEntry> {
    using T = presentation::commands::MonitorEntry;
    static constexpr std::string_view name = "MonitorEntry";
    // The keys are what the page reads, so renaming one breaks the page even though the C++ still
    // compiles. Note that is_primary travels as "isPrimary".
    static constexpr auto fields = std::make_tuple(
        required("index", &T::index),
        required("name", &T::name),
        required("width", &T::width),
        required("height", &T::height),
        required("x", &T::x),
        required("y", &T::y),
        required("isPrimary", &T::is_primary));
};

} // namespace quorvane::json
