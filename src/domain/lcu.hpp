#pragma once
// League client and live game records.

#include "json/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::domain {

// The League client's logged-in player.
struct CurrentSummonerInfo {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::int64_t summoner_level = 0;
    std::int64_t profile_icon_id = 0;
    friend bool operator==(const CurrentSummonerInfo&, const CurrentSummonerInfo&) = default;
};

// The client's game phase and, when a game runs, its id.
struct GameflowSession {
    std::string phase;
    std::optional<std::int64_t> game_id;
    friend bool operator==(const GameflowSession&, const GameflowSession&) = default;
};

// One event of the running game.
struct LiveEvent {
    std::int64_t event_id = 0;
    std::string event_name;
    double event_time = 0;
    std::optional<std::string> killer_name;
    std::optional<std::string> victim_name;
    std::optional<std::string> recipient;
    std::vector<std::string> assisters;
    std::optional<std::string> dragon_type;
    std::optional<std::int64_t> kill_streak;
    bool stolen = false;
    friend bool operator==(const LiveEvent&, const LiveEvent&) = default;
};

} // namespace quorvane::domain

namespace quorvane::json {

template <>
struct Record<domain::CurrentSummonerInfo> {
    using T = domain::CurrentSummonerInfo;
    static constexpr std::string_view name = "CurrentSummonerInfo";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        required("gameName", &T::game_name),
        required("tagLine", &T::tag_line),
        required("summonerLevel", &T::summoner_level),
        required("profileIconId", &T::profile_icon_id));
};

} // namespace quorvane::json
