/*
 * Fetches the client's game phase and reduces its answer to the domain's session. A missing answer
 * stays missing, and request or decoding errors pass through unchanged.
 */
#include "infrastructure/lcu/gameflow.hpp"

#include "infrastructure/lcu/client.hpp"
#include "base/try.hpp"

namespace quorvane::infrastructure::lcu {

domain::GameflowSession session_from_dto(GameflowSessionDto dto) {
    domain::GameflowSession session;
    session.phase = std::move(dto.phase);
    // A gameId of 0, also the default for an absent key, leaves the session without an id.
    if (dto.game_data && dto.game_data->game_id > 0) session.game_id = dto.game_data->game_id;
    return session;
}

domain::Task<std::optional<domain::GameflowSession>> fetch_gameflow_session(Lockfile lockfile,
                                                                             std::chrono::milliseconds deadline) {
    QV_CO_TRY(dto, co_await lcu_get<GameflowSessionDto>(std::move(lockfile), std::string(kGameflowSessionPath), deadline));
    if (!*dto) co_return std::optional<domain::GameflowSession>{};
    co_return std::optional<domain::GameflowSession>(session_from_dto(std::move(**dto)));
}

} // namespace quorvane::infrastructure::lcu
