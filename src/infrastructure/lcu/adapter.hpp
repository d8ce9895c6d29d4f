#pragma once
// LcuPort on the League client's local API. Keeps no state: every call reads
// the lockfile again, so a client that starts, restarts on another port or
// closes is seen on the very next call.

#include "domain/ports.hpp"
#include "infrastructure/lcu/client.hpp"

namespace quorvane::infrastructure::lcu {

class LcuAdapter final : public domain::LcuPort {
public:
    explicit LcuAdapter(LcuDeadlines deadlines = {}) : deadlines_(deadlines) {}

    // Nothing without a lockfile or on a 404.
    domain::Task<std::optional<domain::CurrentSummonerInfo>> current_summoner() override;
    domain::Task<std::optional<domain::GameflowSession>> gameflow_session() override;

private:
    LcuDeadlines deadlines_;
};

} // namespace quorvane::infrastructure::lcu
