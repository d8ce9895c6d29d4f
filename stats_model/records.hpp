/*
 * Gives the statistics service's answers a typed form: plain structs that hold the values, then
 * compile-time tables that link each member to its JSON key. The structs carry no behaviour beyond
 * memberwise comparison, and their defaults make a new object all zero, false or empty. A table is
 * reached by type through json::Record<T>, so a record nested in another is described by its own
 * table. A change to a field therefore has two places to keep in step, the struct and its table.
 */
#pragma once
// The 28 records of the statistics service and their field tables.
//
// Each record is described once, by its `json::Record` specialisation below:
// key, member and presence of every field, in declaration order. That order is
// the order of the written keys, of the array form's elements and of the search
// for a missing field. The structs themselves are defined in dependency order
// (a record held by value must be complete first); the tables, and the type
// list `AllRecords`, follow the model's declaration order, `MatchDetail` first
// and `DailyPlay` last.
//
// Every integer is a signed 64-bit integer and every fractional value a double;
// texts such as tiers, queue types and positions are free text, passed through.

#include "json/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quorvane::stats {

using Ids = std::vector<std::int64_t>;

// --- match detail ---------------------------------------------------------------

struct ObjectiveStat {
    // The defaults serve objects built in code. Both fields are required in the table, so false
    // and 0 are not a substitute for a missing key.
    bool first = false;
    std::int64_t kills = 0;
    bool operator==(const ObjectiveStat&) const = default;
};

// All eight members share one type, so the compiler cannot notice two of them swapped in the
// table; dragons would silently be filed under barons. They are held by value, which is why
// ObjectiveStat has to come first.
struct TeamObjectives {
    ObjectiveStat champion_kills;
    ObjectiveStat towers;
    ObjectiveStat inhibitors;
    ObjectiveStat dragons;
    ObjectiveStat barons;
    ObjectiveStat heralds;
    ObjectiveStat hordes;
    ObjectiveStat atakhan;
    bool operator==(const TeamObjectives&) const = default;
};

// Fourteen counters of the same type: a key paired with the wrong member still compiles, so the
// table has to be compared with this list by eye. There is no stored total; a reader that needs
// one has to add them up.
struct PingCounts {
    std::int64_t all_in = 0;
    std::int64_t assist_me = 0;
    std::int64_t basic = 0;
    std::int64_t command = 0;
    std::int64_t danger = 0;
    std::int64_t enemy_missing = 0;
    std::int64_t enemy_vision = 0;
    std::int64_t get_back = 0;
    std::int64_t hold = 0;
    std::int64_t need_vision = 0;
    std::int64_t on_my_way = 0;
    std::int64_t push = 0;
    std::int64_t retreat = 0;
    std::int64_t vision_cleared = 0;
    bool operator==(const PingCounts&) const = default;
};

// The turn is kept inside the record, so it does not depend on the ban's place in
// TeamDetail::bans. Comparing two ban lists still depends on order, because vectors compare
// element by element.
struct TeamBan {
    std::int64_t champion_id = 0;
    std::int64_t pick_turn = 0;
    bool operator==(const TeamBan&) const = default;
};

// The two perk lists may have any length as far as this type goes, so check the size before
// indexing. The three stat values are separate members rather than a third list, and each has its
// own key.
struct CompleteRunes {
    std::int64_t primary_style = 0;
    Ids primary_perks;
    std::int64_t sub_style = 0;
    Ids sub_perks;
    std::int64_t stat_offense = 0;
    std::int64_t stat_flex = 0;
    std::int64_t stat_defense = 0;
    bool operator==(const CompleteRunes&) const = default;
};

