/*
 * Declares coroutines that work on the ports in AppState; they hold it by reference, so the state
 * must outlive every call still running.
 */
#pragma once
// The current summoner and its cache.

#include "presentation/commands/command.hpp"

#include <optional>

namespace quorvane::presentation::commands {

CommandResult<std::optional<domain::CurrentSummonerInfo>> get_current_summoner(const AppState& state);
CommandResult<std::optional<domain::CurrentSummonerInfo>> load_cached_summoner(const AppState& state);
CommandResult<Nothing> save_cached_summoner(domain::CurrentSummonerInfo summoner, const AppState& state);

} // namespace quorvane::presentation::commands
