#pragma once
// The thirteen profile, statistics and match use cases. Each checks the
// identifiers it is given (no request is sent for an invalid one), applies
// the defaults and bounds of its size arguments, and calls one operation of
// the statistics port, whose result or error it hands back unchanged.

#include "domain/ports.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::application {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// A size argument: its default when none, then raised to `lower`, then
// lowered to `upper` when there is one.
struct SizeBounds {
    std::int64_t fallback;
    std::int64_t lower;
    std::optional<std::int64_t> upper;

    std::int64_t apply(OptInt value) const {
        std::int64_t v = value.value_or(fallback);
        v = std::max(v, lower);
        if (upper) v = std::min(v, *upper);
        return v;
    }
};

inline constexpr SizeBounds kRecentTargetsLimit{6, 1, 50};
inline constexpr SizeBounds kCoplayersLimit{10000, 1, std::nullopt};
inline constexpr SizeBounds kMatchHistoryLimit{50, 1, 10000};
inline constexpr SizeBounds kChampionStatsLimit{15, 1, 200};
inline constexpr SizeBounds kSynergiesMinGames{5, 1, 50};
inline constexpr SizeBounds kSynergiesLimit{30, 1, 200};

// Filters of a match-history request as the interface sends them.
struct MatchHistoryFilters {
    OptText season_code;
    OptInt limit;
    OptInt before_ms;
    OptInt from_ms;
    OptInt to_ms;
    OptInt queue_id;
    OptText position;
    OptInt champion_id;
};

// profile
domain::Task<std::vector<stats::Season>> get_seasons(domain::StatsApiPort& api);
domain::Task<std::vector<stats::RecentTarget>> get_recent_targets(domain::StatsApiPort& api, OptInt limit);
domain::Task<stats::PlayerProfile> get_profile(domain::StatsApiPort& api, std::string puuid, OptText season_code);
domain::Task<stats::PlayerProfile> get_profile_by_riot_id(domain::StatsApiPort& api, std::string riot_id, OptText season_code);
domain::Task<std::vector<stats::CoPlayer>> get_coplayers(domain::StatsApiPort& api, std::string puuid, OptText season_code,
                                                        OptInt limit);
domain::Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(domain::StatsApiPort& api, std::string root_puuid,
                                                                    std::string other_puuid, OptText season_code);
// matches
domain::Task<std::vector<stats::MatchHistoryEntry>> get_match_history(domain::StatsApiPort& api, std::string puuid,
                                                                     MatchHistoryFilters filters);
domain::Task<stats::MatchDetail> get_match_detail(domain::StatsApiPort& api, std::string match_id);
// statistics
domain::Task<std::vector<stats::RoleStat>> get_role_stats(domain::StatsApiPort& api, std::string puuid, OptText season_code);
domain::Task<std::vector<stats::ChampionStat>> get_champion_stats(domain::StatsApiPort& api, std::string puuid,
                                                                 OptText season_code, OptInt limit);
domain::Task<stats::PerformanceStats> get_performance_stats(domain::StatsApiPort& api, std::string puuid, OptText season_code);
domain::Task<stats::ActivityTimeline> get_activity_timeline(domain::StatsApiPort& api, std::string puuid, OptText season_code);
domain::Task<std::vector<stats::SynergyEntry>> get_synergies(domain::StatsApiPort& api, std::string puuid, OptText season_code,
                                                            OptInt min_games, OptInt limit);

} // namespace quorvane::application