// One player's line in a match. The optional members tell "no value" apart from a real 0 or empty
// text, so test them before use. tier, division and league_points are optional one by one: nothing
// here promises that they are present together. The record holds CompleteRunes in a std::optional
// and PingCounts by value, so both have to be complete types above it.
struct ParticipantDetail {
    std::string puuid;
    std::optional<std::string> game_name;
    std::optional<std::string> tag_line;
    // Repeats the id of the TeamDetail that holds this participant; nothing in these types keeps
    // the two equal, so code that builds a match must set both.
    std::int64_t team_id = 0;
    bool win = false;
    std::int64_t champion_id = 0;
    std::string champion_name;
    // Optional here, in RosterParticipant and in MatchHistoryEntry, but a plain required text in
    // RoleStat, where it says what the row is about.
    std::optional<std::string> position;
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t assists = 0;
    std::int64_t gold_earned = 0;
    std::int64_t total_damage_dealt_to_champions = 0;
    std::int64_t total_minions_killed = 0;
    std::int64_t neutral_minions_killed = 0;
    std::int64_t vision_score = 0;
    std::int64_t wards_placed = 0;
    // An ordinary list with no fixed number of slots; code that expects a certain slot must check
    // the size first.
    Ids items;
    Ids summoner_spells;
    std::optional<std::int64_t> primary_style;
    std::optional<std::int64_t> sub_style;
    std::optional<std::int64_t> primary_quorvane;
    std::optional<std::int64_t> role_bound_item;
    std::int64_t champ_level = 0;
    // Multi-kills run from double up to penta here, while PerformanceStats lists them from penta
    // down to double. Copying one block into the other by position would swap the values without a
    // compile error.
    std::int64_t double_kills = 0;
    std::int64_t triple_kills = 0;
    std::int64_t quadra_kills = 0;
    std::int64_t penta_kills = 0;
    bool first_blood_kill = false;
    bool first_tower_kill = false;
    std::int64_t total_damage_taken = 0;
    std::int64_t damage_self_mitigated = 0;
    std::int64_t damage_dealt_to_objectives = 0;
    std::int64_t damage_dealt_to_turrets = 0;
    // Physical, magic, true is the order here; the shares in PerformanceStats start with magic.
    // Match these by name, not by place.
    std::int64_t physical_damage_to_champions = 0;
    std::int64_t magic_damage_to_champions = 0;
    std::int64_t true_damage_to_champions = 0;
    std::int64_t time_ccing_others = 0;
    std::int64_t control_wards_placed = 0;
    std::int64_t wards_killed = 0;
    std::int64_t gold_spent = 0;
    std::int64_t largest_killing_spree = 0;
    std::int64_t largest_multi_kill = 0;
    std::int64_t largest_critical_strike = 0;
    std::int64_t total_heals_on_teammates = 0;
    std::int64_t total_damage_shielded_on_teammates = 0;
    std::int64_t team_kills = 0;
    std::int64_t champion_transform = 0;
    std::int64_t profile_icon = 0;
    // Unlike in RankEntry, the tier and the league points may be absent here, so a participant
    // without them is still a valid record.
    std::optional<std::string> tier;
    std::optional<std::string> division;
    std::optional<std::int64_t> league_points;
    // Present or absent as a whole: when it is there, all of its own fields are required.
    std::optional<CompleteRunes> runes;
    std::int64_t spell1_casts = 0;
    std::int64_t spell2_casts = 0;
    std::int64_t spell3_casts = 0;
    std::int64_t spell4_casts = 0;
    std::int64_t summoner1_casts = 0;
    std::int64_t summoner2_casts = 0;
    PingCounts pings;
    bool operator==(const ParticipantDetail&) const = default;
};

// One side of a match. It holds participants and bans in lists whose sizes are not fixed, so five
// players must not be assumed. win is stored here and again in each participant, with nothing here
// to keep them equal.
struct TeamDetail {
    std::int64_t team_id = 0;
    bool win = false;
    std::vector<ParticipantDetail> participants;
    TeamObjectives objectives;
    std::vector<TeamBan> bans;
    bool operator==(const TeamDetail&) const = default;
};

// The root of the match tree: MatchDetail holds teams, each team its participants, and each
// participant its runes and pings. Copying it therefore copies the whole tree, and comparing two
// of them walks all of it until the first difference.
struct MatchDetail {
    std::string match_id;
    std::int64_t queue_id = 0;
    // Creation and duration are bare integers; the type carries no unit, so code that combines
    // them has to know the unit of each.
    std::int64_t game_creation = 0;
    std::int64_t game_duration = 0;
    std::optional<std::string> game_version;
    // The number of teams is not fixed by the type; an empty list is a valid value.
    std::vector<TeamDetail> teams;
    bool operator==(const MatchDetail&) const = default;
};

// --- seasons and profiles -----------------------------------------------------------

struct Season {
    // A text, not a number, so comparing codes with < orders them letter by letter: "S10" comes
    // before "S9".
    std::string code;
    std::string label;
    std::int64_t start_at = 0;
    // No value differs from 0 here: an absent end means none was given. is_current is a flag of
    // its own and is not derived from it.
    std::optional<std::int64_t> end_at;
    bool is_current = false;
    bool operator==(const Season&) const = default;
};

// The standing in one queue. It is used in PlayerProfile as a list, one entry per element, and in
// RecentTarget as a single optional value. Only division may be absent; tier and league_points are
// required, unlike the same names in ParticipantDetail.
struct RankEntry {
    std::string queue_type;
    std::string tier;
    std::optional<std::string> division;
    std::int64_t league_points = 0;
    // Only wins and losses are stored. A rate has to be computed, and with both at 0 the sum is 0,
    // so guard the division.
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    bool hot_streak = false;
    bool operator==(const RankEntry&) const = default;
};

// last_play_time is optional so that a missing time is not mistaken for time 0. The other three
// are required, and a 0 in them is a value like any other.
struct MasteryEntry {
    std::int64_t champion_id = 0;
    std::int64_t champion_level = 0;
    std::int64_t champion_points = 0;
    std::optional<std::int64_t> last_play_time;
    bool operator==(const MasteryEntry&) const = default;
};

// Totals for one champion, not averages: 30 kills in 10 games is stored as kills 30 and games 10.
// A mean needs a division, which has to be guarded for games 0. ChampionStat starts with the same
// seven fields and adds averages.
struct ChampionAggregate {
    std::int64_t champion_id = 0;
    std::string champion_name;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t assists = 0;
    bool operator==(const ChampionAggregate&) const = default;
};

// games_count, wins and losses are three separate values, and no code here makes them add up. The
// averages start at 0, so a fresh object looks the same as a player whose averages really are 0;
// look at games_count to tell them apart.
struct AggregateStats {
    std::int64_t games_count = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    // Doubles are compared exactly by the defaulted operator==: 0.1 + 0.2 is not equal to 0.3, and
    // a record holding NaN is not even equal to itself.
    double avg_kda = 0;
    double avg_cs_per_min = 0;
    double avg_vision_score = 0;
    std::vector<ChampionAggregate> top_champions;
    bool operator==(const AggregateStats&) const = default;
};

