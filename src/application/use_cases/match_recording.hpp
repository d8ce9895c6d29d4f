#pragma once
// Starting and stopping the recording of a match: the recording watcher and
// the recording commands share these two, and through them the one recorder.
// Neither logs, retries or keeps state; a port's failure reaches the caller
// as the port reported it.

#include "domain/watched_match.hpp"
#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::application {

using domain::WatchedMatch;
using domain::WatchedMatchSlot;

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
// A failed save leaves the video in its folder without a clip.json. The
// clip.json goes to the folder the capture started in. The recorder counts
// the stop as under way until the clip is saved.
boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> stop_match_recording(
    std::optional<std::int64_t> game_id, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store);

// How a stop that finds no watched match for the capture it stopped fills
// the game id: null, or from a watcher's clip id ("EUW1_<id>").
enum class UnwatchedGameId { Null, FromClipId };

// Stops the running capture, whoever started it, and keeps it as the
// watcher's end of a match does: clip.json with the game id of the watched
// match that the capture records, then that match's live events and the
// capture's bookmarks as the clip's event timeline. The match is claimed in
// the same step as the recorder takes the capture, so a second stop while
// this one finishes (the watcher's at the match's end) finds neither. A
// capture that no watched match claims gets its game id by `unwatched` and
// no live events.
// Once the clip.json holds the timeline, the copy the recorder kept beside
// the video for a crash (live-events.json) is removed. A failed timeline is
// logged; the clip stays saved (and the kept copy too). The description given
// back is the one saved before the timeline. Absent when nothing was
// recording; a start still under way is waited for and stopped. The
// recorder counts the stop as under way until the timeline is written.
boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> stop_keeping_match(
    std::shared_ptr<WatchedMatchSlot> watched, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store, UnwatchedGameId unwatched = UnwatchedGameId::Null);

// The description saved for a stopped capture.
domain::ClipMetadata clip_of(const domain::StoppedRecording& stopped, std::optional<std::int64_t> game_id);

} // namespace quorvane::application
