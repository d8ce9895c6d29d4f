#pragma once
// The settings file, settings.json, behind the three ports that keep user
// data in it: the cached summoner, the replay perspectives and the studio
// settings. Each adapter reaches the file's store through its application
// handle on every call, so all of them share the one in-memory store.

#include "domain/ports.hpp"
#include "platform/application.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane::infrastructure {

inline constexpr const char* kSettingsFileName = "settings.json";
inline constexpr std::string_view kCachedSummonerKey = "cached_summoner";
inline constexpr std::string_view kReplayPerspectivesKey = "replay_perspectives";
inline constexpr std::string_view kStudioSettingsKey = "studio_settings";

class SettingsStoreAdapter final : public domain::SummonerCachePort,
                                   public domain::ReplayPerspectivePort,
                                   public domain::StudioSettingsPort {
public:
    explicit SettingsStoreAdapter(platform::AppHandle app) : app_(std::move(app)) {}

    // SummonerCachePort
    domain::Result<std::optional<domain::CurrentSummonerInfo>> load_cached_summoner() override;
    domain::Result<domain::Unit> save_cached_summoner(const domain::CurrentSummonerInfo& summoner) override;

    // ReplayPerspectivePort
    domain::Result<std::map<std::int64_t, std::pair<std::string, std::string>>> get_replay_perspectives() override;
    domain::Result<domain::Unit> save_replay_perspective(std::int64_t game_id, const std::string& game_name,
                                                         const std::string& tag_line) override;

    // StudioSettingsPort
    domain::Result<domain::StudioSettings> load_settings() override;
    domain::Result<domain::Unit> save_settings(const domain::StudioSettings& settings) override;

private:
    platform::AppHandle app_;
};

// The lenient reading of a stored `cached_summoner` value: none unless it is
// an object with a text `puuid`; other bad parts read as empty texts and 0.
std::optional<domain::CurrentSummonerInfo> read_cached_summoner(const boost::json::value& v);

// A `replay_perspectives` key: an optional '+' or '-' and one or more digits,
// nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parse_game_id_key(std::string_view key);

// The perspectives of a stored `replay_perspectives` value (entries whose key
// does not parse or whose names are not two non-empty texts are skipped).
std::map<std::int64_t, std::pair<std::string, std::string>> read_replay_perspectives(const boost::json::value& v);

} // namespace quorvane::infrastructure
