#pragma once
// What the recording watcher knows of the match it records, held where the
// program's endings (main window closed, SIGTERM/SIGINT, restart) reach it
// too: whoever stops that match's capture keeps its game id and the live
// timeline collected so far, as the watcher's own stop at the match's end.

#include "domain/lcu.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::domain {

struct WatchedMatch {
    // The id of the capture that records the match (its clip id).
    std::string clip_id;
    std::optional<std::int64_t> game_id;
    // 1 for the game's first clip; from 2 on, the rest of a match recorded
    // after a reconnect or a restart (its own clip, its own timeline).
    std::uint32_t part = 1;
    // The game clock, in seconds, at the first frame of the video.
    std::optional<double> game_time_base;
    std::vector<LiveEvent> events;
    std::optional<std::string> local_player;
    std::int64_t last_event_id = -1;
    // When the start succeeded (steady clock).
    std::chrono::steady_clock::time_point started;
};

// One watched match at a time, behind a lock; each operation is short.
class WatchedMatchSlot {
public:
    void put(WatchedMatch match) {
        std::lock_guard lock(mutex_);
        match_ = std::move(match);
    }
    std::optional<WatchedMatch> snapshot() const {
        std::lock_guard lock(mutex_);
        return match_;
    }
    // The held match without its events (which only grow): what a poll
    // needs, without copying the whole timeline every cycle.
    std::optional<WatchedMatch> peek() const {
        std::lock_guard lock(mutex_);
        if (!match_) return std::nullopt;
        WatchedMatch out;
        out.clip_id = match_->clip_id;
        out.game_id = match_->game_id;
        out.part = match_->part;
        out.game_time_base = match_->game_time_base;
        out.local_player = match_->local_player;
        out.last_event_id = match_->last_event_id;
        out.started = match_->started;
        return out;
    }
    // Lets `change` edit the held match when it is still the one of
    // `clip_id`; false (nothing called) when it was taken meanwhile.
    bool update(const std::string& clip_id, const std::function<void(WatchedMatch&)>& change) {
        std::lock_guard lock(mutex_);
        if (!match_ || match_->clip_id != clip_id) return false;
        change(*match_);
        return true;
    }
    // The held match when it is the one of `clip_id`; otherwise it stays.
    std::optional<WatchedMatch> take_for(const std::string& clip_id) {
        std::lock_guard lock(mutex_);
        if (!match_ || match_->clip_id != clip_id) return std::nullopt;
        return std::exchange(match_, std::nullopt);
    }

private:
    mutable std::mutex mutex_;
    std::optional<WatchedMatch> match_;
};

} // namespace quorvane::domain
