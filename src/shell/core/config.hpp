#pragma once
// The application's fixed configuration: identity, package information, the
// two windows, the security settings (asset protocol and its scope), the
// external programs and icons of the installation, and the updater's settings.
// It is compiled into the program (config/app_config.cpp); nothing of it is
// read from a file at run time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::shell {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kOverlayWindowLabel = "overlay";

struct WindowConfig {
    std::string label;
    std::string url;    // page of the embedded assets, relative: "index.html"
    std::string title;
    // Logical pixels.
    int width = 800;
    int height = 600;
    std::optional<int> min_width, min_height;
    std::optional<int> max_width, max_height;
    std::optional<int> x, y;  // none: the shell (or the overlay adapter) places it

    bool create = true;      // created when the shell starts
    bool visible = true;
    bool focus = true;       // focused when created
    bool focusable = true;
    bool decorations = true; // system frame and title bar
    bool transparent = false;
    bool shadow = true;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool center = false;
    bool fullscreen = false;
    bool maximized = false;
    bool drag_drop_enabled = true;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool browser_accelerator_keys = true;
    bool allow_link_preview = true;
    bool general_autofill_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool incognito = false;
    bool use_https_scheme = false;
    bool javascript_disabled = false;
};

struct PackageInfo {
    std::string name;        // "Quorvane"
    std::string short_name;  // "quorvane"
    std::string version;     // "1.0.2"
    std::string description;
    std::vector<std::string> authors;
};

struct AssetProtocolConfig {
    bool enabled = true;
    // URI scheme the pages use to load local files: <scheme>://localhost/<encoded path>.
    std::string scheme;
    // Path patterns; "$HOME" is the user's home folder, "**" any file at any depth.
    std::vector<std::string> scope_allow;
    std::vector<std::string> scope_deny;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // HTTPS addresses of the update manifest
    std::string pubkey;                  // Base64 of a minisign public-key file
    std::string windows_install_mode;    // "passive"
};

struct AppConfig {
    std::string product_name;  // "Quorvane"
    std::string version;       // "1.0.2"
    std::string identifier;    // reverse-domain; names the per-user folders
    PackageInfo package;

    // URI scheme and host under which the embedded pages are served:
    // <app_scheme>://<app_host>/index.html.
    std::string app_scheme;
    std::string app_host;

    // In creation order: main, then overlay.
    std::vector<WindowConfig> windows;

    std::optional<std::string> content_security_policy;  // none
    AssetProtocolConfig asset_protocol;

    // Installed beside the executable; resolved by file name (binaries/ffmpeg -> ffmpeg).
    std::vector<std::string> external_bin;
    std::vector<std::string> icons;

    // Build settings (used by the build only).
    std::string frontend_dist;
    std::string dev_url;

    UpdaterConfig updater;

    const WindowConfig* window(std::string_view label) const;
    // "<scheme>://<host>/<page>" for a window of this configuration.
    std::string window_url(const WindowConfig& window) const;
};

const AppConfig& app_config();

// The folder that the asset protocol's scope covers: home/.quorvane.
std::filesystem::path asset_scope_root(const std::filesystem::path& home);

// Resolves a declared external program by its name ("ffmpeg") to its file
// beside the executable; nullopt when the configuration declares no such program.
std::optional<std::filesystem::path> sidecar_path(const AppConfig& config, std::string_view name,
                                                  const std::filesystem::path& executable_dir);

// The default window icon of both windows: 32 x 32 pixels, RGBA, row-major,
// 4,096 bytes.
inline constexpr int kDefaultIconSize = 32;
std::span<const std::uint8_t> default_window_icon_rgba();

} // namespace quorvane::shell
