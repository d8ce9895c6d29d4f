/*
 * Asks the port for the recent targets; the row limit is the only input: none gives 6, 80 gives
 * 50.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::RecentTarget>> get_recent_targets(domain::StatsApiPort& api, OptInt limit) {
    co_return co_await api.get_recent_targets(kRecentTargetsLimit.apply(limit));
}

} // namespace quorvane::application
