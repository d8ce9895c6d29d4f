#pragma once
// GET /lol-summoner/v1/current-summoner: the logged-in player.

#include "domain/lcu.hpp"
#include "domain/ports.hpp"
#include "infrastructure/lcu/lockfile.hpp"
#include "json/record.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::infrastructure::lcu {

inline constexpr std::string_view kCurrentSummonerPath = "/lol-summoner/v1/current-summoner";

// The League client's answer (its key names); undeclared keys are skipped.
struct CurrentSummonerDto {
    std::string puuid;
    std::string game_name;
    std::string tag_line;
    std::string display_name;
    std::int64_t summoner_level = 0;
    std::int64_t profile_icon_id = 0;
};

// The name rule: a non-empty gameName is taken with the answer's tagLine as
// they are; otherwise both come from displayName cut at its first "#" (no
// "#": the whole displayName and an empty tag line).
domain::CurrentSummonerInfo summoner_from_dto(CurrentSummonerDto dto);

domain::Task<std::optional<domain::CurrentSummonerInfo>> fetch_current_summoner(Lockfile lockfile,
                                                                                std::chrono::milliseconds deadline);

} // namespace quorvane::infrastructure::lcu

namespace quorvane::json {

template <>
struct Record<infrastructure::lcu::CurrentSummonerDto> {
    using T = infrastructure::lcu::CurrentSummonerDto;
    static constexpr std::string_view name = "CurrentSummonerDto";
    static constexpr auto fields = std::make_tuple(
        required("puuid", &T::puuid),
        defaulted("gameName", &T::game_name),
        defaulted("tagLine", &T::tag_line),
        defaulted("displayName", &T::display_name),
        defaulted("summonerLevel", &T::summoner_level),
        defaulted("profileIconId", &T::profile_icon_id));
};

} // namespace quorvane::json
