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

#include "json/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quorvane::stats {

using Ids = std::vector<std::int64_t>;

// --- match detail ---------------------------------------------------------------

struct ObjectiveStat {
    bool first = false;
    std::int64_t kills = 0;
    bool operator==(const ObjectiveStat&) const = default;
};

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

struct TeamBan {
    std::int64_t champion_id = 0;
    std::int64_t pick_turn = 0;
    bool operator==(const TeamBan&) const = default;
};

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

struct ParticipantDetail {
    std::string puuid;
    std::optional<std::string> game_name;
    std::optional<std::string> tag_line;
    std::int64_t team_id = 0;
    bool win = false;
    std::int64_t champion_id = 0;
    std::string champion_name;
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
    Ids items;
    Ids summoner_spells;
    std::optional<std::int64_t> primary_style;
    std::optional<std::int64_t> sub_style;
    std::optional<std::int64_t> primary_quorvane;
    std::optional<std::int64_t> role_bound_item;
    std::int64_t champ_level = 0;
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
    std::optional<std::string> tier;
    std::optional<std::string> division;
    std::optional<std::int64_t> league_points;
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

struct TeamDetail {
    std::int64_t team_id = 0;
    bool win = false;
    std::vector<ParticipantDetail> participants;
    TeamObjectives objectives;
    std::vector<TeamBan> bans;
    bool operator==(const TeamDetail&) const = default;
};

struct MatchDetail {
    std::string match_id;
    std::int64_t queue_id = 0;
    std::int64_t game_creation = 0;
    std::int64_t game_duration = 0;
    std::optional<std::string> game_version;
    std::vector<TeamDetail> teams;
    bool operator==(const MatchDetail&) const = default;
};

// --- seasons and profiles -----------------------------------------------------------

struct Season {
    std::string code;
    std::string label;
    std::int64_t start_at = 0;
    std::optional<std::int64_t> end_at;
    bool is_current = false;
    bool operator==(const Season&) const = default;
};

struct RankEntry {
    std::string queue_type;
    std::string tier;
    std::optional<std::string> division;
    std::int64_t league_points = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    bool hot_streak = false;
    bool operator==(const RankEntry&) const = default;
};

struct MasteryEntry {
    std::int64_t champion_id = 0;
    std::int64_t champion_level = 0;
    std::int64_t champion_points = 0;
    std::optional<std::int64_t> last_play_time;
    bool operator==(const MasteryEntry&) const = default;
};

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

struct AggregateStats {
    std::int64_t games_count = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    double avg_kda = 0;
    double avg_cs_per_min = 0;
    double avg_vision_score = 0;
    std::vector<ChampionAggregate> top_champions;
    bool operator==(const AggregateStats&) const = default;
};

struct PlayerProfile {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::string region;
    std::int64_t summoner_level = 0;
    std::int64_t profile_icon_id = 0;
    std::optional<std::int64_t> last_crawled_at;
    std::vector<RankEntry> ranks;
    std::vector<MasteryEntry> top_masteries;
    AggregateStats aggregate;
    std::int64_t mastery_score = 0;
    std::int64_t champions_played = 0;
    bool operator==(const PlayerProfile&) const = default;
};

struct RecentTarget {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::int64_t last_crawled_at = 0;
    std::int64_t games_indexed = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    std::optional<RankEntry> solo_rank;
    bool operator==(const RecentTarget&) const = default;
};

// --- statistics rows ------------------------------------------------------------------

struct PerformanceStats {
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
    double magic_damage_share = 0;
    double physical_damage_share = 0;
    double true_damage_share = 0;
    double avg_pings = 0;
    double avg_control_wards = 0;
    bool operator==(const PerformanceStats&) const = default;
};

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
    std::string puuid;
    std::optional<std::string> game_name;
    std::optional<std::string> tag_line;
    std::int64_t total_games = 0;
    std::int64_t games_with = 0;
    std::int64_t wins_with = 0;
    std::int64_t games_vs = 0;
    std::int64_t wins_vs = 0;
    std::string last_match_id;
    std::int64_t last_played_at = 0;
    std::optional<std::int64_t> last_crawled_at;
    bool operator==(const CoPlayer&) const = default;
};

