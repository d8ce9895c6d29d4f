/*
 * Answers two questions about the running League client, each by reading the lockfile and then
 * making one request under the GET deadline. Without a lockfile the answer is empty and no
 * connection is tried. Lockfile errors pass to the caller through QV_CO_TRY.
 */
#include "infrastructure/lcu/adapter.hpp"

#include "infrastructure/lcu/gameflow.hpp"
#include "infrastructure/lcu/summoner.hpp"
#include "base/try.hpp"

namespace quorvane::infrastructure::lcu {

domain::Task<std::optional<domain::CurrentSummonerInfo>> LcuAdapter::current_summoner() {
    const auto deadline = deadlines_.get;
    QV_CO_TRY(lockfile, read_lockfile());
    if (!*lockfile) co_return std::optional<domain::CurrentSummonerInfo>{};
    co_return co_await fetch_current_summoner(std::move(**lockfile), deadline);
}

domain::Task<std::optional<domain::GameflowSession>> LcuAdapter::gameflow_session() {
    const auto deadline = deadlines_.get;
    QV_CO_TRY(lockfile, read_lockfile());
    if (!*lockfile) co_return std::optional<domain::GameflowSession>{};
    co_return co_await fetch_gameflow_session(std::move(**lockfile), deadline);
}

} // namespace quorvane::infrastructure::lcu
