/*
 * Checks two player ids in turn, then asks the port about the pair.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(domain::StatsApiPort& api, std::string root_puuid,
                                                                    std::string other_puuid, OptText season_code) {
    QV_CO_TRY(root, domain::Puuid::create(std::move(root_puuid)));
    // The root id has already passed here, so when both are invalid the caller gets the root's
    // error.
    QV_CO_TRY(other, domain::Puuid::create(std::move(other_puuid)));
    co_return co_await api.get_coplayer_matches(root->str(), other->str(), season_code);
}

} // namespace quorvane::application