struct RosterParticipant {
    std::int64_t champion_id = 0;
    std::string champion_name;
    std::optional<std::string> position;
    std::int64_t team_id = 0;
    bool operator==(const RosterParticipant&) const = default;
};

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

struct CoplayerMatch {
    MatchHistoryEntry entry;
    bool played_with = false;
    std::string other_champion_name;
    bool operator==(const CoplayerMatch&) const = default;
};

// --- activity -----------------------------------------------------------------------------

struct HeatmapCell {
    std::int64_t day_of_week = 0;
    std::int64_t hour = 0;
    std::int64_t games = 0;
    bool operator==(const HeatmapCell&) const = default;
};

struct StreakInfo {
    bool is_win_streak = false;
    std::int64_t length = 0;
    bool operator==(const StreakInfo&) const = default;
};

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

struct DailyPlay {
    std::string date;
    std::int64_t seconds = 0;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    bool operator==(const DailyPlay&) const = default;
};

struct ActivityTimeline {
    std::vector<HeatmapCell> heatmap;
    StreakInfo current_streak;
    std::vector<LpPoint> lp_history;
    std::int64_t total_play_seconds = 0;
    std::vector<DailyPlay> daily_play_seconds;
    bool operator==(const ActivityTimeline&) const = default;
};

// Defaults of the three fields of `MatchHistoryEntry` that may be left out.
inline std::int64_t zero_count() { return 0; }
inline std::vector<RosterParticipant> empty_roster() { return {}; }

