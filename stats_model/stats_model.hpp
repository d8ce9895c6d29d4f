#pragma once
// Reading and writing the statistics records.
//
//   from_json<T>(body)   a whole answer body into a record or a list of records
//   to_json(x)           compact JSON text of a record or a list of records
//   key_to_field<T>(key) position of the field whose key is `key`, or the
//                        record's field count
//
// plus one named reader per answer of the statistics service. A reading error
// carries its description and the line and column where reading stopped
// (`ReadError::to_string()` gives "description at line L column C").

#include "json/json.hpp"
#include "stats_model/records.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::stats {

using json::ReadError;
using json::ReadResult;

template <class T>
inline constexpr bool is_stats_record_v = json::is_record<T>::value;

// A whole body into `T`: a record, or a std::vector of records.
template <class T>
ReadResult<T> from_json(std::string_view body) {
    return json::from_text<T>(body);
}

template <class T>
    requires is_stats_record_v<T>
std::string to_json(const T& record) {
    return json::to_text(record);
}

template <class T>
    requires is_stats_record_v<T>
std::string to_json(const std::vector<T>& records) {
    return json::to_text(records);
}

template <class T>
    requires is_stats_record_v<T>
std::size_t key_to_field(std::string_view key) {
    return json::RecordInfo<T>::key_to_field(key);
}

template <class T>
    requires is_stats_record_v<T>
constexpr std::size_t field_count() {
    return json::field_count<T>();
}

template <class T>
    requires is_stats_record_v<T>
constexpr std::string_view record_name() {
    return json::Record<T>::name;
}

// --- the answers of the statistics service, one reader each --------------------------

ReadResult<std::vector<Season>> seasons_from_json(std::string_view body);                 // get_seasons
ReadResult<std::vector<RecentTarget>> recent_targets_from_json(std::string_view body);    // get_recent_targets
ReadResult<PlayerProfile> profile_from_json(std::string_view body);                       // get_profile, get_profile_by_riot_id
ReadResult<std::vector<CoPlayer>> coplayers_from_json(std::string_view body);             // get_coplayers
ReadResult<std::vector<CoplayerMatch>> coplayer_matches_from_json(std::string_view body); // get_coplayer_matches
ReadResult<std::vector<MatchHistoryEntry>> match_history_from_json(std::string_view body);// get_match_history
ReadResult<std::vector<RoleStat>> role_stats_from_json(std::string_view body);            // get_role_stats
ReadResult<std::vector<ChampionStat>> champion_stats_from_json(std::string_view body);    // get_champion_stats
ReadResult<PerformanceStats> performance_stats_from_json(std::string_view body);          // get_performance_stats
ReadResult<ActivityTimeline> activity_timeline_from_json(std::string_view body);          // get_activity_timeline
ReadResult<std::vector<SynergyEntry>> synergies_from_json(std::string_view body);         // get_synergies
ReadResult<MatchDetail> match_detail_from_json(std::string_view body);                    // get_match_detail

// The writers of the same answers are the `to_json` templates above; these
// instances are compiled once in the library.
extern template std::string to_json(const MatchDetail&);
extern template std::string to_json(const PlayerProfile&);
extern template std::string to_json(const PerformanceStats&);
extern template std::string to_json(const ActivityTimeline&);
extern template std::string to_json(const std::vector<Season>&);
extern template std::string to_json(const std::vector<RecentTarget>&);
extern template std::string to_json(const std::vector<CoPlayer>&);
extern template std::string to_json(const std::vector<CoplayerMatch>&);
extern template std::string to_json(const std::vector<MatchHistoryEntry>&);
extern template std::string to_json(const std::vector<RoleStat>&);
extern template std::string to_json(const std::vector<ChampionStat>&);
extern template std::string to_json(const std::vector<SynergyEntry>&);

} // namespace quorvane::stats
