#pragma once

#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace quorvane::application {

struct WatcherPorts {
    std::shared_ptr<domain::LcuPort> lcu;
    std::shared_ptr<domain::StudioSettingsPort> settings;
    std::shared_ptr<domain::EncoderDetectorPort> encoder_detector;
    std::shared_ptr<domain::RecorderPort> recorder;
    std::shared_ptr<domain::ClipStorePort> clip_store;
    std::shared_ptr<domain::LiveClientPort> live_client;
    std::shared_ptr<domain::OverlayPort> overlay;
};

// The background watcher that records every match from start to end.
boost::asio::awaitable<void> run_match_recording_watcher(WatcherPorts ports);

} // namespace quorvane::application
