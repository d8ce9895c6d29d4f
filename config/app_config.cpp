// The application's configuration, as compiled into the program.

#include "shell/core/config.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvane::shell {
namespace {

WindowConfig main_window() {
    WindowConfig w;
    w.label = std::string(kMainWindowLabel);
    w.url = "index.html";
    w.title = "Quorvane";
    w.width = 1280;
    w.height = 800;
    w.min_width = 1200;
    w.min_height = 720;
    w.visible = true;
    w.focus = true;
    w.decorations = false;  // the interface draws its own title bar
    w.transparent = false;
    w.shadow = true;
    w.always_on_top = false;
    w.skip_taskbar = false;
    w.resizable = true;
    return w;
}

WindowConfig overlay_window() {
    WindowConfig w;
    w.label = std::string(kOverlayWindowLabel);
    w.url = "index.html";
    w.title = "Quorvane Overlay";
    w.width = 520;
    w.height = 96;
    w.visible = false;  // shown by the overlay adapter for a recording notice
    w.focus = false;
    w.decorations = false;
    w.transparent = true;
    w.shadow = false;
    w.always_on_top = true;
    w.skip_taskbar = true;
    w.resizable = false;
    return w;
}

AppConfig make_config() {
    AppConfig c;
    c.product_name = "Quorvane";
    c.version = "1.0.2";
    c.identifier = "gg.quorvane.app";
    c.package = PackageInfo{
        .name = "Quorvane",
        .short_name = "quorvane",
        .version = "1.0.2",
        .description = "Quorvane \u2014 tracker LoL : co-joueurs, lobby reveal, stats partag\u00e9es",
        .authors = {"Quorvane"},
    };
    c.app_scheme = "quorvane";
    c.app_host = "localhost";
    c.windows = {main_window(), overlay_window()};
    c.content_security_policy = std::nullopt;
    c.asset_protocol = AssetProtocolConfig{
        .enabled = true,
        .scheme = "asset",
        .scope_allow = {"$HOME/.quorvane/**", "$HOME\\.quorvane\\**"},
        .scope_deny = {},
    };
    c.external_bin = {"binaries/ffmpeg", "binaries/ffprobe"};
    c.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
    c.frontend_dist = "../dist";
    c.dev_url = "http://127.0.0.1:1420";
    // Both are build settings (QUORVANE_UPDATE_ENDPOINT, QUORVANE_UPDATE_PUBKEY):
    // the release build names the feed and the public half of its signing
    // key; the private half never enters the repository.
    c.updater = UpdaterConfig{
        .endpoints = {QUORVANE_UPDATE_ENDPOINT},
        .pubkey = QUORVANE_UPDATE_PUBKEY,
        .windows_install_mode = "passive",
    };
    return c;
}

// A ring in the interface's cyan on a transparent ground, with a soft edge.
std::array<std::uint8_t, kDefaultIconSize * kDefaultIconSize * 4> make_icon() {
    std::array<std::uint8_t, kDefaultIconSize * kDefaultIconSize * 4> px{};
    const double c = (kDefaultIconSize - 1) / 2.0;
    for (int y = 0; y < kDefaultIconSize; ++y) {
        for (int x = 0; x < kDefaultIconSize; ++x) {
            const double d = std::hypot(x - c, y - c);
            // A ring of radius 8 to 14 (soft one-pixel edges), plus the tail of the "Q".
            double a = std::clamp(3.0 - std::abs(d - 11.0), 0.0, 1.0);
            if (x >= 19 && y >= 19 && std::abs((x - 19) - (y - 19)) <= 1 && x <= 29) a = 1.0;
            const std::size_t i = static_cast<std::size_t>(y * kDefaultIconSize + x) * 4;
            px[i + 0] = 0x2e;
            px[i + 1] = 0xe6;
            px[i + 2] = 0xd6;
            px[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    }
    return px;
}

} // namespace

const AppConfig& app_config() {
    static const AppConfig config = make_config();
    return config;
}

std::span<const std::uint8_t> default_window_icon_rgba() {
    static const auto icon = make_icon();
    return icon;
}

} // namespace quorvane::shell
