/*
 * Passes straight through to the port: there is no argument to check or bound.
 */
#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::Season>> get_seasons(domain::StatsApiPort& api) {
    co_return co_await api.get_seasons();
}

} // namespace quorvane::application
