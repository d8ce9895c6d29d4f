#pragma once
// Stand-in adapters for ports whose real adapters are not part of this build
// yet. Each answers as the real adapter does when its peer is absent.

#include "domain/ports.hpp"

#include <memory>

namespace quorvane::infrastructure::empty {

std::shared_ptr<domain::StatsApiPort> stats_api();
std::shared_ptr<domain::LcuPort> lcu();
std::shared_ptr<domain::ReplayPort> replays();
std::shared_ptr<domain::EncoderDetectorPort> encoder_detector();
std::shared_ptr<domain::RecorderPort> recorder();
std::shared_ptr<domain::ClipStorePort> clip_store();
std::shared_ptr<domain::LiveClientPort> live_client();
std::shared_ptr<domain::ClipExtractorPort> clip_extractor();
std::shared_ptr<domain::OverlayPort> overlay();

} // namespace quorvane::infrastructure::empty