// A player's page in one record. Here game_name and tag_line are plain required texts, while
// SynergyEntry and CoPlayer make them optional, so code shared between those types has to handle
// both forms. aggregate is held by value and so is there even when all its counts are 0.
struct PlayerProfile {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::string region;
    std::int64_t summoner_level = 0;
    std::int64_t profile_icon_id = 0;
    // Without a value there is no crawl time at all; do not turn that into 0, which would read as
    // a very old time.
    std::optional<std::int64_t> last_crawled_at;
    std::vector<RankEntry> ranks;
    std::vector<MasteryEntry> top_masteries;
    AggregateStats aggregate;
    std::int64_t mastery_score = 0;
    std::int64_t champions_played = 0;
    bool operator==(const PlayerProfile&) const = default;
};

// Here last_crawled_at is a plain integer, unlike the optional of the same name in PlayerProfile
// and CoPlayer. Copying from those needs a decision for the empty case.
struct RecentTarget {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::int64_t last_crawled_at = 0;
    std::int64_t games_indexed = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    // An empty optional means no rank was given, which differs from a RankEntry filled with zeros
    // and an empty tier.
    std::optional<RankEntry> solo_rank;
    bool operator==(const RecentTarget&) const = default;
};

// --- statistics rows ------------------------------------------------------------------

struct PerformanceStats {
    // The counts are whole-number totals, whereas the averages and shares further down are
    // doubles. Multi-kills go from penta down to double, the reverse of ParticipantDetail.
    std::int64_t games_count = 0;
    std::int64_t penta_kills = 0;
    std::int64_t quadra_kills = 0;
    std::int64_t triple_kills = 0;
    std::int64_t double_kills = 0;
    std::int64_t first_blood_kills = 0;
    std::int64_t first_blood_assists = 0;
    std::int64_t first_tower_kills = 0;
    double avg_kill_participation = 0;
    double avg_solo_kills = 0;
    double avg_damage_per_minute = 0;
    double avg_gold_per_minute = 0;
    // Three separate doubles, and nothing here makes them add up to 1. The order starts with
    // magic, so filling them by position from the physical, magic, true block of ParticipantDetail
    // would mix them up.
    double magic_damage_share = 0;
    double physical_damage_share = 0;
    double true_damage_share = 0;
    double avg_pings = 0;
    double avg_control_wards = 0;
    bool operator==(const PerformanceStats&) const = default;
};

// The first seven fields match ChampionAggregate by name and type, but the types are unrelated:
// neither converts to the other, so a copy goes member by member. kills, deaths and assists are
// integers, while the four averages after them are doubles.
struct ChampionStat {
    std::int64_t champion_id = 0;
    std::string champion_name;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t assists = 0;
    double avg_cs_per_min = 0;
    double avg_damage = 0;
    double avg_vision = 0;
    double avg_kill_participation = 0;
    bool operator==(const ChampionStat&) const = default;
};

// The names are optional because a co-player may come without them; puuid is the one identity that
// is required. The three rates are stored as received, and synergy_delta is not recomputed here
// when either of the other two changes.
struct SynergyEntry {
    std::string puuid;
    std::optional<std::string> game_name;
    std::optional<std::string> tag_line;
    std::int64_t games_with = 0;
    std::int64_t wins_with = 0;
    double wr_with = 0;
    double wr_baseline = 0;
    double synergy_delta = 0;
    bool operator==(const SynergyEntry&) const = default;
};

// One row per position, with position as a plain text rather than an enum, so a value unknown to
// the program is kept as it is. The vision average is named avg_vision_score here but avg_vision
// in ChampionStat, and the keys differ in the same way.
struct RoleStat {
    std::string position;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t assists = 0;
    double avg_cs_per_min = 0;
    double avg_vision_score = 0;
    double avg_damage_per_minute = 0;
    double avg_kill_participation = 0;
    bool operator==(const RoleStat&) const = default;
};

// --- co-players and match history ---------------------------------------------------------

struct CoPlayer {
    // The fields below count games on the same side (with) and on opposite sides (vs) separately.
    // Games lost are not stored: with 8 games_with and 5 wins_with, 3 of those were not won.
    std::string puuid;
    std::optional<std::string> game_name;
    std::optional<std::string> tag_line;
    // Kept beside games_with and games_vs instead of being their sum, so code that edits one of
    // the three has to update the others itself.
    std::int64_t total_games = 0;
    std::int64_t games_with = 0;
    std::int64_t wins_with = 0;
    std::int64_t games_vs = 0;
    std::int64_t wins_vs = 0;
    // A plain text, so no match shows up as an empty string rather than as an absent value.
    std::string last_match_id;
    std::int64_t last_played_at = 0;
    std::optional<std::int64_t> last_crawled_at;
    bool operator==(const CoPlayer&) const = default;
};

// A short form of ParticipantDetail that holds just champion, position and team. It has no puuid,
// so an entry cannot be traced to a player from this record alone.
struct RosterParticipant {
    std::int64_t champion_id = 0;
    std::string champion_name;
    std::optional<std::string> position;
    std::int64_t team_id = 0;
    bool operator==(const RosterParticipant&) const = default;
};

