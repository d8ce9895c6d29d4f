#include "infrastructure/overlay/adapter.hpp"

#include "base/logging.hpp"

#include <boost/json/object.hpp>

namespace quorvane::infrastructure::overlay {

namespace {
constexpr std::string_view kModule = "quorvane_lib::infrastructure::overlay::adapter";
constexpr std::string_view kTarget = "studio.overlay";
constexpr const char* kOverlay = "overlay";
constexpr const char* kMain = "main";
constexpr const char* kToastEvent = "studio://recording-toast";
constexpr std::int32_t kTopMargin = 24;
} // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> overlay_position(const std::vector<platform::Monitor>& monitors,
                                                                      std::uint32_t index) {
    if (monitors.empty()) return std::nullopt;
    const platform::Monitor& m = index < monitors.size() ? monitors[index] : monitors.front();
    // In 64 bits: a width above INT32_MAX would wrap in 32.
    const std::int64_t offset = (static_cast<std::int64_t>(m.width) - kOverlayWidth) / 2;
    // A monitor 1920 wide at x 1920 gives an offset of (1920 - 520) / 2 = 700, so x is 2620. One
    // 400 wide gives -60, which becomes 0 and keeps the window at the monitor's left edge.
    const auto x = static_cast<std::int32_t>(static_cast<std::int64_t>(m.x) + (offset > 0 ? offset : 0));
    return std::pair{x, m.y + kTopMargin};
}

void OverlayAdapter::notify_recording(bool stopped) {
    if (!app_->has_window(kOverlay)) {
        log::warn_t(kModule, kTarget, "no overlay window");
        return;
    }
    std::uint32_t index = 0;
    if (auto settings = settings_->load_settings()) index = settings->game_monitor;

    if (app_->has_window(kMain)) {
        if (auto monitors = app_->available_monitors(kMain)) {
            // A failed move leaves the window where it was; the toast still shows.
            if (auto position = overlay_position(*monitors, index))
                (void)app_->set_window_position(kOverlay, position->first, position->second);
        }
    }
    if (auto shown = app_->show_window(kOverlay); !shown)
        log::warn_t(kModule, kTarget, "overlay show failed: {}", shown.error());

    boost::json::object toast;
    toast["state"] = stopped ? "stopped" : "started";
    if (auto sent = app_->emit_to(kOverlay, kToastEvent, toast); !sent)
        log::warn_t(kModule, kTarget, "overlay emit failed: {}", sent.error());
}

} // namespace quorvane::infrastructure::overlay
