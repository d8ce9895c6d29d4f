/*
 * Fetches a player's activity timeline in two steps: the id is checked first, and the port is then
 * awaited with the checked form.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<stats::ActivityTimeline> get_activity_timeline(domain::StatsApiPort& api, std::string puuid, OptText season_code) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    co_return co_await api.get_activity_timeline(id->str(), season_code);
}

} // namespace quorvane::application