// One match from a single player's side, flat instead of nested as in MatchDetail. Members added
// later in its life are the delicate part: the array form is read by position, so a new member
// placed in the middle moves all that follow it. Defaults of the members that may be left out are
// real values here, so 0 in team_id or control_wards_placed cannot be told from a 0 that was sent.
struct MatchHistoryEntry {
    std::string match_id;
    std::int64_t queue_id = 0;
    std::int64_t game_creation = 0;
    std::int64_t game_duration = 0;
    std::optional<std::string> game_version;
    std::int64_t champion_id = 0;
    std::string champion_name;
    std::optional<std::string> position;
    bool win = false;
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t assists = 0;
    // A single number, while ParticipantDetail keeps total_minions_killed and
    // neutral_minions_killed apart.
    std::int64_t cs = 0;
    std::int64_t gold_earned = 0;
    std::int64_t total_damage_dealt_to_champions = 0;
    std::int64_t vision_score = 0;
    std::int64_t control_wards_placed = 0;  // 0 when the service leaves it out
    Ids items;
    Ids summoner_spells;
    std::optional<std::int64_t> primary_style;
    std::optional<std::int64_t> sub_style;
    std::optional<std::int64_t> primary_quorvane;
    std::optional<std::int64_t> role_bound_item;
    std::int64_t team_kills = 0;
    std::int64_t team_id = 0;                 // 0 when the service leaves it out
    std::vector<RosterParticipant> roster;    // empty when the service leaves it out
    bool operator==(const MatchHistoryEntry&) const = default;
};

// Wraps a whole MatchHistoryEntry by value, so in JSON its fields sit one level down, under
// "entry", and not beside "playedWith".
struct CoplayerMatch {
    MatchHistoryEntry entry;
    // One flag covers two cases: true for the same side, false otherwise. A fresh object therefore
    // already reads as not played with.
    bool played_with = false;
    std::string other_champion_name;
    bool operator==(const CoplayerMatch&) const = default;
};

// --- activity -----------------------------------------------------------------------------

struct HeatmapCell {
    // Day and hour are bare integers. Neither the range nor which day counts as 0 is fixed here,
    // so check both before using them as array indexes.
    std::int64_t day_of_week = 0;
    std::int64_t hour = 0;
    std::int64_t games = 0;
    bool operator==(const HeatmapCell&) const = default;
};

// is_win_streak has a meaning only together with length: a fresh object is false with length 0,
// which is no streak at all, so false alone must not be shown as a run of losses.
struct StreakInfo {
    bool is_win_streak = false;
    std::int64_t length = 0;
    bool operator==(const StreakInfo&) const = default;
};

// A ranked standing at one moment. It shares six fields with RankEntry but has snapshot_at instead
// of hot_streak. Since queue_type is part of each point, one list may mix queues and has to be
// split by it before drawing a line.
struct LpPoint {
    std::string queue_type;
    std::int64_t snapshot_at = 0;
    std::string tier;
    std::optional<std::string> division;
    std::int64_t league_points = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    bool operator==(const LpPoint&) const = default;
};

// date is a text that nothing here parses or checks. games and wins sit beside seconds, so a day
// can be read without the match list.
struct DailyPlay {
    std::string date;
    std::int64_t seconds = 0;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    bool operator==(const DailyPlay&) const = default;
};

// Collects the activity data of one player. The three lists may each be empty independently of the
// others, while current_streak is held by value and is always there, with length 0 when it was not
// filled.
struct ActivityTimeline {
    std::vector<HeatmapCell> heatmap;
    StreakInfo current_streak;
    std::vector<LpPoint> lp_history;
    // Stored on its own and not added up from daily_play_seconds; nothing here keeps the total and
    // the list in agreement.
    std::int64_t total_play_seconds = 0;
    std::vector<DailyPlay> daily_play_seconds;
    bool operator==(const ActivityTimeline&) const = default;
};

// The 28 records in declaration order.
template <class... T>
struct TypeList {
    // Counted at compile time from the pack, so AllRecords::size is 28 and grows by itself when a
    // type is added. A record missing from the list still compiles, so add new ones by hand.
    static constexpr std::size_t size = sizeof...(T);
};
using AllRecords =
    TypeList<MatchDetail, TeamDetail, TeamObjectives, ObjectiveStat, PingCounts, Season, TeamBan, ParticipantDetail,
             CompleteRunes, PlayerProfile, RankEntry, MasteryEntry, AggregateStats, PerformanceStats, ChampionStat,
             SynergyEntry, RecentTarget, CoPlayer, ChampionAggregate, CoplayerMatch, RosterParticipant,
             MatchHistoryEntry, RoleStat, ActivityTimeline, HeatmapCell, StreakInfo, LpPoint, DailyPlay>;

} // namespace quorvane::stats

// ---------------------------------------------------------------------------------------------
// Field tables, in declaration order
// ---------------------------------------------------------------------------------------------

