/*
 * Turns the interface's filters into the port's query once the player id has been checked. The
 * limit is the one value adjusted; the other filters cross over as they came, so a from_ms above
 * to_ms reaches the port like that.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"
#include "base/try.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::MatchHistoryEntry>> get_match_history(domain::StatsApiPort& api, std::string puuid,
                                                                     MatchHistoryFilters filters) {
    QV_CO_TRY(id, domain::Puuid::create(std::move(puuid)));
    domain::MatchHistoryQuery query;
    query.season_code = std::move(filters.season_code);
    // None gives 50, 0 gives 1, and 20000 gives 10000.
    query.limit = kMatchHistoryLimit.apply(filters.limit);
    query.before_ms = filters.before_ms;
    query.from_ms = filters.from_ms;
    query.to_ms = filters.to_ms;
    query.queue_id = filters.queue_id;
    query.position = std::move(filters.position);
    query.champion_id = filters.champion_id;
    co_return co_await api.get_match_history(id->str(), query);
}

} // namespace quorvane::application
