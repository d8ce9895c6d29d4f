#include "application/use_cases/run_match_recording_watcher.hpp"

#include "application/use_cases/match_recording.hpp"
#include "base/logging.hpp"
#include "domain/clip_id.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quorvane::application {

namespace {

constexpr std::string_view kModule = "quorvane_lib::application::use_cases::run_match_recording_watcher";
constexpr std::string_view kTarget = "studio.watcher";

// A folder that holds anything belongs to a clip already (a video, a
// description, bookmarks), and so does one whose state cannot be read: a
// part never goes into another's folder.
bool is_taken(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return !!ec;
    const bool empty = std::filesystem::is_empty(folder, ec);
    return ec || !empty;
}

// The first clip of the game, or the next part when the game has clips
// already: a reconnect, or the program started again during the match.
domain::MatchClipId free_clip_of_game(domain::ClipStorePort& store, std::int64_t game_id) {
    constexpr std::uint32_t kMostParts = 999;
    for (std::uint32_t part = 1; part <= kMostParts; ++part) {
        const domain::MatchClipId id{game_id, part};
        if (!is_taken(store.clip_dir(domain::match_clip_id(id)))) return id;
    }
    // Beyond any real match; the recorder refuses the id rather than
    // overwrite anything.
    return {game_id, kMostParts};
}

std::pair<std::string, std::uint32_t> match_id_of(domain::ClipStorePort& store, const domain::GameflowSession& session) {
    if (session.game_id) {
        const auto id = free_clip_of_game(store, *session.game_id);
        return {domain::match_clip_id(id), id.part};
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return {"AUTO-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()), 1};
}

boost::asio::awaitable<void> on_rising_edge(const WatcherPorts& ports, WatcherState& state,
                                            const domain::GameflowSession& session, const WatcherOptions& options) {
    const auto [match_id, part] = match_id_of(*ports.clip_store, session);
    log::info_t(kModule, kTarget, "match started → {}", match_id);
    // Held from before the start: a stop at exit that waits for this start
    // finds the match as soon as the capture exists.
    WatchedMatch pending;
    pending.clip_id = match_id;
    pending.game_id = session.game_id;
    pending.part = part;
    pending.started = options.steady_now();
    state.watched->put(std::move(pending));
    auto started = co_await start_match_recording(match_id, ports.settings, ports.encoder_detector, ports.recorder);
    if (!started) {
        (void)state.watched->take_for(match_id);
        // No retry while this match lasts: was_in_progress becomes true all the same.
        log::warn_t(kModule, kTarget, "start failed: {}", started.error().display());
        co_return;
    }
    const auto started_at = options.steady_now();
    ports.overlay->notify_recording(false);
    (void)state.watched->update(match_id, [&](WatchedMatch& m) { m.started = started_at; });
}

// What the watcher knows of the match, beside its video: a capture cut
// short by the program's death keeps its live timeline for the adoption.
boost::asio::awaitable<void> keep_live_timeline(const WatcherPorts& ports, const WatchedMatchSlot& watched,
                                                std::string id) {
    const auto match = watched.snapshot();
    if (!match || match->clip_id != id) co_return;
    domain::LiveTimeline timeline;
    timeline.game_time_base = match->game_time_base;
    timeline.local_player = match->local_player;
    timeline.events = match->events;
    auto kept = co_await ports.recorder->write_live_timeline(id, std::move(timeline));
    if (!kept) log::warn_t(kModule, kTarget, "live events not kept: {}", kept.error().display());
}

// The port calls run without the slot's lock; what they give is applied to
// the match only if it is still held (an exit stop may have taken it).
boost::asio::awaitable<void> poll_live_data(const WatcherPorts& ports, WatchedMatchSlot& watched,
                                            const WatchedMatch& match, const WatcherOptions& options) {
    const std::string& id = match.clip_id;
    bool learned = false;
    std::optional<double> base = match.game_time_base;
    if (!base) {
        auto t = co_await ports.live_client->game_time();
        const auto read_steady = options.steady_now();
        const auto read_wall = std::chrono::system_clock::now();
        const auto video = ports.recorder->video_start(id);
        const bool awaits_frame = video.state == domain::RecorderPort::VideoStart::State::Pending &&
                                  read_steady - match.started < options.first_frame_wait;
        if (t && *t && !awaits_frame) {
            double ran = std::chrono::duration<double>(read_steady - match.started).count();
            if (video.state == domain::RecorderPort::VideoStart::State::Known) {
                const auto since_epoch = std::chrono::duration<double>(read_wall.time_since_epoch()).count();
                ran = since_epoch - static_cast<double>(video.at_ms) / 1000.0;
            }
            base = **t - ran;
            if (watched.update(id, [&](WatchedMatch& m) { m.game_time_base = base; })) {
                learned = true;
                log::info_t(kModule, kTarget, "game_time_base = {:.1f}s", *base);
            }
        }
    }
    std::optional<std::string> local_player = match.local_player;
    if (!local_player) {
        auto summoner = co_await ports.lcu->current_summoner();
        if (summoner && *summoner && !(*summoner)->game_name.empty()) {
            local_player = (*summoner)->game_name;
            if (watched.update(id, [&](WatchedMatch& m) { m.local_player = local_player; })) {
                learned = true;
                log::info_t(kModule, kTarget, "local player (LCU) = {}", *local_player);
            }
        }
    }
    if (!local_player) {
        auto name = co_await ports.live_client->active_player_name();
        if (name && *name) {
            local_player = **name;
            if (watched.update(id, [&](WatchedMatch& m) { m.local_player = local_player; })) {
                learned = true;
                log::info_t(kModule, kTarget, "local player (LiveClient) = {}", *local_player);
            }
        }
    }
    // A later part's video begins in the middle of the game, whose API
    // answers every event since its start: without the base the events of
    // the part cannot be told from those before it, so they wait for it.
    if (match.part > 1 && !base) {
        if (learned) co_await keep_live_timeline(ports, watched, id);
        co_return;
    }
    auto events = co_await ports.live_client->events_since(match.last_event_id);
    if (!events) {
        log::debug_t(kModule, kTarget, "live event poll: {}", events.error().display());
    } else if (*events) {
        const std::uint32_t part = match.part;
        (void)watched.update(id, [&](WatchedMatch& m) {
            for (auto& e : **events) {
                m.last_event_id = std::max(m.last_event_id, e.event_id);
                // Before this part's first frame: in an earlier part, or in no video.
                if (part > 1 && e.event_time < *base) continue;
                m.events.push_back(std::move(e));
                learned = true;
            }
        });
    }
    if (learned) co_await keep_live_timeline(ports, watched, id);
}

boost::asio::awaitable<void> on_falling_edge(const WatcherPorts& ports, WatcherState& state) {
    log::info_t(kModule, kTarget, "match ended, stopping");
    const std::optional<WatchedMatch> watching = state.watched->peek();
    // The stop claims the watched match as it takes the match's capture. When
    // another stop took that capture first (an ending of the program), that
    // stop claimed the match with it and keeps its timeline. Left afterwards
    // is only a match whose capture was stopped without it (the studio's
    // stop): nobody can claim it any more, and it must not pass for the next
    // game's.
    auto stopped = co_await stop_keeping_match(state.watched, ports.recorder, ports.clip_store);
    if (watching) (void)state.watched->take_for(watching->clip_id);
    if (!stopped) {
        log::warn_t(kModule, kTarget, "stop failed: {}", stopped.error().display());
        co_return;
    }
    if (!*stopped) co_return;
    ports.overlay->notify_recording(true);
}

} // namespace

boost::asio::awaitable<void> watcher_cycle(const WatcherPorts& ports, WatcherState& state, const WatcherOptions& options) {
    auto polled = co_await ports.lcu->gameflow_session();
    if (!polled) {
        log::debug_t(kModule, kTarget, "gameflow poll: {}", polled.error().display());
        co_return;
    }
    const std::optional<domain::GameflowSession>& session = *polled;
    const bool in_progress = session && session->phase == "InProgress";

    if (in_progress && !state.was_in_progress) co_await on_rising_edge(ports, state, *session, options);
    if (in_progress) {
        if (auto match = state.watched->peek()) co_await poll_live_data(ports, *state.watched, *match, options);
    }
    if (!in_progress && state.was_in_progress) co_await on_falling_edge(ports, state);
    state.was_in_progress = in_progress;
}

boost::asio::awaitable<void> run_match_recording_watcher(WatcherPorts ports, WatcherOptions options,
                                                         std::shared_ptr<WatchedMatchSlot> watched) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    WatcherState state;
    if (watched) state.watched = std::move(watched);
    for (;;) {
        timer.expires_after(options.period);
        co_await timer.async_wait(boost::asio::use_awaitable);
        try {
            co_await watcher_cycle(ports, state, options);
        } catch (const std::exception& e) {
            // A port that throws is a fault of its own; the watcher goes on
            // with the next cycle as after any other failure.
            log::warn_t(kModule, kTarget, "cycle failed: {}", e.what());
        }
    }
}

} // namespace quorvane::application
