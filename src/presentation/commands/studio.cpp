/*
 * Carries out the studio's requests by passing them to the ports in AppState and turning each
 * outcome into a command result. Plain clip-store calls and the saving of settings run under
 * base::blocking while the coroutine waits; recording, bookmarks, detection and the event and
 * range exports are awaited directly. The lambdas capture by reference, which works because the
 * suspended coroutine frame keeps parameters and locals alive until the blocking call returns.
 * Playing a clip and opening its folder first resolve a path, then share one helper that hands it
 * to the desktop. Most failures pass through shown(), and the rest get their prefix or wording
 * here.
 */
#include "presentation/commands/studio.hpp"

#include "application/use_cases/clip_studio.hpp"
#include "application/use_cases/match_recording.hpp"
#include "domain/clip_id.hpp"
#include "base/unicode.hpp"
#include "lib/hotkey.hpp"
#include "base/runtime.hpp"
#include "base/try.hpp"

#include <filesystem>
#include <system_error>

namespace quorvane::presentation::commands {

namespace {
using domain::CommandError;

using application::ClipPathRefusal;

// The clip store's own wording for a refused clip path.
domain::DomainError refused(ClipPathRefusal refusal, const std::string& match_id) {
    // InvalidId is the one refusal whose text quotes the match id; the others are worded from the
    // refusal code alone.
    if (refusal == ClipPathRefusal::InvalidId) return domain::DomainError::infrastructure(domain::invalid_clip_id_text(match_id));
    return domain::DomainError::infrastructure(application::refusal_text(refusal));
}

// The shell's opener (GIO's default handler for the file's type, no shell
// command line), called off the runtime's threads: it waits for the
// user-interface thread.
CommandResult<Nothing> open_with_opener(std::expected<std::filesystem::path, ClipPathRefusal> path, AppHandle app) {
    // Callers hand over the lookup result unchecked. A refused path ends here, before the
    // application is asked to open anything, and carries the same "opener: " prefix as a failed
    // opening.
    if (!path) co_return std::unexpected(CommandError::internal("opener: " + application::refusal_text(path.error())));
    auto opened = co_await base::blocking([&] { return app->open_path(*path); });
    if (!opened) co_return std::unexpected(CommandError::internal("opener: " + opened.error()));
    co_return Nothing{};
}
} // namespace

CommandResult<Nothing> studio_start_recording(std::string match_id, const AppState& state) {
    co_return shown(co_await application::start_match_recording(std::move(match_id), state.studio_settings,
                                                                state.encoder_detector, state.recorder));
}

// An error means the stop failed, while a success may still hold no metadata, so callers must test
// both layers.
CommandResult<std::optional<domain::ClipMetadata>> studio_stop_recording(std::optional<std::int64_t> game_id,
                                                                         const AppState& state) {
    co_return shown(co_await application::stop_match_recording(game_id, state.recorder, state.clip_store));
}

CommandResult<std::optional<std::uint64_t>> studio_write_bookmark(const AppState& state) {
    co_return shown(co_await state.recorder->write_bookmark());
}

// Answers at once on the calling thread, without a coroutine or a hop to the blocking pool.
ImmediateResult<domain::RecordingState> studio_get_recording_state(const AppState& state) {
    return state.recorder->recording_state();
}

CommandResult<domain::EncoderCapabilities> studio_get_capabilities(const AppState& state) {
    co_return shown(co_await state.encoder_detector->detect());
}

CommandResult<std::vector<std::string>> studio_purge_storage(const AppState& state) {
    // These copies give the coroutine its own share of both ports, so the blocking thread works on
    // them and does not read the state.
    auto settings_port = state.studio_settings;
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&]() -> domain::Result<std::vector<std::string>> {
        // A failed load leaves the lambda here with its error, so nothing is purged without a
        // known cap.
        QV_TRY(settings, settings_port->load_settings());
        // The cap counts units of 2^30 bytes: 50 becomes 53,687,091,200. The widening to 64 bits
        // must come before the shift, since in 32 bits a cap of 4 would already wrap to 0.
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
    // The monitors are asked for through the window labelled "main"; without that window there is
    // no list and the command fails, which differs from an empty list.
    auto monitors = app->available_monitors("main");
    if (!monitors) co_return std::unexpected(CommandError::internal("no main window"));
    auto primary = app->primary_monitor("main");
    std::vector<MonitorEntry> out;
    for (std::size_t i = 0; i < monitors->size(); ++i) {
        const auto& m = (*monitors)[i];
        MonitorEntry e;
        e.index = i;
        // A nameless monitor is numbered from one for display, so index 0 becomes "Écran 1", while
        // the index field stays zero-based.
        e.name = m.name ? *m.name : "\u00c9cran " + std::to_string(i + 1);
        e.width = m.width;
        e.height = m.height;
        e.x = m.x;
        e.y = m.y;
        // The primary monitor is recognised by its top-left corner. With the primary at (0, 0) and
        // another at (1920, 0), the first alone is flagged; if no primary is reported, no entry
        // is.
        e.is_primary = primary && primary->x == m.x && primary->y == m.y;
        out.push_back(std::move(e));
    }
    co_return out;
}

CommandResult<Nothing> studio_set_settings(domain::StudioSettings settings, const AppState& state, const AppHandle& app) {
    auto port = state.studio_settings;
    auto saved = co_await base::blocking([&] { return port->save_settings(settings); });
    if (!saved) co_return std::unexpected(CommandError::display(saved.error()));
    // Reached only after the save succeeded, so a failed save does not register a shortcut that
    // the stored settings lack.
    lib::register_bookmark_hotkey(app, settings.hotkey_bookmark);
    co_return Nothing{};
}

// The settings are read from the store's memory (setup loaded the file), so
// this answers on the runtime without a hop to the blocking pool.
ImmediateResult<domain::StudioSettings> studio_get_settings(const AppState& state) {
    return shown(state.studio_settings->load_settings());
}

CommandResult<domain::ClipMetadata> studio_import_clip(std::string source, const AppState& state) {
    auto store = state.clip_store;
    co_return shown(co_await base::blocking([&] { return application::import_clip(*store, source); }));
}

CommandResult<Nothing> studio_export_event(std::string match_id, std::uint64_t event_index, std::string destination,
                                           const AppState& state) {
    // The destination text becomes a path here, and both ports are passed as shared handles to the
    // awaited export.
    co_return shown(co_await application::export_event_clip(state.clip_store, state.clip_extractor, std::move(match_id),
                                                             event_index, std::filesystem::path(destination)));
}

CommandResult<Nothing> studio_export_range(std::string match_id, double start_s, double end_s, std::string destination,
                                           const AppState& state) {
    co_return shown(co_await application::export_range_clip(state.clip_store, state.clip_extractor, std::move(match_id),
                                                            start_s, end_s, std::filesystem::path(destination)));
}

CommandResult<Nothing> studio_export_clip(std::string match_id, std::optional<std::string> relative_file,
                                          std::string destination, const AppState& state) {
    auto store = state.clip_store;
    auto copied = co_await base::blocking(
        [&] { return application::export_clip_file(*store, match_id, relative_file, destination); });
    // This error is plain text, so it is joined to a prefix and reported as internal instead of
    // going through shown().
    if (!copied) co_return std::unexpected(CommandError::internal("export copy: " + copied.error()));
    co_return Nothing{};
}

CommandResult<std::string> studio_clip_absolute_path(std::string match_id, std::optional<std::string> relative_file,
                                                     const AppState& state) {
    auto store = state.clip_store;
    auto path = co_await base::blocking([&] { return application::clip_file_path(*store, match_id, relative_file); });
    // A refusal gets the clip store's wording here, without the "opener: " prefix that the two
    // opening commands add.
    if (!path) co_return std::unexpected(CommandError::display(refused(path.error(), match_id)));
    std::error_code ec;
    auto abs = std::filesystem::absolute(*path, ec);
    // If the absolute form can't be worked out, the path is returned as the store gave it. File
    // names on Linux may hold bytes that are not UTF-8, and the reply is text, so such a path
    // comes back altered.
    co_return base::utf8_lossy((ec ? *path : abs).native());
}

CommandResult<Nothing> studio_play_clip(std::string match_id, const AppState& state, const AppHandle& app) {
    auto store = state.clip_store;
    // With no relative file given, the lookup itself settles which of the match's files to play.
    auto path = co_await base::blocking([&] { return application::clip_file_path(*store, match_id, std::nullopt); });
    co_return co_await open_with_opener(std::move(path), app);
}

CommandResult<Nothing> studio_open_clip_folder(std::string match_id, const AppState& state, const AppHandle& app) {
    auto store = state.clip_store;
    auto path = co_await base::blocking([&] { return application::clip_folder_path(*store, match_id); });
    co_return co_await open_with_opener(std::move(path), app);
}

} // namespace quorvane::presentation::commands
