/*
 * Declares the replay commands and the reduced status they answer with, then describes that status
 * to the JSON layer. The enum and the struct are each paired with a specialisation below that
 * gives their JSON spelling, so a change to either type has to be made in both places.
 */
#pragma once
// Replays and replay perspectives.

#include "presentation/commands/command.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::presentation::commands {

// What the interface shows of a replay's download state.
enum class ReplayUiState { Downloaded, Available, Downloading, Unavailable };

// The interface's view of a replay's download state.
struct ReplayStatus {
    // The member order matters: get_replay_metadata fills this struct by position.
    std::int64_t game_id = 0;
    ReplayUiState ui_state = ReplayUiState::Unavailable;
    std::int32_t download_progress = 0;
    // Compares all three members, so a change in progress alone makes two statuses unequal.
    friend bool operator==(const ReplayStatus&, const ReplayStatus&) = default;
};

CommandResult<domain::ReplayConfig> get_replay_config(const AppState& state);
CommandResult<ReplayStatus> get_replay_metadata(std::int64_t game_id, const AppState& state);
CommandResult<Nothing> download_replay(std::int64_t game_id, const AppState& state);
CommandResult<Nothing> watch_replay(std::int64_t game_id, const AppState& state);
CommandResult<std::vector<domain::LocalReplay>> list_local_replays(const AppState& state);
CommandResult<Nothing> delete_replay(std::int64_t game_id, const AppState& state);
// The names are taken by value so that the coroutine owns them while it is suspended.
CommandResult<Nothing> save_replay_perspective(std::int64_t game_id, std::string game_name, std::string tag_line,
                                               const AppState& state);
CommandResult<std::vector<domain::ReplayPerspective>> get_replay_perspectives(const AppState& state);

} // namespace quorvane::presentation::commands

namespace quorvane::json {

template <>
struct Enum<presentation::commands::ReplayUiState> {
    using E = presentation::commands::ReplayUiState;
    static constexpr std::string_view name = "ReplayUiState";
    // The array size is written out: a new enumerator needs its own pair and a larger count.
    static constexpr std::array<std::pair<std::string_view, E>, 4> values{{
        {"downloaded", E::Downloaded},
        {"available", E::Available},
        {"downloading", E::Downloading},
        {"unavailable", E::Unavailable},
    }};
};

template <>
struct Record<presentation::commands::ReplayStatus> {
    using T = presentation::commands::ReplayStatus;
    static constexpr std::string_view name = "ReplayStatus";
    // Each JSON key is tied to a member by pointer, so renaming a member in C++ leaves the key the
    // page sees unchanged.
    static constexpr auto fields = std::make_tuple(
        required("gameId", &T::game_id),
        required("uiState", &T::ui_state),
        required("downloadProgress", &T::download_progress));
};

} // namespace quorvane::json
