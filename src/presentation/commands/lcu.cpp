/*
 * Answers the commands about the current summoner: one awaits the League client port, the other
 * two call the summoner cache directly. Each first tests that its port is set, then turns a port
 * failure into a CommandError.
 */
#include "presentation/commands/lcu.hpp"

namespace quorvane::presentation::commands {

using domain::CommandError;
using domain::CurrentSummonerInfo;

CommandResult<std::optional<CurrentSummonerInfo>> get_current_summoner(const AppState& state) {
    if (!state.lcu) co_return std::unexpected(CommandError::internal("League client access is not set up"));
    auto summoner = co_await state.lcu->current_summoner();
    // Mapped here, so a NotFound reads "not found"; the cache commands below use the display text
    // instead. A success holding an empty optional is no error and goes through as it is.
    if (!summoner) co_return std::unexpected(CommandError::mapped(summoner.error()));
    co_return std::move(*summoner);
}

CommandResult<std::optional<CurrentSummonerInfo>> load_cached_summoner(const AppState& state) {
    if (!state.summoner_cache) co_return std::unexpected(CommandError::internal("settings store is not set up"));
    // Not awaited: the cache is read on whichever thread runs this coroutine.
    auto summoner = state.summoner_cache->load_cached_summoner();
    if (!summoner) co_return std::unexpected(CommandError::display(summoner.error()));
    co_return std::move(*summoner);
}

CommandResult<Nothing> save_cached_summoner(CurrentSummonerInfo summoner, const AppState& state) {
    if (!state.summoner_cache) co_return std::unexpected(CommandError::internal("settings store is not set up"));
    auto saved = state.summoner_cache->save_cached_summoner(summoner);
    if (!saved) co_return std::unexpected(CommandError::display(saved.error()));
    co_return Nothing{};
}

} // namespace quorvane::presentation::commands
