#include "lib/hotkey.hpp"

#include "base/unicode.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>

namespace quorvane::lib {

namespace {
constexpr std::string_view kModule = "quorvane_lib";
constexpr std::string_view kBookmarkTarget = "studio.bookmark";
// A grab refused at start is tried again this often, this many times.
constexpr auto kStartRetryEvery = std::chrono::milliseconds(250);
constexpr int kStartRetries = 20;

// Counts the registrations asked for: a retry at start gives way to any
// later one (the settings saved meanwhile).
std::atomic<std::uint64_t> g_registrations{0};

// On the UI thread: the old shortcut removed and `trimmed` registered, as
// one step, so that no key press can land between the two.
std::expected<void, std::string> replace_shortcut(const AppHandle& app, const std::string& trimmed) {
    app->unregister_all_shortcuts();
    if (trimmed.empty()) return {};
    std::weak_ptr<Application> weak = app;
    return app->register_shortcut(trimmed, [weak](ShortcutState state) {
        if (auto strong = weak.lock()) on_bookmark_shortcut(strong, state);
    });
}

void warn_unregistered(const std::string& trimmed, const std::string& why) {
    log::warn(kModule, "failed to register bookmark hotkey '{}': {}", trimmed, why);
}

// The tries after a refused grab at start, each posted to the UI thread; the
// last one's refusal is the one logged.
boost::asio::awaitable<void> retry_at_start(AppHandle app, std::string trimmed, std::uint64_t registration) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    for (int attempt = 1; attempt <= kStartRetries; ++attempt) {
        timer.expires_after(kStartRetryEvery);
        co_await timer.async_wait(boost::asio::use_awaitable);
        // 0 while the UI thread has not run it, 1 once done, 2 refused again.
        auto outcome = std::make_shared<std::atomic<int>>(0);
        const bool last = attempt == kStartRetries;
        base::post_ui([app, trimmed, registration, last, outcome] {
            if (g_registrations.load() != registration) {
                *outcome = 1;
                return;
            }
            auto registered = replace_shortcut(app, trimmed);
            if (!registered && last) warn_unregistered(trimmed, registered.error());
            *outcome = registered ? 1 : 2;
        });
        // A UI thread that no longer runs (the program ending) ends the tries.
        for (int waited = 0; *outcome == 0 && waited < 40; ++waited) {
            timer.expires_after(std::chrono::milliseconds(50));
            co_await timer.async_wait(boost::asio::use_awaitable);
        }
        if (*outcome != 2) co_return;
    }
}

} // namespace

void register_bookmark_hotkey(const AppHandle& app, const std::string& accelerator) {
    if (!app) return;
    const std::string trimmed(base::trim_unicode_ws(accelerator));
    ++g_registrations;
    base::run_on_ui([&] {
        auto registered = replace_shortcut(app, trimmed);
        if (!registered) warn_unregistered(trimmed, registered.error());
    });
}

void register_bookmark_hotkey_at_start(const AppHandle& app, const std::string& accelerator) {
    if (!app) return;
    const std::string trimmed(base::trim_unicode_ws(accelerator));
    const std::uint64_t registration = ++g_registrations;
    const bool registered = base::run_on_ui([&] { return replace_shortcut(app, trimmed).has_value(); });
    if (!registered) base::spawn(retry_at_start(app, trimmed, registration), kModule);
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
