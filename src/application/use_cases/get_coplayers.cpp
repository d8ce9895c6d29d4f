/*
 * Fetches the players met alongside one player, once the id has been checked.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::CoPlayer>> get_coplayers(domain::StatsApiPort& api, std::string puuid, OptText season_code,
                                                        OptInt limit) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    // There is no ceiling here: no limit means 10000, -3 becomes 1, and 50000 goes through
    // unchanged.
    co_return co_await api.get_coplayers(id->str(), season_code, kCoplayersLimit.apply(limit));
}

} // namespace quorvane::application
