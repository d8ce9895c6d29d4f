#include "presentation/commands/studio.hpp"

#include "application/use_cases/keep_recording.hpp"
#include "lib/hotkey.hpp"
#include "base/runtime.hpp"
#include "base/try.hpp"

#include <filesystem>
#include <system_error>

namespace quorvane::presentation::commands {

namespace {
using domain::CommandError;

std::filesystem::path clip_file(const AppState& state, const std::string& match_id,
                                const std::optional<std::string>& relative_file) {
    if (relative_file) return state.clip_store->clip_dir(match_id) / *relative_file;
    return state.clip_store->video_path(match_id);
}
} // namespace

CommandResult<Nothing> studio_start_recording(std::string match_id, const AppState& state) {
    auto settings_port = state.studio_settings;
    auto settings = co_await base::blocking([&] { return settings_port->load_settings(); });
    if (!settings) co_return std::unexpected(CommandError::display(settings.error()));
    co_return shown(co_await state.recorder->start(match_id, *settings));
}

CommandResult<std::optional<domain::ClipMetadata>> studio_stop_recording(std::optional<std::int64_t> game_id,
                                                                         const AppState& state) {
    application::CapturePorts ports{state.recorder, state.studio_settings, state.clip_store};
    auto kept = co_await application::stop_and_keep_recording(std::move(ports), game_id);
    if (!kept) co_return std::unexpected(CommandError::display(kept.error()));
    co_return std::move(*kept);
}

CommandResult<std::optional<std::uint64_t>> studio_write_bookmark(const AppState& state) {
    co_return shown(co_await state.recorder->write_bookmark());
}

CommandResult<domain::RecordingState> studio_get_recording_state(const AppState& state) {
    co_return state.recorder->recording_state();
}

CommandResult<domain::EncoderCapabilities> studio_get_capabilities(const AppState& state) {
    co_return shown(co_await state.encoder_detector->detect());
}

CommandResult<std::vector<std::string>> studio_purge_storage(const AppState& state) {
    auto settings_port = state.studio_settings;
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&]() -> domain::Result<std::vector<std::string>> {
        QV_TRY(settings, settings_port->load_settings());
        return store->purge_storage(std::uint64_t(settings->storage_cap_gb) << 30);
    }));
}

CommandResult<std::uint64_t> studio_storage_size(const AppState& state) {
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&] { return store->storage_size(); }));
}

CommandResult<Nothing> studio_set_favorite(std::string match_id, bool favorite, const AppState& state) {
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&] { return store->set_favorite(match_id, favorite); }));
}

CommandResult<Nothing> studio_delete_clip(std::string match_id, const AppState& state) {
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&] { return store->delete_clip(match_id); }));
}

CommandResult<std::vector<domain::ClipMetadata>> studio_list_clips(const AppState& state) {
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&] { return store->list_clips(); }));
}

CommandResult<std::vector<MonitorEntry>> studio_list_monitors(const AppState&, const AppHandle& app) {
    auto monitors = app->available_monitors("main");
    if (!monitors) co_return std::unexpected(CommandError::internal("no main window"));
    auto primary = app->primary_monitor("main");
    std::vector<MonitorEntry> out;
    for (std::size_t i = 0; i < monitors->size(); ++i) {
        const auto& m = (*monitors)[i];
        MonitorEntry e;
        e.index = i;
        e.name = m.name ? *m.name : "\u00c9cran " + std::to_string(i + 1);
        e.width = m.width;
        e.height = m.height;
        e.x = m.x;
        e.y = m.y;
        e.is_primary = primary && primary->x == m.x && primary->y == m.y;
        out.push_back(std::move(e));
    }
    co_return out;
}

CommandResult<Nothing> studio_set_settings(domain::StudioSettings settings, const AppState& state, const AppHandle& app) {
    auto port = state.studio_settings;
    auto saved = co_await base::blocking([&] { return port->save_settings(settings); });
    if (!saved) co_return std::unexpected(CommandError::display(saved.error()));
    lib::register_bookmark_hotkey(app, settings.hotkey_bookmark);
    co_return Nothing{};
}

CommandResult<domain::StudioSettings> studio_get_settings(const AppState& state) {
    auto port = state.studio_settings;
    co_return shown(co_await base::blocking([&] { return port->load_settings(); }));
}

CommandResult<domain::ClipMetadata> studio_import_clip(std::string source, const AppState&) {
    co_return std::unexpected(CommandError::display(domain::DomainError::infrastructure("import not available")));
}

CommandResult<Nothing> studio_export_event(std::string, std::uint64_t, std::string, const AppState&) {
    co_return std::unexpected(CommandError::display(domain::DomainError::infrastructure("export not available")));
}

CommandResult<Nothing> studio_export_clip(std::string match_id, std::optional<std::string> relative_file,
                                          std::string destination, const AppState& state) {
    auto from = clip_file(state, match_id, relative_file);
    auto copied = co_await base::blocking([&]() -> std::error_code {
        std::error_code ec;
        std::filesystem::copy_file(from, destination, std::filesystem::copy_options::overwrite_existing, ec);
        return ec;
    });
    if (copied) co_return std::unexpected(CommandError::internal("export copy: " + copied.message()));
    co_return Nothing{};
}

CommandResult<std::string> studio_clip_absolute_path(std::string match_id, std::optional<std::string> relative_file,
                                                     const AppState& state) {
    auto p = clip_file(state, match_id, relative_file);
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    co_return (ec ? p : abs).string();
}

CommandResult<Nothing> studio_play_clip(std::string match_id, const AppState& state, const AppHandle& app) {
    auto opened = app->open_path(state.clip_store->video_path(match_id));
    if (!opened) co_return std::unexpected(CommandError::internal("open: " + opened.error()));
    co_return Nothing{};
}

CommandResult<Nothing> studio_open_clip_folder(std::string match_id, const AppState& state, const AppHandle& app) {
    auto opened = app->open_path(state.clip_store->clip_dir(match_id));
    if (!opened) co_return std::unexpected(CommandError::internal("open: " + opened.error()));
    co_return Nothing{};
}

CommandResult<Nothing> studio_export_range(std::string, double, double, std::string, const AppState&) {
    co_return std::unexpected(CommandError::display(domain::DomainError::infrastructure("export not available")));
}

} // namespace quorvane::presentation::commands
