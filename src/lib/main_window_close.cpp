/*
 * Closing the window and ending the process both hand the ports from the shared state to one use
 * case that keeps captures. The first does so in a spawned task that reports back through a
 * callback, the second blocks its calling thread until the result is there.
 */
#include "lib/main_window_close.hpp"

#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "application/use_cases/keep_recording.hpp"
#include "presentation/state/app_state.hpp"

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib";

application::CapturePorts capture_ports(const presentation::AppState& state) {
    return application::CapturePorts{state.recorder, state.clip_store, state.watched_match};
}

// Both parameters are taken by value so that the coroutine's frame owns them while it is
// suspended, after the caller has returned.
boost::asio::awaitable<void> stop_then(std::shared_ptr<const presentation::AppState> state,
                                       std::function<void()> done) {
    log::info(kModule, "the main window closes during a recording: stopping it first");
    const application::CapturePorts ports = capture_ports(*state);
    auto stopped = co_await application::keep_captures_before_end(ports);
    if (!stopped) {
        // A failure is only logged, so control still reaches `done` and the window can close.
        log::warn(kModule, "stopping the recording before closing failed: {}", stopped.error().display());
    } else if (*stopped) {
        log::info(kModule, "recording {} saved before closing", (*stopped)->match_id);
    }
    done();
}

} // namespace

void before_main_window_close(const AppHandle& app, std::function<void()> done) {
    auto state = app ? app->state<presentation::AppState>() : nullptr;
    // A stop already under way counts too: its clip may still be unsaved although no capture runs.
    if (!state || !state->recorder || !state->clip_store ||
        (!state->recorder->capture_or_start() && !state->recorder->stop_under_way())) {
        done();
        return;
    }
    base::spawn(stop_then(std::move(state), std::move(done)), kModule);
}

void keep_captures_at_exit(const std::shared_ptr<const presentation::AppState>& state) {
    if (!state || !state->recorder || !state->clip_store) return;
    // Unlike the window's path, this asks for no running capture first; a success that holds no
    // clip logs nothing.
    auto stopped = base::run_sync(application::keep_captures_before_end(capture_ports(*state)));
    if (!stopped) {
        log::warn(kModule, "recording stopped at exit without its clip: {}", stopped.error().display());
    } else if (*stopped) {
        log::info(kModule, "recording {} stopped at exit", (*stopped)->match_id);
    }
}

} // namespace quorvane::lib
