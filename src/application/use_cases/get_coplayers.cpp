#include "application/use_cases/statistics.hpp"

#include "domain/identifiers.hpp"
#include "stats_model/records.hpp"

namespace quorvane::application {

domain::Task<std::vector<stats::CoPlayer>> get_coplayers(domain::StatsApiPort& api, std::string puuid, OptText season_code,
                                                        OptInt limit) {
    auto id = domain::Puuid::create(std::move(puuid));
    if (!id) co_return std::unexpected(std::move(id.error()));
    co_return co_await api.get_coplayers(id->str(), season_code, kCoplayersLimit.apply(limit));
}

} // namespace quorvane::application
