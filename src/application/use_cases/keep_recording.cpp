#include "application/use_cases/keep_recording.hpp"

#include "application/use_cases/match_recording.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <charconv>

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
    constexpr std::string_view kPrefix = "EUW1_";
    if (clip_id.rfind(kPrefix, 0) != 0 || clip_id.size() == kPrefix.size()) return std::nullopt;
    std::int64_t id = 0;
    const char* first = clip_id.data() + kPrefix.size();
    const char* last = clip_id.data() + clip_id.size();
    auto [end, ec] = std::from_chars(first, last, id);
    if (ec != std::errc() || end != last || id < 0) return std::nullopt;
    return id;
}

} // namespace quorvane::application
