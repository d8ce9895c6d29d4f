#include "lib/main_window_close.hpp"

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "application/use_cases/match_recording.hpp"
#include "presentation/state/app_state.hpp"

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib";

boost::asio::awaitable<void> stop_then(std::shared_ptr<const presentation::AppState> state,
                                       std::function<void()> done) {
    log::info(kModule, "the main window closes during a recording: stopping it first");
    auto stopped = co_await application::stop_keeping_match(state->watched_match, state->recorder, state->clip_store,
                                                             application::UnwatchedGameId::FromClipId);
    if (!stopped) {
        log::warn(kModule, "stopping the recording before closing failed: {}", stopped.error().display());
    } else if (*stopped) {
        log::info(kModule, "recording {} saved before closing", (*stopped)->match_id);
    }
    done();
}

} // namespace

void before_main_window_close(const AppHandle& app, std::function<void()> done) {
    auto state = app ? app->state<presentation::AppState>() : nullptr;
    if (!state || !state->recorder || !state->clip_store || !state->recorder->capture_or_start()) {
        done();
        return;
    }
    base::spawn(stop_then(std::move(state), std::move(done)), kModule);
}

} // namespace quorvane::lib
