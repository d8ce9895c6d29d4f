#pragma once
// The captures that a crash or a power loss cut short become clips of the
// library when the program starts again, before the watcher records
// anything: their video made whole by the recorder, and a clip.json with the
// video's real length and size, the game id of their id, source recorded,
// and the bookmarks set during the capture as their timeline.

#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <vector>

namespace quorvane::application {

// One INFO line per adopted clip; a failure is a WARN and the video stays
// where it is, without a clip.json, for the next start to try again. The ids
// adopted, in the order of the recorder's answer.
boost::asio::awaitable<std::vector<std::string>> adopt_interrupted_captures(
    std::shared_ptr<domain::StudioSettingsPort> settings, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store);

} // namespace quorvane::application
