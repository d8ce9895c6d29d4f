#pragma once
// ReplayPort on the League client: its replay configuration, one game's
// replay state, download and playback requests over the local HTTPS API, and
// the .rofl files of the client's replay folder.
//
// Unlike LcuPort, every operation fails with "client LoL non détecté" when
// there is no lockfile, without sending anything: the interface's replay
// screens show that text as a closed client. Keeps no state; every call reads
// the lockfile again. Nothing here logs.

#include "domain/ports.hpp"
#include "infrastructure/lcu/client.hpp"
#include "json/record.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::lcu {

inline constexpr std::string_view kNoClientText = "client LoL non détecté";
inline constexpr std::string_view kReplayConfigPath = "/lol-replays/v1/configuration";
inline constexpr std::string_view kRoflsPathPath = "/lol-replays/v1/rofls/path";
inline constexpr std::string_view kRoflsScanPath = "/lol-replays/v1/rofls/scan";

// GET /lol-replays/v1/configuration (the client's key names).
struct ReplayConfigurationDto {
    std::string game_version;
    bool is_replays_enabled = false;
    bool is_playing_game = false;
    bool is_playing_replay = false;
    std::int64_t minutes_until_replay_considered_lost = 0;
};

// GET /lol-replays/v1/metadata/<gameId>.
struct ReplayMetadataDto {
    std::int64_t game_id = 0;
    std::int32_t download_progress = 0;
    std::string state;
};

// Exact, case-sensitive; any other text is Other.
domain::ReplayState replay_state_from_text(std::string_view state);

class ReplayAdapter final : public domain::ReplayPort {
public:
    explicit ReplayAdapter(LcuDeadlines deadlines = {}) : deadlines_(deadlines) {}

    // A 404 fails with "replays configuration indisponible".
    domain::Task<domain::ReplayConfig> get_replay_config() override;
    // A 404 is the asked id, Download, 0; otherwise the answered id.
    domain::Task<domain::ReplayMetadata> get_replay_metadata(std::int64_t game_id) override;
    // Success means the client accepted the request (any 2xx).
    domain::Task<domain::Unit> download_replay(std::int64_t game_id) override;
    domain::Task<domain::Unit> watch_replay(std::int64_t game_id) override;
    // Newest first; empty when the client knows no folder or it is missing.
    domain::Task<std::vector<domain::LocalReplay>> list_local_replays() override;
    // Removes the first matching file, then asks for a rescan (its answer
    // is ignored).
    domain::Task<domain::Unit> delete_replay(std::int64_t game_id) override;

private:
    LcuDeadlines deadlines_;
};

} // namespace quorvane::infrastructure::lcu

namespace quorvane::json {

template <>
struct Record<infrastructure::lcu::ReplayConfigurationDto> {
    using T = infrastructure::lcu::ReplayConfigurationDto;
    static constexpr std::string_view name = "ReplayConfigurationDto";
    static constexpr auto fields = std::make_tuple(
        required("gameVersion", &T::game_version),
        defaulted("isReplaysEnabled", &T::is_replays_enabled),
        defaulted("isPlayingGame", &T::is_playing_game),
        defaulted("isPlayingReplay", &T::is_playing_replay),
        defaulted("minutesUntilReplayConsideredLost", &T::minutes_until_replay_considered_lost));
};

template <>
struct Record<infrastructure::lcu::ReplayMetadataDto> {
    using T = infrastructure::lcu::ReplayMetadataDto;
    static constexpr std::string_view name = "ReplayMetadataDto";
    static constexpr auto fields = std::make_tuple(
        required("gameId", &T::game_id),
        defaulted("downloadProgress", &T::download_progress),
        required("state", &T::state));
};

} // namespace quorvane::json