namespace quorvane::json {

// These specialisations stand in quorvane::json because a specialisation has to be declared in a
// namespace that encloses its template. Each must also be visible before the first use of Record
// for its type, which having it in the same header as the struct takes care of.
template <>
struct Record<stats::MatchDetail> {
    using T = stats::MatchDetail;
    static constexpr std::string_view name = "MatchDetail";
    // A wrong member name fails to compile, but a misspelt key does not: it would only show when
    // data is read or written. A member left out of the table compiles as well and then has no key
    // at all.
    static constexpr auto fields = std::make_tuple(
        required("matchId", &T::match_id),
        required("queueId", &T::queue_id),
        required("gameCreation", &T::game_creation),
        required("gameDuration", &T::game_duration),
        optional("gameVersion", &T::game_version),
        required("teams", &T::teams));
};

// participants, objectives and bans hold other records, so their contents follow those records'
// own tables. bans is required, so a team without bans needs an empty list and not a missing key.
template <>
struct Record<stats::TeamDetail> {
    using T = stats::TeamDetail;
    static constexpr std::string_view name = "TeamDetail";
    static constexpr auto fields = std::make_tuple(
        required("teamId", &T::team_id),
        required("win", &T::win),
        required("participants", &T::participants),
        required("objectives", &T::objectives),
        required("bans", &T::bans));
};

// Eight required keys: a team that took no objective of a kind still needs that entry, with false
// and 0 inside.
template <>
struct Record<stats::TeamObjectives> {
    using T = stats::TeamObjectives;
    static constexpr std::string_view name = "TeamObjectives";
    static constexpr auto fields = std::make_tuple(
        required("championKills", &T::champion_kills),
        required("towers", &T::towers),
        required("inhibitors", &T::inhibitors),
        required("dragons", &T::dragons),
        required("barons", &T::barons),
        required("heralds", &T::heralds),
        required("hordes", &T::hordes),
        required("atakhan", &T::atakhan));
};

// The shortest form of a nested record: in the array form it is two elements, first and then
// kills, as in [true, 3].
template <>
struct Record<stats::ObjectiveStat> {
    using T = stats::ObjectiveStat;
    static constexpr std::string_view name = "ObjectiveStat";
    static constexpr auto fields = std::make_tuple(
        required("first", &T::first),
        required("kills", &T::kills));
};

// Every counter is required, so 0 has to be written out. In the array form only the place tells
// the counters apart: element 0 is allIn and element 13 is visionCleared.
template <>
struct Record<stats::PingCounts> {
    using T = stats::PingCounts;
    static constexpr std::string_view name = "PingCounts";
    static constexpr auto fields = std::make_tuple(
        required("allIn", &T::all_in),
        required("assistMe", &T::assist_me),
        required("basic", &T::basic),
        required("command", &T::command),
        required("danger", &T::danger),
        required("enemyMissing", &T::enemy_missing),
        required("enemyVision", &T::enemy_vision),
        required("getBack", &T::get_back),
        required("hold", &T::hold),
        required("needVision", &T::need_vision),
        required("onMyWay", &T::on_my_way),
        required("push", &T::push),
        required("retreat", &T::retreat),
        required("visionCleared", &T::vision_cleared));
};

// endAt is the one optional key here and its member is a std::optional; the two must change
// together, because a plain integer has no way to hold an absent end.
template <>
struct Record<stats::Season> {
    using T = stats::Season;
    static constexpr std::string_view name = "Season";
    static constexpr auto fields = std::make_tuple(
        required("code", &T::code),
        required("label", &T::label),
        required("startAt", &T::start_at),
        optional("endAt", &T::end_at),
        required("isCurrent", &T::is_current));
};

// In the array form [157, 3] means champion 157 and turn 3; swapping the two lines would still
// compile, since both are integers.
template <>
struct Record<stats::TeamBan> {
    using T = stats::TeamBan;
    static constexpr std::string_view name = "TeamBan";
    static constexpr auto fields = std::make_tuple(
        required("championId", &T::champion_id),
        required("pickTurn", &T::pick_turn));
};

// The longest table: 60 fields, of which 11 are optional and 49 required. It follows the struct
// line by line, so a new member belongs at the same place in both. In the array form the elements
// run from 0 (puuid) to 59 (pings).
template <>
struct Record<stats::ParticipantDetail> {
    using T = stats::ParticipantDetail;
    static constexpr std::string_view name = "ParticipantDetail";
    // Keys are the member names in camel case, with one that breaks the pattern: time_ccing_others
    // is "timeCCingOthers" with a double capital C. A key generated from the member name would
    // miss it.
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        optional("gameName", &T::game_name),
        optional("tagLine", &T::tag_line),
        required("teamId", &T::team_id),
        required("win", &T::win),
        required("championId", &T::champion_id),
        required("championName", &T::champion_name),
        optional("position", &T::position),
        required("kills", &T::kills),
        required("deaths", &T::deaths),
        required("assists", &T::assists),
        required("goldEarned", &T::gold_earned),
        required("totalDamageDealtToChampions", &T::total_damage_dealt_to_champions),
        required("totalMinionsKilled", &T::total_minions_killed),
        required("neutralMinionsKilled", &T::neutral_minions_killed),
        required("visionScore", &T::vision_score),
        required("wardsPlaced", &T::wards_placed),
        required("items", &T::items),
        required("summonerSpells", &T::summoner_spells),
        optional("primaryStyle", &T::primary_style),
        optional("subStyle", &T::sub_style),
        optional("primaryQuorvane", &T::primary_quorvane),
        optional("roleBoundItem", &T::role_bound_item),
        required("champLevel", &T::champ_level),
        required("doubleKills", &T::double_kills),
        required("tripleKills", &T::triple_kills),
        required("quadraKills", &T::quadra_kills),
        required("pentaKills", &T::penta_kills),
        required("firstBloodKill", &T::first_blood_kill),
        required("firstTowerKill", &T::first_tower_kill),
        required("totalDamageTaken", &T::total_damage_taken),
        required("damageSelfMitigated", &T::damage_self_mitigated),
        required("damageDealtToObjectives", &T::damage_dealt_to_objectives),
        required("damageDealtToTurrets", &T::damage_dealt_to_turrets),
        required("physicalDamageToChampions", &T::physical_damage_to_champions),
        required("magicDamageToChampions", &T::magic_damage_to_champions),
        required("trueDamageToChampions", &T::true_damage_to_champions),
        required("timeCCingOthers", &T::time_ccing_others),
        required("controlWardsPlaced", &T::control_wards_placed),
        required("wardsKilled", &T::wards_killed),
        required("goldSpent", &T::gold_spent),
        required("largestKillingSpree", &T::largest_killing_spree),
        required("largestMultiKill", &T::largest_multi_kill),
        required("largestCriticalStrike", &T::largest_critical_strike),
        required("totalHealsOnTeammates", &T::total_heals_on_teammates),
        required("totalDamageShieldedOnTeammates", &T::total_damage_shielded_on_teammates),
        required("teamKills", &T::team_kills),
        required("championTransform", &T::champion_transform),
        required("profileIcon", &T::profile_icon),
        optional("tier", &T::tier),
        optional("division", &T::division),
        optional("leaguePoints", &T::league_points),
        optional("runes", &T::runes),
        required("spell1Casts", &T::spell1_casts),
        required("spell2Casts", &T::spell2_casts),
        required("spell3Casts", &T::spell3_casts),
        required("spell4Casts", &T::spell4_casts),
        required("summoner1Casts", &T::summoner1_casts),
        required("summoner2Casts", &T::summoner2_casts),
        required("pings", &T::pings));
};

