/*
 * Fetches one player's figures per role: the id is checked first, and the season code goes to the
 * port as given.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::RoleStat>> get_role_stats(domain::StatsApiPort& api, std::string puuid, OptText season_code) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    co_return co_await api.get_role_stats(id->str(), season_code);
}

} // namespace quorvane::application
