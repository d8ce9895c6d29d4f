/*
 * Looks up one match by its id, which has to pass the check of MatchId rather than the Puuid one
 * used for players.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<stats::MatchDetail> get_match_detail(domain::StatsApiPort& api, std::string match_id) {
    QV_CO_TRY(id, domain::MatchId::create(std::move(match_id)));
    co_return co_await api.get_match_detail(id->str());
}

} // namespace quorvane::application
