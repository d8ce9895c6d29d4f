#include "lib/main_window_close.hpp"

#include "lib/logging.hpp"
#include "lib/runtime.hpp"
#include "presentation/commands/studio.hpp"
#include "presentation/state/app_state.hpp"

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib";

boost::asio::awaitable<void> stop_then(std::shared_ptr<const presentation::AppState> state,
                                       std::function<void()> done) {
    log::info(kModule, "the main window closes during a recording: stopping it first");
    auto stopped = co_await presentation::commands::studio_stop_recording(std::nullopt, *state);
    if (!stopped) {
        log::warn(kModule, "stopping the recording before closing failed: {}", stopped.error().text());
    } else if (*stopped) {
        log::info(kModule, "recording {} saved before closing", (*stopped)->match_id);
    }
    done();
}

} // namespace

void before_main_window_close(const AppHandle& app, std::function<void()> done) {
    auto state = app ? app->state() : nullptr;
    if (!state || !state->recorder || !state->recorder->recording_state().running) {
        done();
        return;
    }
    spawn(stop_then(std::move(state), std::move(done)), kModule);
}

} // namespace quorvane::lib
