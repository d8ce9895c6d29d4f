/*
 * Declares the asynchronous requests for player data that read through the ports in AppState. Text
 * and numbers are taken by value, so a coroutine body owns them across its suspensions, while the
 * state comes by reference and must outlive the call. Filters a caller may leave out are
 * optionals, which keeps an absent value distinct from zero or an empty string.
 */
#pragma once
// The thirteen profile, statistics and match commands.

#include "presentation/commands/command.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::presentation::commands {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// profile
CommandResult<std::vector<stats::Season>> get_seasons(const AppState& state);
CommandResult<std::vector<stats::RecentTarget>> get_recent_targets(OptInt limit, const AppState& state);
CommandResult<stats::PlayerProfile> get_profile(std::string puuid, OptText season_code, const AppState& state);
// Takes a Riot ID where get_profile takes a puuid. Both are plain strings, so the compiler accepts
// one in place of the other.
CommandResult<stats::PlayerProfile> get_profile_by_riot_id(std::string riot_id, OptText season_code, const AppState& state);
CommandResult<std::vector<stats::CoPlayer>> get_coplayers(std::string puuid, OptText season_code, OptInt limit,
                                                          const AppState& state);
// The two ids share a type, so a swapped pair still compiles; the root player comes first.
CommandResult<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string root_puuid, std::string other_puuid,
                                                                      OptText season_code, const AppState& state);
// matches
CommandResult<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string puuid, OptText season_code, OptInt limit,
                                                                       OptInt before_ms, OptInt from_ms, OptInt to_ms,
                                                                       OptInt queue_id, OptText position, OptInt champion_id,
                                                                       const AppState& state);
CommandResult<stats::MatchDetail> get_match_detail(std::string match_id, const AppState& state);
// statistics
CommandResult<std::vector<stats::RoleStat>> get_role_stats(std::string puuid, OptText season_code, const AppState& state);
CommandResult<std::vector<stats::ChampionStat>> get_champion_stats(std::string puuid, OptText season_code, OptInt limit,
                                                                   const AppState& state);
CommandResult<stats::PerformanceStats> get_performance_stats(std::string puuid, OptText season_code, const AppState& state);
CommandResult<stats::ActivityTimeline> get_activity_timeline(std::string puuid, OptText season_code, const AppState& state);
// min_games and limit are neighbours of the same type, with min_games first; get_champion_stats
// takes limit in that position.
CommandResult<std::vector<stats::SynergyEntry>> get_synergies(std::string puuid, OptText season_code, OptInt min_games,
                                                              OptInt limit, const AppState& state);

} // namespace quorvane::presentation::commands
