#pragma once
// The application state: one shared handle per port, built once by setup and
// never changed afterwards, and the match the recording watcher records,
// which the program's endings read to keep its timeline.

#include "domain/watched_match.hpp"
#include "domain/ports.hpp"

#include <memory>

namespace quorvane::presentation {

struct AppState {
    std::shared_ptr<domain::StatsApiPort> stats_api;
    std::shared_ptr<domain::LcuPort> lcu;
    std::shared_ptr<domain::ReplayPort> replays;
    std::shared_ptr<domain::ReplayPerspectivePort> replay_perspectives;
    std::shared_ptr<domain::SummonerCachePort> summoner_cache;
    std::shared_ptr<domain::StudioSettingsPort> studio_settings;
    std::shared_ptr<domain::EncoderDetectorPort> encoder_detector;
    std::shared_ptr<domain::RecorderPort> recorder;
    std::shared_ptr<domain::ClipStorePort> clip_store;
    std::shared_ptr<domain::LiveClientPort> live_client;
    std::shared_ptr<domain::ClipExtractorPort> clip_extractor;
    std::shared_ptr<domain::OverlayPort> overlay;
    // Filled by the watcher; the handle itself never changes.
    std::shared_ptr<domain::WatchedMatchSlot> watched_match;
};

} // namespace quorvane::presentation
