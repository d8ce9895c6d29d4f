#pragma once
// The background watcher that records every match without being asked: it
// polls the League client's game flow; when the phase becomes "InProgress"
// it starts a capture and shows the start toast, while the phase stays there
// it learns the game-time base and the local player and collects the game's
// live events, and when the phase leaves it, it stops the capture, shows the
// end toast and writes the clip's event timeline.
//
// A game seen again after its clip began (the client reconnected, or the
// program was started again during the match) is recorded on as a clip of
// its own, "EUW1_<gameId>-2", "-3", ...: the first free id whose folder does
// not exist or is empty. Its timeline holds the live events from its own
// start on, at offsets from that start.
//
// After every poll that learned something (the game-time base, the local
// player, new events) the recorder keeps all of it beside the capture's
// video (live-events.json): when the program dies, the adoption at the next
// start builds the clip's timeline from it as the match's end would have.
//
// The loop sleeps one period (2 s) before every cycle, the first included,
// and runs the cycles one after another: a slow cycle (a start with encoder
// detection, a stop that waits for ffmpeg) delays the next, and two never
// overlap. No failure ends it; it runs until the process ends.

#include "domain/lcu.hpp"
#include "domain/watched_match.hpp"
#include "domain/ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::application {

using domain::WatchedMatch;
using domain::WatchedMatchSlot;

struct WatcherPorts {
    std::shared_ptr<domain::LcuPort> lcu;
    std::shared_ptr<domain::StudioSettingsPort> settings;
    std::shared_ptr<domain::EncoderDetectorPort> encoder_detector;
    std::shared_ptr<domain::RecorderPort> recorder;
    std::shared_ptr<domain::ClipStorePort> clip_store;
    std::shared_ptr<domain::LiveClientPort> live_client;
    std::shared_ptr<domain::OverlayPort> overlay;
};

struct WatcherOptions {
    std::chrono::milliseconds period{2000};
    // The clock that measures how long the capture has run when the game's
    // clock is first read; tests replace it.
    std::function<std::chrono::steady_clock::time_point()> steady_now = [] { return std::chrono::steady_clock::now(); };
    // How long the base waits for the recorder to know the video's first frame.
    std::chrono::milliseconds first_frame_wait{15000};
};

struct WatcherState {
    // Whether the phase was "InProgress" at the end of the last complete cycle.
    bool was_in_progress = false;
    // From the start of a capture until its stop; shared with the program's
    // endings, which may stop the capture (and take the match) meanwhile.
    std::shared_ptr<WatchedMatchSlot> watched = std::make_shared<WatchedMatchSlot>();

    // The watched match as it stands.
    std::optional<WatchedMatch> match() const { return watched->snapshot(); }
};

// One poll cycle, without the sleep before it.
//
// The game-time base is the game clock t at its first successful read minus
// the seconds the capture's video has run by then: "InProgress" covers the
// loading screen, and the game's API answers only once the game is on
// screen, so t alone would place every event early in the video by the
// loading time. The video runs from its first frame, which the recorder
// reports (RecorderPort::video_start): on a loaded machine it comes seconds
// after the start returned. While the recorder awaits that frame the base
// waits too, at most `first_frame_wait`; a recorder that cannot tell, or a
// frame that never comes, leaves the start's return as the video's start.
boost::asio::awaitable<void> watcher_cycle(const WatcherPorts& ports, WatcherState& state,
                                           const WatcherOptions& options = {});

// The loop: sleep(period); cycle(); for ever. The watched match is kept in
// `watched` (a slot of its own when none is given).
boost::asio::awaitable<void> run_match_recording_watcher(WatcherPorts ports, WatcherOptions options = {},
                                                         std::shared_ptr<WatchedMatchSlot> watched = nullptr);

} // namespace quorvane::application