// The 28 records in declaration order.
template <class... T>
struct TypeList {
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

#define QUORVANE_STATS_RECORD(T) \
    template <>                  \
    struct Record<::quorvane::stats::T> {                                   \
        using S = ::quorvane::stats::T;                                     \
        static constexpr std::string_view name = #T;                        \
        static constexpr auto fields = std::make_tuple(
#define QUORVANE_STATS_END \
        );                 \
    };

QUORVANE_STATS_RECORD(MatchDetail)
    required("matchId", &S::match_id),
    required("queueId", &S::queue_id),
    required("gameCreation", &S::game_creation),
    required("gameDuration", &S::game_duration),
    optional("gameVersion", &S::game_version),
    required("teams", &S::teams)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(TeamDetail)
    required("teamId", &S::team_id),
    required("win", &S::win),
    required("participants", &S::participants),
    required("objectives", &S::objectives),
    required("bans", &S::bans)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(TeamObjectives)
    required("championKills", &S::champion_kills),
    required("towers", &S::towers),
    required("inhibitors", &S::inhibitors),
    required("dragons", &S::dragons),
    required("barons", &S::barons),
    required("heralds", &S::heralds),
    required("hordes", &S::hordes),
    required("atakhan", &S::atakhan)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(ObjectiveStat)
    required("first", &S::first),
    required("kills", &S::kills)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(PingCounts)
    required("allIn", &S::all_in),
    required("assistMe", &S::assist_me),
    required("basic", &S::basic),
    required("command", &S::command),
    required("danger", &S::danger),
    required("enemyMissing", &S::enemy_missing),
    required("enemyVision", &S::enemy_vision),
    required("getBack", &S::get_back),
    required("hold", &S::hold),
    required("needVision", &S::need_vision),
    required("onMyWay", &S::on_my_way),
    required("push", &S::push),
    required("retreat", &S::retreat),
    required("visionCleared", &S::vision_cleared)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(Season)
    required("code", &S::code),
    required("label", &S::label),
    required("startAt", &S::start_at),
    optional("endAt", &S::end_at),
    required("isCurrent", &S::is_current)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(TeamBan)
    required("championId", &S::champion_id),
    required("pickTurn", &S::pick_turn)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(ParticipantDetail)
    required("puuid", &S::puuid),
    optional("gameName", &S::game_name),
    optional("tagLine", &S::tag_line),
    required("teamId", &S::team_id),
    required("win", &S::win),
    required("championId", &S::champion_id),
    required("championName", &S::champion_name),
    optional("position", &S::position),
    required("kills", &S::kills),
    required("deaths", &S::deaths),
    required("assists", &S::assists),
    required("goldEarned", &S::gold_earned),
    required("totalDamageDealtToChampions", &S::total_damage_dealt_to_champions),
    required("totalMinionsKilled", &S::total_minions_killed),
    required("neutralMinionsKilled", &S::neutral_minions_killed),
    required("visionScore", &S::vision_score),
    required("wardsPlaced", &S::wards_placed),
    required("items", &S::items),
    required("summonerSpells", &S::summoner_spells),
    optional("primaryStyle", &S::primary_style),
    optional("subStyle", &S::sub_style),
    optional("primaryQuorvane", &S::primary_quorvane),
    optional("roleBoundItem", &S::role_bound_item),
    required("champLevel", &S::champ_level),
    required("doubleKills", &S::double_kills),
    required("tripleKills", &S::triple_kills),
    required("quadraKills", &S::quadra_kills),
    required("pentaKills", &S::penta_kills),
    required("firstBloodKill", &S::first_blood_kill),
    required("firstTowerKill", &S::first_tower_kill),
    required("totalDamageTaken", &S::total_damage_taken),
    required("damageSelfMitigated", &S::damage_self_mitigated),
    required("damageDealtToObjectives", &S::damage_dealt_to_objectives),
    required("damageDealtToTurrets", &S::damage_dealt_to_turrets),
    required("physicalDamageToChampions", &S::physical_damage_to_champions),
    required("magicDamageToChampions", &S::magic_damage_to_champions),
    required("trueDamageToChampions", &S::true_damage_to_champions),
    required("timeCCingOthers", &S::time_ccing_others),
    required("controlWardsPlaced", &S::control_wards_placed),
    required("wardsKilled", &S::wards_killed),
    required("goldSpent", &S::gold_spent),
    required("largestKillingSpree", &S::largest_killing_spree),
    required("largestMultiKill", &S::largest_multi_kill),
    required("largestCriticalStrike", &S::largest_critical_strike),
    required("totalHealsOnTeammates", &S::total_heals_on_teammates),
    required("totalDamageShieldedOnTeammates", &S::total_damage_shielded_on_teammates),
    required("teamKills", &S::team_kills),
    required("championTransform", &S::champion_transform),
    required("profileIcon", &S::profile_icon),
    optional("tier", &S::tier),
    optional("division", &S::division),
    optional("leaguePoints", &S::league_points),
    optional("runes", &S::runes),
    required("spell1Casts", &S::spell1_casts),
    required("spell2Casts", &S::spell2_casts),
    required("spell3Casts", &S::spell3_casts),
    required("spell4Casts", &S::spell4_casts),
    required("summoner1Casts", &S::summoner1_casts),
    required("summoner2Casts", &S::summoner2_casts),
    required("pings", &S::pings)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(CompleteRunes)
    required("primaryStyle", &S::primary_style),
    required("primaryPerks", &S::primary_perks),
    required("subStyle", &S::sub_style),
    required("subPerks", &S::sub_perks),
    required("statOffense", &S::stat_offense),
    required("statFlex", &S::stat_flex),
    required("statDefense", &S::stat_defense)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(PlayerProfile)
    required("puuid", &S::puuid),
    required("gameName", &S::game_name),
    required("tagLine", &S::tag_line),
    required("region", &S::region),
    required("summonerLevel", &S::summoner_level),
    required("profileIconId", &S::profile_icon_id),
    optional("lastCrawledAt", &S::last_crawled_at),
    required("ranks", &S::ranks),
    required("topMasteries", &S::top_masteries),
    required("aggregate", &S::aggregate),
    required("masteryScore", &S::mastery_score),
    required("championsPlayed", &S::champions_played)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(RankEntry)
    required("queueType", &S::queue_type),
    required("tier", &S::tier),
    optional("division", &S::division),
    required("leaguePoints", &S::league_points),
    required("wins", &S::wins),
    required("losses", &S::losses),
    required("hotStreak", &S::hot_streak)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(MasteryEntry)
    required("championId", &S::champion_id),
    required("championLevel", &S::champion_level),
    required("championPoints", &S::champion_points),
    optional("lastPlayTime", &S::last_play_time)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(AggregateStats)
    required("gamesCount", &S::games_count),
    required("wins", &S::wins),
    required("losses", &S::losses),
    required("avgKda", &S::avg_kda),
    required("avgCsPerMin", &S::avg_cs_per_min),
    required("avgVisionScore", &S::avg_vision_score),
    required("topChampions", &S::top_champions)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(PerformanceStats)
    required("gamesCount", &S::games_count),
    required("pentaKills", &S::penta_kills),
    required("quadraKills", &S::quadra_kills),
    required("tripleKills", &S::triple_kills),
    required("doubleKills", &S::double_kills),
    required("firstBloodKills", &S::first_blood_kills),
    required("firstBloodAssists", &S::first_blood_assists),
    required("firstTowerKills", &S::first_tower_kills),
    required("avgKillParticipation", &S::avg_kill_participation),
    required("avgSoloKills", &S::avg_solo_kills),
    required("avgDamagePerMinute", &S::avg_damage_per_minute),
    required("avgGoldPerMinute", &S::avg_gold_per_minute),
    required("magicDamageShare", &S::magic_damage_share),
    required("physicalDamageShare", &S::physical_damage_share),
    required("trueDamageShare", &S::true_damage_share),
    required("avgPings", &S::avg_pings),
    required("avgControlWards", &S::avg_control_wards)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(ChampionStat)
    required("championId", &S::champion_id),
    required("championName", &S::champion_name),
    required("games", &S::games),
    required("wins", &S::wins),
    required("kills", &S::kills),
    required("deaths", &S::deaths),
    required("assists", &S::assists),
    required("avgCsPerMin", &S::avg_cs_per_min),
    required("avgDamage", &S::avg_damage),
    required("avgVision", &S::avg_vision),
    required("avgKillParticipation", &S::avg_kill_participation)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(SynergyEntry)
    required("puuid", &S::puuid),
    optional("gameName", &S::game_name),
    optional("tagLine", &S::tag_line),
    required("gamesWith", &S::games_with),
    required("winsWith", &S::wins_with),
    required("wrWith", &S::wr_with),
    required("wrBaseline", &S::wr_baseline),
    required("synergyDelta", &S::synergy_delta)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(RecentTarget)
    required("puuid", &S::puuid),
    required("gameName", &S::game_name),
    required("tagLine", &S::tag_line),
    required("lastCrawledAt", &S::last_crawled_at),
    required("gamesIndexed", &S::games_indexed),
    required("wins", &S::wins),
    required("losses", &S::losses),
    optional("soloRank", &S::solo_rank)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(CoPlayer)
    required("puuid", &S::puuid),
    optional("gameName", &S::game_name),
    optional("tagLine", &S::tag_line),
    required("totalGames", &S::total_games),
    required("gamesWith", &S::games_with),
    required("winsWith", &S::wins_with),
    required("gamesVs", &S::games_vs),
    required("winsVs", &S::wins_vs),
    required("lastMatchId", &S::last_match_id),
    required("lastPlayedAt", &S::last_played_at),
    optional("lastCrawledAt", &S::last_crawled_at)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(ChampionAggregate)
    required("championId", &S::champion_id),
    required("championName", &S::champion_name),
    required("games", &S::games),
    required("wins", &S::wins),
    required("kills", &S::kills),
    required("deaths", &S::deaths),
    required("assists", &S::assists)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(CoplayerMatch)
    required("entry", &S::entry),
    required("playedWith", &S::played_with),
    required("otherChampionName", &S::other_champion_name)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(RosterParticipant)
    required("championId", &S::champion_id),
    required("championName", &S::champion_name),
    optional("position", &S::position),
    required("teamId", &S::team_id)
QUORVANE_STATS_END

// The only record with fields that may be left out: `controlWardsPlaced`,
// `teamId` and `roster` take 0, 0 and an empty list when their key is absent
// (never in place of null); in the array form `gameVersion` and those three may
// also be missing where the array ends early.
QUORVANE_STATS_RECORD(MatchHistoryEntry)
    required("matchId", &S::match_id),
    required("queueId", &S::queue_id),
    required("gameCreation", &S::game_creation),
    required("gameDuration", &S::game_duration),
    optional("gameVersion", &S::game_version).omittable(),
    required("championId", &S::champion_id),
    required("championName", &S::champion_name),
    optional("position", &S::position),
    required("win", &S::win),
    required("kills", &S::kills),
    required("deaths", &S::deaths),
    required("assists", &S::assists),
    required("cs", &S::cs),
    required("goldEarned", &S::gold_earned),
    required("totalDamageDealtToChampions", &S::total_damage_dealt_to_champions),
    required("visionScore", &S::vision_score),
    defaulted("controlWardsPlaced", &S::control_wards_placed, &::quorvane::stats::zero_count).omittable(),
    required("items", &S::items),
    required("summonerSpells", &S::summoner_spells),
    optional("primaryStyle", &S::primary_style),
    optional("subStyle", &S::sub_style),
    optional("primaryQuorvane", &S::primary_quorvane),
    optional("roleBoundItem", &S::role_bound_item),
    required("teamKills", &S::team_kills),
    defaulted("teamId", &S::team_id, &::quorvane::stats::zero_count).omittable(),
    defaulted("roster", &S::roster, &::quorvane::stats::empty_roster).omittable()
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(RoleStat)
    required("position", &S::position),
    required("games", &S::games),
    required("wins", &S::wins),
    required("kills", &S::kills),
    required("deaths", &S::deaths),
    required("assists", &S::assists),
    required("avgCsPerMin", &S::avg_cs_per_min),
    required("avgVisionScore", &S::avg_vision_score),
    required("avgDamagePerMinute", &S::avg_damage_per_minute),
    required("avgKillParticipation", &S::avg_kill_participation)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(ActivityTimeline)
    required("heatmap", &S::heatmap),
    required("currentStreak", &S::current_streak),
    required("lpHistory", &S::lp_history),
    required("totalPlaySeconds", &S::total_play_seconds),
    required("dailyPlaySeconds", &S::daily_play_seconds)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(HeatmapCell)
    required("dayOfWeek", &S::day_of_week),
    required("hour", &S::hour),
    required("games", &S::games)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(StreakInfo)
    required("isWinStreak", &S::is_win_streak),
    required("length", &S::length)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(LpPoint)
    required("queueType", &S::queue_type),
    required("snapshotAt", &S::snapshot_at),
    required("tier", &S::tier),
    optional("division", &S::division),
    required("leaguePoints", &S::league_points),
    required("wins", &S::wins),
    required("losses", &S::losses)
QUORVANE_STATS_END

QUORVANE_STATS_RECORD(DailyPlay)
    required("date", &S::date),
    required("seconds", &S::seconds),
    required("games", &S::games),
    required("wins", &S::wins)
QUORVANE_STATS_END

#undef QUORVANE_STATS_RECORD
#undef QUORVANE_STATS_END

} // namespace quorvane::json
