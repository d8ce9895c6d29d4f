#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<stats::MatchDetail> get_match_detail(domain::StatsApiPort& api, std::string match_id) {
    auto id = domain::MatchId::create(std::move(match_id));
    if (!id) co_return std::unexpected(std::move(id.error()));
    co_return co_await api.get_match_detail(id->str());
}

} // namespace quorvane::application
