#include "application/use_cases/match_recording.hpp"
#include "application/use_cases/finalize_clip_events.hpp"
#include "application/use_cases/keep_recording.hpp"
#include "base/logging.hpp"
#include "base/try.hpp"

namespace quorvane::application {

namespace {
constexpr std::string_view kModule = "quorvane_lib::application::use_cases::stop_match_recording";
constexpr std::string_view kTarget = "studio.watcher";
} // namespace

domain::ClipMetadata clip_of(const domain::StoppedRecording& stopped, std::optional<std::int64_t> game_id) {
    domain::ClipMetadata clip;
    clip.match_id = stopped.match_id;
    clip.game_id = game_id;
    clip.started_at = stopped.started_at;
    clip.ended_at = stopped.ended_at;
    clip.duration_s = stopped.duration_s;
    clip.size_bytes = stopped.size_bytes;
    clip.encoder = stopped.encoder;
    clip.resolution = stopped.resolution;
    clip.fps = stopped.fps;
    clip.source = domain::ClipSource::Recorded;
    clip.favorite = false;
    return clip;
}

boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> stop_match_recording(
    std::optional<std::int64_t> game_id, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store) {
    const domain::RecorderPort::StopUnderWay under_way(*recorder);
    QV_CO_TRY(stopped, co_await recorder->stop());
    if (!*stopped) co_return std::optional<domain::ClipMetadata>{};
    domain::ClipMetadata clip = clip_of(**stopped, game_id);
    if (auto saved = clip_store->save_clip_in((*stopped)->folder, clip); !saved) co_return std::unexpected(saved.error());
    co_return std::optional<domain::ClipMetadata>(std::move(clip));
}

boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> stop_keeping_match(
    std::shared_ptr<WatchedMatchSlot> watched, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store, UnwatchedGameId unwatched) {
    // Until the timeline is written too: an ending waits for all of it.
    const domain::RecorderPort::StopUnderWay under_way(*recorder);
    // Claimed as the capture is taken, not once ffmpeg has finished and the
    // indexed copy is made: a watcher's stop at the match's end meanwhile
    // finds no capture, and must not find the match either and drop it. Only
    // the match of the capture really taken lends it its game id and events.
    std::optional<WatchedMatch> match;
    domain::RecorderPort::OnTake claim = [&match, watched](const std::string& match_id) {
        if (watched) match = watched->take_for(match_id);
    };
    QV_CO_TRY(stopped, co_await recorder->stop_claiming(claim));
    if (!*stopped) co_return std::optional<domain::ClipMetadata>{};
    const domain::StoppedRecording& capture = **stopped;
    std::optional<std::int64_t> game_id;
    if (match) game_id = match->game_id;
    else if (unwatched == UnwatchedGameId::FromClipId) game_id = game_id_of_clip(capture.match_id);
    domain::ClipMetadata clip = clip_of(capture, game_id);
    if (auto saved = clip_store->save_clip_in(capture.folder, clip); !saved) co_return std::unexpected(saved.error());
    if (match) {
        auto finalized = finalize_clip_events(clip_store, clip.match_id, clip.duration_s, match->events,
                                              match->game_time_base.value_or(0.0), match->local_player.value_or(""),
                                              capture.folder);
        if (!finalized) {
            log::warn_t(kModule, kTarget, "event finalize failed: {}", finalized.error().display());
        } else if (auto removed = clip_store->remove_live_timeline_in(capture.folder, clip.match_id); !removed) {
            // The clip.json holds the timeline; the kept copy only takes room.
            log::warn_t(kModule, kTarget, "{}", removed.error().display());
        }
    }
    co_return std::optional<domain::ClipMetadata>(std::move(clip));
}

} // namespace quorvane::application
