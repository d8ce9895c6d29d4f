#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(domain::StatsApiPort& api, std::string root_puuid,
                                                                    std::string other_puuid, OptText season_code) {
    auto root = domain::Puuid::create(std::move(root_puuid));
    if (!root) co_return std::unexpected(std::move(root.error()));
    auto other = domain::Puuid::create(std::move(other_puuid));
    if (!other) co_return std::unexpected(std::move(other.error()));
    co_return co_await api.get_coplayer_matches(root->str(), other->str(), season_code);
}

} // namespace quorvane::application
