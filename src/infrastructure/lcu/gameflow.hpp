#pragma once
// GET /lol-gameflow/v1/session: the client's game phase and the current
// game's id.

#include "domain/lcu.hpp"
#include "domain/ports.hpp"
#include "infrastructure/lcu/lockfile.hpp"
#include "json/record.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::infrastructure::lcu {

inline constexpr std::string_view kGameflowSessionPath = "/lol-gameflow/v1/session";

struct GameDataDto {
    std::int64_t game_id = 0;
};

// The League client's answer; of its many keys only these two are read.
struct GameflowSessionDto {
    std::string phase;
    std::optional<GameDataDto> game_data; // absent and null alike
};

// `gameId` only when gameData is there and its gameId is above 0.
domain::GameflowSession session_from_dto(GameflowSessionDto dto);

domain::Task<std::optional<domain::GameflowSession>> fetch_gameflow_session(Lockfile lockfile,
                                                                             std::chrono::milliseconds deadline);

} // namespace quorvane::infrastructure::lcu

namespace quorvane::json {

template <>
struct Record<infrastructure::lcu::GameDataDto> {
    using T = infrastructure::lcu::GameDataDto;
    static constexpr std::string_view name = "GameDataDto";
    static constexpr auto fields = std::make_tuple(
        defaulted("gameId", &T::game_id));
};

template <>
struct Record<infrastructure::lcu::GameflowSessionDto> {
    using T = infrastructure::lcu::GameflowSessionDto;
    static constexpr std::string_view name = "GameflowSessionDto";
    static constexpr auto fields = std::make_tuple(
        required("phase", &T::phase),
        optional("gameData", &T::game_data));
};

} // namespace quorvane::json
