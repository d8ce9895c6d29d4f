/*
 * Stops the recorder, builds the metadata of a clip from what it returns and saves that through
 * the clip store, handing the clip back to the caller.
 */
#include "application/use_cases/match_recording.hpp"
#include "base/try.hpp"

namespace quorvane::application {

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
    QV_CO_TRY(stopped, co_await recorder->stop());
    // An empty optional is not an error: the result is a success without a clip, and nothing is
    // saved.
    if (!*stopped) co_return std::optional<domain::ClipMetadata>{};
    domain::ClipMetadata clip = clip_of(**stopped, game_id);
    // A failed save returns the store's error in place of the clip, although the recorder has
    // already been stopped.
    if (auto saved = clip_store->save_clip(clip); !saved) co_return std::unexpected(saved.error());
    co_return std::optional<domain::ClipMetadata>(std::move(clip));
}

} // namespace quorvane::application
