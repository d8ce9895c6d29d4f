#include "lib/setup.hpp"

#include "application/use_cases/adopt_interrupted_captures.hpp"
#include "application/use_cases/run_match_recording_watcher.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/ffmpeg/encoder_detect.hpp"
#include "infrastructure/ffmpeg/extractor.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"
#include "infrastructure/http_api/client.hpp"
#include "infrastructure/lcu/adapter.hpp"
#include "infrastructure/lcu/replay_events.hpp"
#include "infrastructure/lcu/replays.hpp"
#include "infrastructure/live_client/adapter.hpp"
#include "infrastructure/overlay/adapter.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "base/fatal.hpp"
#include "lib/hotkey.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "presentation/state/app_state.hpp"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace quorvane::lib {

namespace {
constexpr std::string_view kModule = "quorvane_lib::lib::setup";
constexpr const char* kDefaultAccelerator = "CmdOrCtrl+Shift+B";

// Test seams, read only under QUORVANE_AUTOMATION=1: the game API's address
// (QUORVANE_TEST_LIVE_CLIENT_URL, so that tests need not bind port 2999) and
// the watcher's period (QUORVANE_TEST_WATCHER_PERIOD_MS).
const char* automation_value(const char* name) {
    const char* on = std::getenv("QUORVANE_AUTOMATION");
    // The switch must be exactly "1"; with "true" or "01" the variable asked for is ignored.
    if (!on || std::string_view(on) != "1") return nullptr;
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset, so callers test for null only.
    return value && *value ? value : nullptr;
}

infrastructure::live_client::LiveClientOptions live_client_options() {
    const char* url = automation_value("QUORVANE_TEST_LIVE_CLIENT_URL");
    if (!url) return {};
    // An address that is refused does not stop the start: the reason is logged and the default
    // options are used.
    auto options = infrastructure::live_client::live_client_options_for(url);
    if (options) return *options;
    log::warn(kModule, "{}; the default address is used", options.error());
    return {};
}

application::WatcherOptions watcher_options() {
    application::WatcherOptions options;
    if (const char* ms = automation_value("QUORVANE_TEST_WATCHER_PERIOD_MS")) {
        const long value = std::strtol(ms, nullptr, 10);
        if (value > 0) options.period = std::chrono::milliseconds(value);
    }
    return options;
}
// Captures cut short by a crash or a power loss become clips before the
// watcher may start a capture of its own; those still being finished by the
// ffmpeg of a program that has just died, as soon as it lets them go.
boost::asio::awaitable<void> adopt_released(std::shared_ptr<domain::RecorderPort> recorder,
                                            std::shared_ptr<domain::ClipStorePort> clip_store) {
    (void)co_await application::adopt_released_captures(std::move(recorder), std::move(clip_store));
}

boost::asio::awaitable<void> adopt_then_watch(application::WatcherPorts ports, application::WatcherOptions options,
                                              std::shared_ptr<domain::WatchedMatchSlot> watched) {
    (void)co_await application::adopt_interrupted_captures(ports.settings, ports.recorder, ports.clip_store);
    base::spawn(adopt_released(ports.recorder, ports.clip_store),
                "quorvane_lib::application::use_cases::adopt_interrupted_captures");
    co_await application::run_match_recording_watcher(std::move(ports), std::move(options), std::move(watched));
}
} // namespace

void setup(const AppHandle& app) {
    using infrastructure::SettingsStoreAdapter;

    // 1-2. The statistics client and the recorder.
    auto stats_client = infrastructure::http_api::HttpApiClient::create();
    if (!stats_client) base::fatal("HTTP client failed to build: " + stats_client.error());
    std::shared_ptr<domain::StatsApiPort> stats_api = std::move(*stats_client);
    std::shared_ptr<domain::RecorderPort> recorder = std::make_shared<infrastructure::ffmpeg::FfmpegRecorder>(app);

    // 3. The adapters; the studio settings object comes before the clip store
    // and the overlay, which share it.
    auto studio_settings = std::make_shared<SettingsStoreAdapter>(app);
    presentation::AppState state;
    state.stats_api = std::move(stats_api);
    state.lcu = std::make_shared<infrastructure::lcu::LcuAdapter>();
    state.replays = std::make_shared<infrastructure::lcu::ReplayAdapter>();
    state.replay_perspectives = std::make_shared<SettingsStoreAdapter>(app);
    state.summoner_cache = std::make_shared<SettingsStoreAdapter>(app);
    state.studio_settings = studio_settings;
    state.encoder_detector = std::make_shared<infrastructure::ffmpeg::FfmpegEncoderDetector>(app);
    state.recorder = std::move(recorder);
    state.clip_store = std::make_shared<infrastructure::clip_store::ClipStoreAdapter>(studio_settings);
    state.live_client = std::make_shared<infrastructure::live_client::LiveClientAdapter>(live_client_options());
    state.clip_extractor = std::make_shared<infrastructure::ffmpeg::FfmpegExtractor>(app);
    state.overlay = std::make_shared<infrastructure::overlay::OverlayAdapter>(app, studio_settings);
    state.watched_match = std::make_shared<domain::WatchedMatchSlot>();

    // 4. The hotkey from the stored settings; unreadable settings give the default.
    std::string accelerator = kDefaultAccelerator;
    if (auto settings = studio_settings->load_settings()) accelerator = settings->hotkey_bookmark;

    // 5. Store the state; it never changes afterwards.
    app->manage_state(std::make_shared<const presentation::AppState>(std::move(state)));

    // 6. The recording watcher with its seven ports, once the interrupted
    // captures are clips.
    auto stored = app->state<presentation::AppState>();
    base::spawn(adopt_then_watch(application::WatcherPorts{
              stored->lcu, stored->studio_settings, stored->encoder_detector, stored->recorder, stored->clip_store,
              stored->live_client, stored->overlay},
                                                       watcher_options(), stored->watched_match),
          "quorvane_lib::application::use_cases::run_match_recording_watcher");

    // 7. The bookmark hotkey.
    register_bookmark_hotkey_at_start(app, accelerator);

    // 8. The League client event listener.
    base::spawn(infrastructure::lcu::run_replay_events(app), "quorvane_lib::infrastructure::lcu::replay_events");
}

} // namespace quorvane::lib
