/*
 * Answers questions about the configuration: windows by label, page addresses, the asset folder
 * and the paths of external programs.
 */
#include "shell/core/config.hpp"

namespace quorvane::shell {

const WindowConfig* AppConfig::window(std::string_view label) const {
    // The first match wins, and the pointer is valid only while the windows vector is unchanged.
    for (const WindowConfig& w : windows)
        if (w.label == label) return &w;
    return nullptr;
}

std::string AppConfig::window_url(const WindowConfig& window) const {
    return app_scheme + "://" + app_host + "/" + window.url;
}

std::filesystem::path asset_scope_root(const std::filesystem::path& home) {
    return home / ".quorvane";
}

std::optional<std::filesystem::path> sidecar_path(const AppConfig& config, std::string_view name,
                                                  const std::filesystem::path& executable_dir) {
    if (name.empty()) return std::nullopt;
    for (const std::string& declared : config.external_bin) {
        const std::filesystem::path p(declared);
        // "binaries/ffmpeg" matches "ffmpeg" and gives executable_dir/ffmpeg; the declared folder
        // is dropped.
        if (p.filename() == name) return executable_dir / p.filename();
    }
    return std::nullopt;
}

} // namespace quorvane::shell
