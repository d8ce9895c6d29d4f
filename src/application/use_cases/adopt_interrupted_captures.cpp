#include "application/use_cases/adopt_interrupted_captures.hpp"

#include "application/use_cases/finalize_clip_events.hpp"
#include "application/use_cases/keep_recording.hpp"
#include "base/logging.hpp"

namespace quorvane::application {

namespace {
constexpr std::string_view kModule = "quorvane_lib::application::use_cases::adopt_interrupted_captures";
constexpr std::string_view kTarget = "studio.recorder";
} // namespace

boost::asio::awaitable<std::vector<std::string>> adopt_interrupted_captures(
    std::shared_ptr<domain::StudioSettingsPort> settings_port, std::shared_ptr<domain::RecorderPort> recorder,
    std::shared_ptr<domain::ClipStorePort> clip_store) {
    std::vector<std::string> adopted;
    auto settings = settings_port->load_settings();
    if (!settings) {
        log::warn_t(kModule, kTarget, "interrupted captures not looked for: {}", settings.error().display());
        co_return adopted;
    }
    auto found = co_await recorder->recover_interrupted(*settings);
    if (!found) {
        log::warn_t(kModule, kTarget, "interrupted captures not looked for: {}", found.error().display());
        co_return adopted;
    }
    for (const domain::InterruptedCapture& capture : *found) {
        domain::ClipMetadata clip;
        clip.match_id = capture.match_id;
        clip.game_id = game_id_of_clip(capture.match_id);
        clip.started_at = capture.started_at;
        clip.ended_at = capture.ended_at;
        clip.duration_s = capture.duration_s;
        clip.size_bytes = capture.size_bytes;
        clip.encoder = capture.encoder;
        clip.resolution = capture.resolution;
        clip.fps = capture.fps;
        clip.source = domain::ClipSource::Recorded;
        clip.favorite = false;
        if (auto saved = clip_store->save_clip(clip); !saved) {
            log::warn_t(kModule, kTarget, "cannot adopt {}: {}", capture.match_id, saved.error().display());
            continue;
        }
        // The bookmarks saved during the capture; the live events it had
        // collected died with the program.
        auto events = finalize_clip_events(clip_store, clip.match_id, clip.duration_s, {}, 0.0, "");
        if (!events) log::warn_t(kModule, kTarget, "event finalize failed: {}", events.error().display());
        log::info_t(kModule, kTarget, "adopted interrupted capture {} ({}s, {} bytes)", clip.match_id, clip.duration_s,
                    clip.size_bytes);
        adopted.push_back(clip.match_id);
    }
    co_return adopted;
}

} // namespace quorvane::application