// All seven keys are required once the object is there; absence is expressed one level up, by the
// optional "runes" of ParticipantDetail.
template <>
struct Record<stats::CompleteRunes> {
    using T = stats::CompleteRunes;
    static constexpr std::string_view name = "CompleteRunes";
    static constexpr auto fields = std::make_tuple(
        required("primaryStyle", &T::primary_style),
        required("primaryPerks", &T::primary_perks),
        required("subStyle", &T::sub_style),
        required("subPerks", &T::sub_perks),
        required("statOffense", &T::stat_offense),
        required("statFlex", &T::stat_flex),
        required("statDefense", &T::stat_defense));
};

// Only lastCrawledAt is optional. ranks and topMasteries are required lists, so an unranked player
// is given by an empty list and not by a missing key. aggregate is an object with its own table.
template <>
struct Record<stats::PlayerProfile> {
    using T = stats::PlayerProfile;
    static constexpr std::string_view name = "PlayerProfile";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        required("gameName", &T::game_name),
        required("tagLine", &T::tag_line),
        required("region", &T::region),
        required("summonerLevel", &T::summoner_level),
        required("profileIconId", &T::profile_icon_id),
        optional("lastCrawledAt", &T::last_crawled_at),
        required("ranks", &T::ranks),
        required("topMasteries", &T::top_masteries),
        required("aggregate", &T::aggregate),
        required("masteryScore", &T::mastery_score),
        required("championsPlayed", &T::champions_played));
};

// division is optional while tier is not, so a tier that has no divisions can still be expressed.
template <>
struct Record<stats::RankEntry> {
    using T = stats::RankEntry;
    static constexpr std::string_view name = "RankEntry";
    static constexpr auto fields = std::make_tuple(
        required("queueType", &T::queue_type),
        required("tier", &T::tier),
        optional("division", &T::division),
        required("leaguePoints", &T::league_points),
        required("wins", &T::wins),
        required("losses", &T::losses),
        required("hotStreak", &T::hot_streak));
};

// The optional field is last, but it is not marked omittable, so unlike in MatchHistoryEntry the
// array form still needs its fourth element.
template <>
struct Record<stats::MasteryEntry> {
    using T = stats::MasteryEntry;
    static constexpr std::string_view name = "MasteryEntry";
    static constexpr auto fields = std::make_tuple(
        required("championId", &T::champion_id),
        required("championLevel", &T::champion_level),
        required("championPoints", &T::champion_points),
        optional("lastPlayTime", &T::last_play_time));
};

// The averages map to doubles and the counts to 64-bit integers. topChampions uses the table of
// ChampionAggregate for its elements, not that of ChampionStat.
template <>
struct Record<stats::AggregateStats> {
    using T = stats::AggregateStats;
    static constexpr std::string_view name = "AggregateStats";
    static constexpr auto fields = std::make_tuple(
        required("gamesCount", &T::games_count),
        required("wins", &T::wins),
        required("losses", &T::losses),
        required("avgKda", &T::avg_kda),
        required("avgCsPerMin", &T::avg_cs_per_min),
        required("avgVisionScore", &T::avg_vision_score),
        required("topChampions", &T::top_champions));
};

