/*
 * Plain value types for a game's replay, and the JSON mapping of three of them. Each Record
 * specialisation pairs a JSON key with a member pointer, so a renamed or added member needs its
 * field tuple changed too. ReplayState and ReplayMetadata get no mapping in this header. Equality
 * is defaulted and compares member by member.
 */
#pragma once
// League client replay records.

#include "json/record.hpp"

#include <cstdint>
#include <string>

namespace quorvane::domain {

struct ReplayConfig {
    std::string game_version;
    bool is_replays_enabled = false;
    bool is_playing_game = false;
    bool is_playing_replay = false;
    std::int64_t minutes_until_lost = 0;
    friend bool operator==(const ReplayConfig&, const ReplayConfig&) = default;
};

enum class ReplayState {
    Found, Watch, Download, RetryDownload, Downloading, Checking,
    Incompatible, MissingOrExpired, Lost, Unsupported, Other,
};

struct ReplayMetadata {
    std::int64_t game_id = 0;
    // Starts as Other, so a value nobody has filled in does not claim that a replay was found or
    // can be watched.
    ReplayState state = ReplayState::Other;
    std::int32_t download_progress = 0;
    friend bool operator==(const ReplayMetadata&, const ReplayMetadata&) = default;
};

// One .rofl file of the client's replay folder.
struct LocalReplay {
    std::int64_t game_id = 0;
    std::uint64_t size_bytes = 0;
    // Milliseconds, as both the member name and the JSON key `modifiedAtMs` say; keep the unit
    // when filling it.
    std::int64_t modified_at_ms = 0;
    friend bool operator==(const LocalReplay&, const LocalReplay&) = default;
};

// The Riot ID from whose point of view a replay was saved.
struct ReplayPerspective {
    std::int64_t game_id = 0;
    std::string game_name;
    std::string tag_line;
    friend bool operator==(const ReplayPerspective&, const ReplayPerspective&) = default;
};

} // namespace quorvane::domain

namespace quorvane::json {

template <>
struct Record<domain::ReplayConfig> {
    using T = domain::ReplayConfig;
    static constexpr std::string_view name = "ReplayConfig";
    // None of these keys is marked omittable, unlike `gameMonitor` in studio.hpp.
    static constexpr auto fields = std::make_tuple(
        required("gameVersion", &T::game_version),
        required("isReplaysEnabled", &T::is_replays_enabled),
        required("isPlayingGame", &T::is_playing_game),
        required("isPlayingReplay", &T::is_playing_replay),
        required("minutesUntilLost", &T::minutes_until_lost));
};

template <>
struct Record<domain::LocalReplay> {
    using T = domain::LocalReplay;
    static constexpr std::string_view name = "LocalReplay";
    static constexpr auto fields = std::make_tuple(
        required("gameId", &T::game_id),
        required("sizeBytes", &T::size_bytes),
        required("modifiedAtMs", &T::modified_at_ms));
};

template <>
struct Record<domain::ReplayPerspective> {
    using T = domain::ReplayPerspective;
    static constexpr std::string_view name = "ReplayPerspective";
    // The Riot ID is kept as its two parts, without a joining `#`.
    static constexpr auto fields = std::make_tuple(
        required("gameId", &T::game_id),
        required("gameName", &T::game_name),
        required("tagLine", &T::tag_line));
};

} // namespace quorvane::json
