/*
 * Fetches the logged-in player from the League client and maps the answer to the domain type, with
 * summoner_from_dto settling which name fields to use.
 */
#include "infrastructure/lcu/summoner.hpp"

#include "infrastructure/lcu/client.hpp"
#include "base/try.hpp"

namespace quorvane::infrastructure::lcu {

domain::CurrentSummonerInfo summoner_from_dto(CurrentSummonerDto dto) {
    domain::CurrentSummonerInfo info;
    info.puuid = std::move(dto.puuid);
    if (!dto.game_name.empty()) {
        info.game_name = std::move(dto.game_name);
        info.tag_line = std::move(dto.tag_line);
    } else if (const auto hash = dto.display_name.find('#'); hash != std::string::npos) {
        info.game_name = dto.display_name.substr(0, hash);
        info.tag_line = dto.display_name.substr(hash + 1);
    } else {
        info.game_name = std::move(dto.display_name);
    }
    info.summoner_level = dto.summoner_level;
    info.profile_icon_id = dto.profile_icon_id;
    return info;
}

domain::Task<std::optional<domain::CurrentSummonerInfo>> fetch_current_summoner(Lockfile lockfile,
                                                                                std::chrono::milliseconds deadline) {
    QV_CO_TRY(dto, co_await lcu_get<CurrentSummonerDto>(std::move(lockfile), std::string(kCurrentSummonerPath), deadline));
    // No answer body from lcu_get is passed on as an empty optional, not as a failure.
    if (!*dto) co_return std::optional<domain::CurrentSummonerInfo>{};
    co_return std::optional<domain::CurrentSummonerInfo>(summoner_from_dto(std::move(**dto)));
}

} // namespace quorvane::infrastructure::lcu
