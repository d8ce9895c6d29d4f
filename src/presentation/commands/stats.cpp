/*
 * Exposes the statistics use cases as commands. Each one hands the API port from AppState and its
 * own arguments to the use case of the same name, awaits it, and passes the result through
 * `mapped`, which moves a value out or turns the DomainError into a CommandError. No argument is
 * checked or given a default here; optional ones are passed on as they arrive. Text is taken by
 * value, so it lives in the coroutine's frame, while the state is a reference and must outlive the
 * call.
 */
#include "presentation/commands/stats.hpp"

#include "application/use_cases/statistics.hpp"
#include "stats_model/records.hpp"

namespace quorvane::presentation::commands {

namespace {

using domain::CommandError;
namespace uc = application;

// NotFound -> "not found"; the three invalid identifiers -> the Riot ID
// format text; an infrastructure failure -> its text, unchanged.
} // namespace

// --- profile -------------------------------------------------------------------

CommandResult<std::vector<stats::Season>> get_seasons(const AppState& state) {
    co_return mapped(co_await uc::get_seasons(*state.stats_api));
}

// The limit goes on unchanged, even when empty, so the use case decides what a missing one means.
CommandResult<std::vector<stats::RecentTarget>> get_recent_targets(OptInt limit, const AppState& state) {
    co_return mapped(co_await uc::get_recent_targets(*state.stats_api, limit));
}

CommandResult<stats::PlayerProfile> get_profile(std::string puuid, OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_profile(*state.stats_api, std::move(puuid), std::move(season_code)));
}

// Takes a Riot ID where the other player commands take a puuid. An identifier the use case rejects
// as invalid comes back as the Riot ID format text, through `mapped`.
CommandResult<stats::PlayerProfile> get_profile_by_riot_id(std::string riot_id, OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_profile_by_riot_id(*state.stats_api, std::move(riot_id), std::move(season_code)));
}

CommandResult<std::vector<stats::CoPlayer>> get_coplayers(std::string puuid, OptText season_code, OptInt limit,
                                                          const AppState& state) {
    co_return mapped(co_await uc::get_coplayers(*state.stats_api, std::move(puuid), std::move(season_code), limit));
}

// Both players are plain strings, so swapping them would still compile: the root player comes
// first, here and in the use case call.
CommandResult<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string root_puuid, std::string other_puuid,
                                                                      OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_coplayer_matches(*state.stats_api, std::move(root_puuid), std::move(other_puuid),
                                                       std::move(season_code)));
}

// --- matches -------------------------------------------------------------------

CommandResult<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string puuid, OptText season_code, OptInt limit,
                                                                       OptInt before_ms, OptInt from_ms, OptInt to_ms,
                                                                       OptInt queue_id, OptText position, OptInt champion_id,
                                                                       const AppState& state) {
    // Filled by position. The three times are of one type and stand side by side, so a changed
    // order in MatchHistoryFilters would compile and filter by the wrong bound. The player is not
    // part of the filters and is passed separately below.
    uc::MatchHistoryFilters filters{std::move(season_code), limit,    before_ms, from_ms, to_ms,
                                    queue_id,               std::move(position), champion_id};
    co_return mapped(co_await uc::get_match_history(*state.stats_api, std::move(puuid), std::move(filters)));
}

// Needs the match id alone: neither a player nor a season narrows the lookup.
CommandResult<stats::MatchDetail> get_match_detail(std::string match_id, const AppState& state) {
    co_return mapped(co_await uc::get_match_detail(*state.stats_api, std::move(match_id)));
}

// --- statistics ----------------------------------------------------------------

CommandResult<std::vector<stats::RoleStat>> get_role_stats(std::string puuid, OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_role_stats(*state.stats_api, std::move(puuid), std::move(season_code)));
}

CommandResult<std::vector<stats::ChampionStat>> get_champion_stats(std::string puuid, OptText season_code, OptInt limit,
                                                                   const AppState& state) {
    co_return mapped(co_await uc::get_champion_stats(*state.stats_api, std::move(puuid), std::move(season_code), limit));
}

CommandResult<stats::PerformanceStats> get_performance_stats(std::string puuid, OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_performance_stats(*state.stats_api, std::move(puuid), std::move(season_code)));
}

CommandResult<stats::ActivityTimeline> get_activity_timeline(std::string puuid, OptText season_code, const AppState& state) {
    co_return mapped(co_await uc::get_activity_timeline(*state.stats_api, std::move(puuid), std::move(season_code)));
}

// `min_games` and `limit` share a type, so their order must stay the same in the call below; a
// swap would turn a threshold of 5 games into a limit of 5.
CommandResult<std::vector<stats::SynergyEntry>> get_synergies(std::string puuid, OptText season_code, OptInt min_games,
                                                              OptInt limit, const AppState& state) {
    co_return mapped(co_await uc::get_synergies(*state.stats_api, std::move(puuid), std::move(season_code), min_games, limit));
}

} // namespace quorvane::presentation::commands
