#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

// The Riot ID is sent as the parser left it (trimmed, without leading "#" in
// the tag line), not as the caller wrote it.
domain::Task<stats::PlayerProfile> get_profile_by_riot_id(domain::StatsApiPort& api, std::string riot_id, OptText season_code) {
    QV_CO_TRY(id, domain::RiotId::parse(riot_id));
    co_return co_await api.get_profile_by_riot_id(id->game_name, id->tag_line, season_code);
}

} // namespace quorvane::application
