/*
 * Ties one global shortcut to the recorder's bookmark call. Registration swaps the shortcut, the
 * handler looks up the recorder in the managed state at each press, and a spawned coroutine writes
 * the bookmark and logs what came of it.
 */
#include "lib/hotkey.hpp"

#include "base/unicode.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "presentation/state/app_state.hpp"

namespace quorvane::lib {

namespace {
constexpr std::string_view kModule = "quorvane_lib";
constexpr std::string_view kBookmarkTarget = "studio.bookmark";
} // namespace

void register_bookmark_hotkey(const AppHandle& app, const std::string& accelerator) {
    if (!app) return;
    const std::string trimmed(base::trim_unicode_ws(accelerator));
    // One step on the UI thread, so that no key press can land between the
    // removal of the old shortcut and the registration of the new one.
    base::run_on_ui([&] {
        app->unregister_all_shortcuts();
        // Blank is tested only after the removal, so "  " clears an existing hotkey instead of
        // leaving it in place.
        if (trimmed.empty()) return;
        // The handler holds the application weakly: a strong handle kept with the application's
        // own shortcut would be a cycle that keeps it alive.
        std::weak_ptr<Application> weak = app;
        auto registered = app->register_shortcut(trimmed, [weak](ShortcutState state) {
            if (auto strong = weak.lock()) on_bookmark_shortcut(strong, state);
        });
        if (!registered) {
            log::warn(kModule, "failed to register bookmark hotkey '{}': {}", trimmed, registered.error());
        }
    });
}

void on_bookmark_shortcut(const AppHandle& app, ShortcutState state) {
    if (state != ShortcutState::Pressed || !app) return;
    auto app_state = app->state<presentation::AppState>();
    if (!app_state || !app_state->recorder) return;
    base::spawn(write_bookmark_from_hotkey(app_state->recorder), kModule);
}

boost::asio::awaitable<void> write_bookmark_from_hotkey(std::shared_ptr<domain::RecorderPort> recorder) {
    auto result = co_await recorder->write_bookmark();
    if (!result) {
        log::warn_t(kModule, kBookmarkTarget, "bookmark failed: {}", result.error().display());
    } else if (*result) {
        log::info_t(kModule, kBookmarkTarget, "bookmark @ {}s", **result);
    } else {
        log::debug_t(kModule, kBookmarkTarget, "no active recording");
    }
    recorder.reset();
}

} // namespace quorvane::lib
