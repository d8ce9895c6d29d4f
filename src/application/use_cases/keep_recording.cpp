#include "application/use_cases/keep_recording.hpp"

#include "application/use_cases/match_recording.hpp"
#include "domain/clip_id.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorvane::application {

boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    while (recorder->capture_or_start()) {
        timer.expires_after(poll);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
}

boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch) {
    if (ports.recorder && ports.recorder->capture_or_start()) {
        auto kept = co_await stop_keeping_match(ports.watched, ports.recorder, ports.clip_store,
                                                UnwatchedGameId::FromClipId);
        if (!kept)
            co_return std::unexpected("restart refused: the running capture could not be stopped: " +
                                      kept.error().display());
    }
    co_return relaunch();
}

std::optional<std::int64_t> game_id_of_clip(const std::string& clip_id) {
    const auto parsed = domain::parse_match_clip_id(clip_id);
    if (!parsed) return std::nullopt;
    return parsed->game_id;
}

} // namespace quorvane::application
