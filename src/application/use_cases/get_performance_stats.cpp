/*
 * Fetches one player's performance figures after checking the id.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<stats::PerformanceStats> get_performance_stats(domain::StatsApiPort& api, std::string puuid, OptText season_code) {
    auto id = domain::Puuid::create(std::move(puuid));
    // The error is moved out of the failed result and becomes this coroutine's own.
    if (!id) co_return std::unexpected(std::move(id.error()));
    co_return co_await api.get_performance_stats(id->str(), season_code);
}

} // namespace quorvane::application
