/*
 * Ends or waits out captures by polling the recorder, so that a clip is saved before the program
 * goes on to exit or restart. Both endings follow the same order: stop the running capture through
 * stop_keeping_match, then give stops begun elsewhere a bounded time to finish. They differ on
 * failure: keep_captures_before_end still waits and hands the error back, while
 * restart_keeping_capture gives up before relaunching. The waits sleep on a timer of the current
 * executor, so they block no thread.
 */
#include "application/use_cases/keep_recording.hpp"

#include "application/use_cases/match_recording.hpp"
#include "base/logging.hpp"
#include "domain/clip_id.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorvane::application {

namespace {
constexpr std::string_view kModule = "quorvane_lib::application::use_cases::keep_recording";
constexpr auto kStopPoll = std::chrono::milliseconds(50);
} // namespace

boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    // Both conditions are needed, since a stop may still be saving once the capture itself is
    // over. An idle recorder returns at once; there is no time limit.
    while (recorder->capture_or_start() || recorder->stop_under_way()) {
        timer.expires_after(poll);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
}

boost::asio::awaitable<bool> wait_for_stops(std::shared_ptr<domain::RecorderPort> recorder,
                                            std::chrono::milliseconds limit) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    // A steady clock keeps the limit right when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (recorder->stop_under_way()) {
        // The recorder is asked first, so a stop that has finished by the deadline still counts as
        // saved. The limit can be overrun by about one poll.
        if (std::chrono::steady_clock::now() >= until) co_return false;
        timer.expires_after(kStopPoll);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
    co_return true;
}

namespace {

boost::asio::awaitable<void> wait_for_other_stops(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds limit) {
    if (!recorder->stop_under_way()) co_return;
    log::info(kModule, "waiting for a recording being stopped to be saved");
    const bool saved = co_await wait_for_stops(recorder, limit);
    if (!saved)
        log::warn(kModule, "a recording being stopped was not saved within {} s; ending anyway",
                  std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

} // namespace

boost::asio::awaitable<domain::Result<std::optional<domain::ClipMetadata>>> keep_captures_before_end(
    CapturePorts ports, std::chrono::milliseconds limit) {
    domain::Result<std::optional<domain::ClipMetadata>> kept = std::optional<domain::ClipMetadata>{};
    // No recorder means nothing to keep: a success holding no clip.
    if (!ports.recorder) co_return kept;
    if (ports.clip_store && ports.recorder->capture_or_start()) {
        kept = co_await stop_keeping_match(ports.watched, ports.recorder, ports.clip_store,
                                           UnwatchedGameId::FromClipId);
    }
    // Runs even when the stop above failed, as other clips may still be being written.
    co_await wait_for_other_stops(ports.recorder, limit);
    co_return kept;
}

boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch, std::chrono::milliseconds limit) {
    if (ports.recorder && ports.recorder->capture_or_start()) {
        auto kept = co_await stop_keeping_match(ports.watched, ports.recorder, ports.clip_store,
                                                UnwatchedGameId::FromClipId);
        if (!kept)
            co_return std::unexpected("restart refused: the running capture could not be stopped: " +
                                      kept.error().display());
    }
    // Running out of time only logs a warning; the relaunch follows all the same.
    if (ports.recorder) co_await wait_for_other_stops(ports.recorder, limit);
    co_return relaunch();
}

std::optional<std::int64_t> game_id_of_clip(const std::string& clip_id) {
    // Only the game id is kept, so every part of one match gives the same number.
    const auto parsed = domain::parse_match_clip_id(clip_id);
    if (!parsed) return std::nullopt;
    return parsed->game_id;
}

} // namespace quorvane::application