// Seventeen required fields, eight counts and then nine doubles. Within each group the types are
// equal, so only the names guard against pairing a key with the wrong member.
template <>
struct Record<stats::PerformanceStats> {
    using T = stats::PerformanceStats;
    static constexpr std::string_view name = "PerformanceStats";
    static constexpr auto fields = std::make_tuple(
        required("gamesCount", &T::games_count),
        required("pentaKills", &T::penta_kills),
        required("quadraKills", &T::quadra_kills),
        required("tripleKills", &T::triple_kills),
        required("doubleKills", &T::double_kills),
        required("firstBloodKills", &T::first_blood_kills),
        required("firstBloodAssists", &T::first_blood_assists),
        required("firstTowerKills", &T::first_tower_kills),
        required("avgKillParticipation", &T::avg_kill_participation),
        required("avgSoloKills", &T::avg_solo_kills),
        required("avgDamagePerMinute", &T::avg_damage_per_minute),
        required("avgGoldPerMinute", &T::avg_gold_per_minute),
        required("magicDamageShare", &T::magic_damage_share),
        required("physicalDamageShare", &T::physical_damage_share),
        required("trueDamageShare", &T::true_damage_share),
        required("avgPings", &T::avg_pings),
        required("avgControlWards", &T::avg_control_wards));
};

// The keys are "avgDamage" and "avgVision", shorter than "avgDamagePerMinute" and "avgVisionScore"
// in RoleStat. The tables must not be merged as if they were the same.
template <>
struct Record<stats::ChampionStat> {
    using T = stats::ChampionStat;
    static constexpr std::string_view name = "ChampionStat";
    static constexpr auto fields = std::make_tuple(
        required("championId", &T::champion_id),
        required("championName", &T::champion_name),
        required("games", &T::games),
        required("wins", &T::wins),
        required("kills", &T::kills),
        required("deaths", &T::deaths),
        required("assists", &T::assists),
        required("avgCsPerMin", &T::avg_cs_per_min),
        required("avgDamage", &T::avg_damage),
        required("avgVision", &T::avg_vision),
        required("avgKillParticipation", &T::avg_kill_participation));
};

// gameName and tagLine are optional separately, so one may be present without the other; code that
// joins them into one name has to check both.
template <>
struct Record<stats::SynergyEntry> {
    using T = stats::SynergyEntry;
    static constexpr std::string_view name = "SynergyEntry";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        optional("gameName", &T::game_name),
        optional("tagLine", &T::tag_line),
        required("gamesWith", &T::games_with),
        required("winsWith", &T::wins_with),
        required("wrWith", &T::wr_with),
        required("wrBaseline", &T::wr_baseline),
        required("synergyDelta", &T::synergy_delta));
};

// soloRank is an optional object: when present it must satisfy the RankEntry table, including its
// required tier. lastCrawledAt is required here, in line with the plain integer in the struct.
template <>
struct Record<stats::RecentTarget> {
    using T = stats::RecentTarget;
    static constexpr std::string_view name = "RecentTarget";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        required("gameName", &T::game_name),
        required("tagLine", &T::tag_line),
        required("lastCrawledAt", &T::last_crawled_at),
        required("gamesIndexed", &T::games_indexed),
        required("wins", &T::wins),
        required("losses", &T::losses),
        optional("soloRank", &T::solo_rank));
};

// Three of the eleven fields are optional: the two name parts and lastCrawledAt. lastMatchId and
// lastPlayedAt are required.
template <>
struct Record<stats::CoPlayer> {
    using T = stats::CoPlayer;
    static constexpr std::string_view name = "CoPlayer";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        optional("gameName", &T::game_name),
        optional("tagLine", &T::tag_line),
        required("totalGames", &T::total_games),
        required("gamesWith", &T::games_with),
        required("winsWith", &T::wins_with),
        required("gamesVs", &T::games_vs),
        required("winsVs", &T::wins_vs),
        required("lastMatchId", &T::last_match_id),
        required("lastPlayedAt", &T::last_played_at),
        optional("lastCrawledAt", &T::last_crawled_at));
};

// The seven keys are the same as the first seven of ChampionStat. In the object form the names
// look alike, but the array forms differ in length, 7 against 11.
template <>
struct Record<stats::ChampionAggregate> {
    using T = stats::ChampionAggregate;
    static constexpr std::string_view name = "ChampionAggregate";
    static constexpr auto fields = std::make_tuple(
        required("championId", &T::champion_id),
        required("championName", &T::champion_name),
        required("games", &T::games),
        required("wins", &T::wins),
        required("kills", &T::kills),
        required("deaths", &T::deaths),
        required("assists", &T::assists));
};

// In the array form the first element is itself the nested entry: the outer array has three
// elements, however many fields the entry has.
template <>
struct Record<stats::CoplayerMatch> {
    using T = stats::CoplayerMatch;
    static constexpr std::string_view name = "CoplayerMatch";
    static constexpr auto fields = std::make_tuple(
        required("entry", &T::entry),
        required("playedWith", &T::played_with),
        required("otherChampionName", &T::other_champion_name));
};

// teamId is required here, although the teamId of the MatchHistoryEntry that holds the roster may
// be left out.
template <>
struct Record<stats::RosterParticipant> {
    using T = stats::RosterParticipant;
    static constexpr std::string_view name = "RosterParticipant";
    static constexpr auto fields = std::make_tuple(
        required("championId", &T::champion_id),
        required("championName", &T::champion_name),
        optional("position", &T::position),
        required("teamId", &T::team_id));
};

