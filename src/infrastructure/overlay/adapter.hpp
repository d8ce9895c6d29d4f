#pragma once
// OverlayPort on the shell's overlay window: the window labelled "overlay",
// created hidden, is placed at the top centre of the monitor chosen in the
// studio settings (`gameMonitor`), shown without taking the focus, and sent
// "studio://recording-toast" with {"state":"started"|"stopped"}; the page
// renders the notice and hides the window again.
//
// Positions are physical pixels, as the monitor list gives them; the shell
// converts them to its logical coordinates by the window's scale factor.
// Every window request runs on the shell's UI thread while the caller waits
// (inline when the caller is the UI thread), so the watcher's task may call
// this from any runtime thread. The event goes to the overlay alone.

#include "domain/ports.hpp"
#include "platform/application.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::infrastructure::overlay {

// The overlay window's configured width, in physical pixels whatever the
// monitor's scale factor.
inline constexpr std::int32_t kOverlayWidth = 520;

// Where the overlay goes on monitor `index` of `monitors`: x centred,
// ((width - 520) / 2 rounded towards zero, at least 0), y 24 below the top
// edge. An index beyond the list picks the first monitor; no monitor, no
// position.
std::optional<std::pair<std::int32_t, std::int32_t>> overlay_position(const std::vector<platform::Monitor>& monitors,
                                                                      std::uint32_t index);

class OverlayAdapter final : public domain::OverlayPort {
public:
    OverlayAdapter(platform::AppHandle app, std::shared_ptr<domain::StudioSettingsPort> settings)
        : app_(std::move(app)), settings_(std::move(settings)) {}

    void notify_recording(bool stopped) override;

private:
    platform::AppHandle app_;
    std::shared_ptr<domain::StudioSettingsPort> settings_;
};

} // namespace quorvane::infrastructure::overlay
