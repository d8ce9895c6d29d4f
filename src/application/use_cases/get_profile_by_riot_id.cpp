#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

// The Riot ID is sent as the parser left it (trimmed, without leading "#" in
// the tag line), not as the caller wrote it.
domain::Task<stats::PlayerProfile> get_profile_by_riot_id(domain::StatsApiPort& api, std::string riot_id, OptText season_code) {
    auto id = domain::RiotId::parse(riot_id);
    if (!id) co_return std::unexpected(std::move(id.error()));
    co_return co_await api.get_profile_by_riot_id(id->game_name, id->tag_line, season_code);
}

} // namespace quorvane::application
