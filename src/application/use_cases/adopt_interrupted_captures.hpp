#pragma once
// The captures that a crash or a power loss cut short become clips of the
// library when the program starts again, before the watcher records
// anything: their video made whole by the recorder, and a clip.json with the
// video's real length and size, the game id of their id, source recorded
// (imported for an "IMPORT-" folder, an import that died before its
// clip.json), and as their timeline the live events the watcher had kept
// beside the video (live-events.json, removed once the clip.json holds
// them) and the bookmarks set during the capture, placed as at a match's
// normal end.
//
// A capture whose folder is still locked at start (the ffmpeg of the
// program that has just died is finishing its file, usually a few seconds)
// is adopted a little later, by adopt_released_captures, as soon as its lock
// is free.

#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace quorvane::application {

// One INFO line per adopted clip; a failure is a WARN and the video stays
// where it is, without a clip.json, for the next start to try again. The ids
// adopted, in the order of the recorder's answer.
boost::asio::awaitable<std::vector<std::string>> adopt_interrupted_captures(
    std::shared_ptr<domain::StudioSettingsPort> settings, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store);

struct AdoptRetry {
    std::chrono::milliseconds period{1000};
    // How long the folders still being written are waited for; those still
    // held then are left to the next start.
    std::chrono::milliseconds limit{120'000};
};

// After adopt_interrupted_captures: asks the recorder every `period` to try
// the folders it found still being written, and adopts each one as at start
// (same clip.json, same timeline, same INFO line) once released. Returns
// when none is left or `limit` has passed; each try only tests the locks,
// so no thread waits. The ids adopted, in adoption order.
boost::asio::awaitable<std::vector<std::string>> adopt_released_captures(
    std::shared_ptr<domain::RecorderPort> recorder, std::shared_ptr<domain::ClipStorePort> clip_store,
    AdoptRetry retry = {});

} // namespace quorvane::application
