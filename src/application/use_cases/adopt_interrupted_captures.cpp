/*
 * Turns captures that were cut short into clips, working on what the recorder reports. Both
 * coroutines hand each reported capture to the same helper, which writes clip.json first and then
 * settles the events from the timeline kept during the match. One makes a single pass and needs
 * the stored settings; the other repeats its pass while captures are still held, up to a time
 * limit. Port errors are logged rather than returned, so the caller sees just the match ids whose
 * clip.json was written.
 */
#include "application/use_cases/adopt_interrupted_captures.hpp"

#include "application/use_cases/finalize_clip_events.hpp"
#include "application/use_cases/keep_recording.hpp"
#include "application/use_cases/match_recording.hpp"
#include "base/logging.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorvane::application {

namespace {
constexpr std::string_view kModule = "quorvane_lib::application::use_cases::adopt_interrupted_captures";
constexpr std::string_view kTarget = "studio.recorder";

// The clip.json and timeline of one capture cut short; false when its
// clip.json could not be written.
bool adopt_capture(const std::shared_ptr<domain::ClipStorePort>& clip_store,
                   const domain::InterruptedCapture& capture) {
    domain::ClipMetadata clip = clip_of(capture, game_id_of_clip(capture.match_id));
    // An import that died between its copy and its clip.json leaves the
    // same folder as a capture cut short.
    if (capture.match_id.starts_with("IMPORT-")) clip.source = domain::ClipSource::Imported;
    // Comes before any work on events: if it fails, the kept timeline is neither read nor removed,
    // and the id stays out of the result.
    if (auto saved = clip_store->save_clip_in(capture.folder, clip); !saved) {
        log::warn_t(kModule, kTarget, "cannot adopt {}: {}", capture.match_id, saved.error().display());
        return false;
    }
    // What the watcher had kept of the match, and the bookmarks; a kept
    // timeline that cannot be read leaves the bookmarks alone.
    domain::LiveTimeline live;
    // Three outcomes: an error, success with nothing kept, or a timeline. Only the last fills
    // `live`; the other two go on with no events, a time base of 0.0 and an empty player name.
    auto kept = clip_store->read_live_timeline_in(capture.folder, clip.match_id);
    if (!kept) log::warn_t(kModule, kTarget, "live events of {} not read: {}", clip.match_id, kept.error().display());
    else if (*kept) live = std::move(**kept);
    auto events = finalize_clip_events(clip_store, clip.match_id, clip.duration_s, live.events,
                                       live.game_time_base.value_or(0.0), live.local_player.value_or(""),
                                       capture.folder);
    if (!events) {
        log::warn_t(kModule, kTarget, "event finalize failed: {}", events.error().display());
    } else if (kept && *kept) {
        // Removed only once the events are finalized from it; after a failed finalize it stays in
        // the folder.
        if (auto removed = clip_store->remove_live_timeline_in(capture.folder, clip.match_id); !removed)
            log::warn_t(kModule, kTarget, "{}", removed.error().display());
    }
    log::info_t(kModule, kTarget, "adopted interrupted capture {} ({}s, {} bytes)", clip.match_id, clip.duration_s,
                clip.size_bytes);
    // Event failures still count as adopted, since clip.json is already written.
    return true;
}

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
    // A capture that fails is skipped and the rest are still tried.
    for (const domain::InterruptedCapture& capture : *found)
        if (adopt_capture(clip_store, capture)) adopted.push_back(capture.match_id);
    co_return adopted;
}

boost::asio::awaitable<std::vector<std::string>> adopt_released_captures(
    std::shared_ptr<domain::RecorderPort> recorder, std::shared_ptr<domain::ClipStorePort> clip_store,
    AdoptRetry retry) {
    std::vector<std::string> adopted;
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    const auto until = std::chrono::steady_clock::now() + retry.limit;
    for (;;) {
        auto released = co_await recorder->recover_released();
        if (!released) {
            log::warn_t(kModule, kTarget, "interrupted captures not looked for: {}", released.error().display());
            co_return adopted;
        }
        for (const domain::InterruptedCapture& capture : released->adopted)
            if (adopt_capture(clip_store, capture)) adopted.push_back(capture.match_id);
        if (released->still_held == 0) co_return adopted;
        // Checked after a pass, so even a zero limit gets one. With a limit of 10 s, a period of 3
        // s and quick passes, they run at about 0, 3, 6, 9 and 12 s, the last one past the limit.
        if (std::chrono::steady_clock::now() >= until) {
            log::info_t(kModule, kTarget, "{} interrupted capture(s) still being written; adopted at the next start",
                        released->still_held);
            co_return adopted;
        }
        // Set again after each pass, so the period counts from the end of the work and passes
        // never overlap.
        timer.expires_after(retry.period);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
}

} // namespace quorvane::application
