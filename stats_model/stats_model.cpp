/*
 * Turns answer bodies of the statistics service into typed records, and holds the compiled writers
 * that turn the records back into JSON text. Each reader hands its body to the `from_json`
 * template with the result type filled in, so the choice of record or list is the only thing that
 * differs between them. No state is kept between calls, and they can be made in any order.
 */
#include "stats_model/stats_model.hpp"

namespace quorvane::stats {

// The type argument fixes the shape expected of the body: a vector here, a single record in
// readers such as `profile_from_json`. A failed read comes back inside the `ReadResult`.
ReadResult<std::vector<Season>> seasons_from_json(std::string_view body) {
    return from_json<std::vector<Season>>(body);
}
ReadResult<std::vector<RecentTarget>> recent_targets_from_json(std::string_view body) {
    return from_json<std::vector<RecentTarget>>(body);
}
ReadResult<PlayerProfile> profile_from_json(std::string_view body) {
    return from_json<PlayerProfile>(body);
}
ReadResult<std::vector<CoPlayer>> coplayers_from_json(std::string_view body) {
    return from_json<std::vector<CoPlayer>>(body);
}
ReadResult<std::vector<CoplayerMatch>> coplayer_matches_from_json(std::string_view body) {
    return from_json<std::vector<CoplayerMatch>>(body);
}
ReadResult<std::vector<MatchHistoryEntry>> match_history_from_json(std::string_view body) {
    return from_json<std::vector<MatchHistoryEntry>>(body);
}
ReadResult<std::vector<RoleStat>> role_stats_from_json(std::string_view body) {
    return from_json<std::vector<RoleStat>>(body);
}
ReadResult<std::vector<ChampionStat>> champion_stats_from_json(std::string_view body) {
    return from_json<std::vector<ChampionStat>>(body);
}
ReadResult<PerformanceStats> performance_stats_from_json(std::string_view body) {
    return from_json<PerformanceStats>(body);
}
ReadResult<ActivityTimeline> activity_timeline_from_json(std::string_view body) {
    return from_json<ActivityTimeline>(body);
}
ReadResult<std::vector<SynergyEntry>> synergies_from_json(std::string_view body) {
    return from_json<std::vector<SynergyEntry>>(body);
}
ReadResult<MatchDetail> match_detail_from_json(std::string_view body) {
    return from_json<MatchDetail>(body);
}

// These definitions pair with the `extern template` declarations in the header, which stop other
// sources from instantiating the same writers. A type declared there but left out here can fail at
// link time.
template std::string to_json(const MatchDetail&);
template std::string to_json(const PlayerProfile&);
template std::string to_json(const PerformanceStats&);
template std::string to_json(const ActivityTimeline&);
template std::string to_json(const std::vector<Season>&);
template std::string to_json(const std::vector<RecentTarget>&);
template std::string to_json(const std::vector<CoPlayer>&);
template std::string to_json(const std::vector<CoplayerMatch>&);
template std::string to_json(const std::vector<MatchHistoryEntry>&);
template std::string to_json(const std::vector<RoleStat>&);
template std::string to_json(const std::vector<ChampionStat>&);
template std::string to_json(const std::vector<SynergyEntry>&);

} // namespace quorvane::stats
