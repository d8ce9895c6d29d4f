/*
 * Fetches a player's synergy rows, using two separate size bounds besides the id check.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

// minGames is bounded before limit.
domain::Task<std::vector<stats::SynergyEntry>> get_synergies(domain::StatsApiPort& api, std::string puuid, OptText season_code,
                                                            OptInt min_games, OptInt limit) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    // None gives 5 games, 0 gives 1 and 80 gives 50.
    const std::int64_t games = kSynergiesMinGames.apply(min_games);
    // None gives 30 rows, and 500 gives 200.
    const std::int64_t rows = kSynergiesLimit.apply(limit);
    co_return co_await api.get_synergies(id->str(), season_code, games, rows);
}

} // namespace quorvane::application
