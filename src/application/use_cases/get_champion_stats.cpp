/*
 * Fetches one player's champion figures, checking the id before the row limit is bounded and the
 * port awaited.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::ChampionStat>> get_champion_stats(domain::StatsApiPort& api, std::string puuid,
                                                                 OptText season_code, OptInt limit) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    // No limit asks for 15 rows; 0 becomes 1 and 500 becomes 200.
    co_return co_await api.get_champion_stats(id->str(), season_code, kChampionStatsLimit.apply(limit));
}

} // namespace quorvane::application