// The only record with fields that may be left out: `controlWardsPlaced`,
// `teamId` and `roster` take 0, 0 and an empty list when their key is absent
// (never in place of null); in the array form `gameVersion` and those three may
// also be missing where the array ends early.
template <>
struct Record<stats::MatchHistoryEntry> {
    using T = stats::MatchHistoryEntry;
    static constexpr std::string_view name = "MatchHistoryEntry";
    // Counting from 0, gameVersion is element 4, controlWardsPlaced 16, teamId 24 and roster 25.
    // An array of 24 elements ends after teamKills and still reads, with teamId 0 and an empty
    // roster; one of 23 lacks teamKills, which is required. Append new fields at the end and make
    // them omittable, or shorter arrays stop being readable.
    static constexpr auto fields = std::make_tuple(
        required("matchId", &T::match_id),
        required("queueId", &T::queue_id),
        required("gameCreation", &T::game_creation),
        required("gameDuration", &T::game_duration),
        optional("gameVersion", &T::game_version).omittable(),
        required("championId", &T::champion_id),
        required("championName", &T::champion_name),
        optional("position", &T::position),
        required("win", &T::win),
        required("kills", &T::kills),
        required("deaths", &T::deaths),
        required("assists", &T::assists),
        required("cs", &T::cs),
        required("goldEarned", &T::gold_earned),
        required("totalDamageDealtToChampions", &T::total_damage_dealt_to_champions),
        required("visionScore", &T::vision_score),
        defaulted("controlWardsPlaced", &T::control_wards_placed).omittable(),
        required("items", &T::items),
        required("summonerSpells", &T::summoner_spells),
        optional("primaryStyle", &T::primary_style),
        optional("subStyle", &T::sub_style),
        optional("primaryQuorvane", &T::primary_quorvane),
        optional("roleBoundItem", &T::role_bound_item),
        required("teamKills", &T::team_kills),
        defaulted("teamId", &T::team_id).omittable(),
        defaulted("roster", &T::roster).omittable());
};

// position is required here, while the other tables that have this key make it optional. Code that
// groups matches by role has to decide what an absent position becomes.
template <>
struct Record<stats::RoleStat> {
    using T = stats::RoleStat;
    static constexpr std::string_view name = "RoleStat";
    static constexpr auto fields = std::make_tuple(
        required("position", &T::position),
        required("games", &T::games),
        required("wins", &T::wins),
        required("kills", &T::kills),
        required("deaths", &T::deaths),
        required("assists", &T::assists),
        required("avgCsPerMin", &T::avg_cs_per_min),
        required("avgVisionScore", &T::avg_vision_score),
        required("avgDamagePerMinute", &T::avg_damage_per_minute),
        required("avgKillParticipation", &T::avg_kill_participation));
};

// All five keys are required, so a player without activity is given by empty lists, zeros and a
// streak of length 0. The totals key "totalPlaySeconds" holds a number, whereas "dailyPlaySeconds"
// holds a list of DailyPlay records.
template <>
struct Record<stats::ActivityTimeline> {
    using T = stats::ActivityTimeline;
    static constexpr std::string_view name = "ActivityTimeline";
    static constexpr auto fields = std::make_tuple(
        required("heatmap", &T::heatmap),
        required("currentStreak", &T::current_streak),
        required("lpHistory", &T::lp_history),
        required("totalPlaySeconds", &T::total_play_seconds),
        required("dailyPlaySeconds", &T::daily_play_seconds));
};

// In the array form a cell is three bare integers, such as [2, 18, 4] for day 2, hour 18 and 4
// games; changing the order would change their meaning without any error.
template <>
struct Record<stats::HeatmapCell> {
    using T = stats::HeatmapCell;
    static constexpr std::string_view name = "HeatmapCell";
    static constexpr auto fields = std::make_tuple(
        required("dayOfWeek", &T::day_of_week),
        required("hour", &T::hour),
        required("games", &T::games));
};

// length is a count and not signed by the kind of streak: a losing streak of 3 is false with 3,
// not -3.
template <>
struct Record<stats::StreakInfo> {
    using T = stats::StreakInfo;
    static constexpr std::string_view name = "StreakInfo";
    static constexpr auto fields = std::make_tuple(
        required("isWinStreak", &T::is_win_streak),
        required("length", &T::length));
};

// The order differs from RankEntry: snapshotAt comes second, ahead of tier. An array written for
// one record therefore does not fit the other, though both have seven elements.
template <>
struct Record<stats::LpPoint> {
    using T = stats::LpPoint;
    static constexpr std::string_view name = "LpPoint";
    static constexpr auto fields = std::make_tuple(
        required("queueType", &T::queue_type),
        required("snapshotAt", &T::snapshot_at),
        required("tier", &T::tier),
        optional("division", &T::division),
        required("leaguePoints", &T::league_points),
        required("wins", &T::wins),
        required("losses", &T::losses));
};

// seconds comes before games and wins, as in the struct. All three are integers, so a swap in
// either place would go unnoticed by the compiler.
template <>
struct Record<stats::DailyPlay> {
    using T = stats::DailyPlay;
    static constexpr std::string_view name = "DailyPlay";
    static constexpr auto fields = std::make_tuple(
        required("date", &T::date),
        required("seconds", &T::seconds),
        required("games", &T::games),
        required("wins", &T::wins));
};

} // namespace quorvane::json
