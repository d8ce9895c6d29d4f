#pragma once
// Starting and stopping the recording of a match: the recording watcher and
// the recording commands share these two, and through them the one recorder.
// Neither logs, retries or keeps state; a port's failure reaches the caller
// as the port reported it.

#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::application {

// Loads the studio settings and starts a capture under `match_id` with them.
// With the encoder setting "auto", the encoder is chosen here, anew for every
// start (the stored setting stays auto): the first of nvenc, amf and qsv that
// ffmpeg lists and that passes a one-frame trial encode, else x264. A failed
// detection fails the start before anything runs; a failed trial only moves
// on to the next candidate.
boost::asio::awaitable<domain::Result<domain::Unit>> start_match_recording(
    std::string match_id, std::shared_ptr<domain::StudioSettingsPort> settings,
    std::shared_ptr<domain::EncoderDetectorPort> detector, std::shared_ptr<domain::RecorderPort> recorder);

// Stops the running capture, whoever started it, and saves its clip.json:
// gameId as given (null when absent), times, duration, size, encoder,
// resolution and frame rate as captured, source recorded, not a favourite,
// no events. Absent, with no other port called, when nothing was recording.
// A failed save leaves the video in its folder without a clip.json.
boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> stop_match_recording(
    std::optional<std::int64_t> game_id, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store);

// The description saved for a stopped capture.
domain::ClipMetadata clip_of(const domain::StoppedRecording& stopped, std::optional<std::int64_t> game_id);

} // namespace quorvane::application
