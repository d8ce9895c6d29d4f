#include "application/use_cases/keep_recording.hpp"

#include "base/runtime.hpp"
#include "base/try.hpp"

#include <boost/asio/steady_timer.hpp>

#include <charconv>

namespace quorvane::application {

domain::Task<std::optional<domain::ClipMetadata>> stop_and_keep_recording(CapturePorts ports,
                                                                           std::optional<std::int64_t> game_id) {
    QV_CO_TRY(stopped, co_await ports.recorder->stop());
    if (!*stopped) co_return std::optional<domain::ClipMetadata>{};
    auto settings_port = ports.settings;
    auto settings = co_await base::blocking([&] { return settings_port->load_settings(); });
    if (!settings) co_return std::unexpected(std::move(settings.error()));
    const auto& s = **stopped;
    domain::ClipMetadata clip;
    clip.match_id = s.match_id;
    clip.game_id = game_id;
    clip.started_at = s.started_at;
    clip.ended_at = s.ended_at;
    clip.duration_s = s.duration_s;
    clip.size_bytes = s.size_bytes;
    clip.encoder = s.encoder;
    clip.resolution = settings->resolution;
    clip.fps = settings->fps;
    clip.source = domain::ClipSource::Recorded;
    auto store = ports.clip_store;
    auto saved = co_await base::blocking([&] { return store->save_clip(clip); });
    if (!saved) co_return std::unexpected(std::move(saved.error()));
    co_return std::optional<domain::ClipMetadata>(std::move(clip));
}

boost::asio::awaitable<void> wait_for_capture_end(std::shared_ptr<domain::RecorderPort> recorder,
                                                  std::chrono::milliseconds poll) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    while (recorder->recording_state().running) {
        timer.expires_after(poll);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
}

boost::asio::awaitable<std::expected<void, std::string>> restart_keeping_capture(
    CapturePorts ports, std::function<std::expected<void, std::string>()> relaunch) {
    if (ports.recorder && ports.recorder->recording_state().running) {
        const auto match_id = ports.recorder->recording_state().match_id;
        const auto game_id = match_id ? game_id_of_clip(*match_id) : std::nullopt;
        auto kept = co_await stop_and_keep_recording(ports, game_id);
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
