/*
 * Runs the replay commands over two ports of AppState: `replays`, whose calls are awaited, and
 * `replay_perspectives`, whose calls are plain functions. Results pass through unchanged except
 * the metadata, cut down to a ReplayStatus, and the perspectives, flattened into a list. A port
 * failure is answered with its display text.
 */
#include "presentation/commands/replays.hpp"

#include "base/logging.hpp"
#include "base/runtime.hpp"

namespace quorvane::presentation::commands {

namespace {
using domain::CommandError;

constexpr std::string_view kModule = "quorvane_lib::presentation::commands::replays";

// Folds the port's states into the four the interface knows: RetryDownload looks the same as
// Download, and Checking the same as Downloading. A state without a case falls to Unavailable, so
// one added to the domain enum shows that way until it is listed here.
ReplayUiState ui_state(domain::ReplayState s) {
    using S = domain::ReplayState;
    switch (s) {
    case S::Found:
    case S::Watch: return ReplayUiState::Downloaded;
    case S::Download:
    case S::RetryDownload: return ReplayUiState::Available;
    case S::Downloading:
    case S::Checking: return ReplayUiState::Downloading;
    default: return ReplayUiState::Unavailable;
    }
}
} // namespace

CommandResult<domain::ReplayConfig> get_replay_config(const AppState& state) {
    co_return shown(co_await state.replays->get_replay_config());
}

CommandResult<ReplayStatus> get_replay_metadata(std::int64_t game_id, const AppState& state) {
    auto r = co_await state.replays->get_replay_metadata(game_id);
    if (!r) co_return std::unexpected(CommandError::display(r.error()));
    // Filled by position, so the order must follow the members of ReplayStatus.
    co_return ReplayStatus{r->game_id, ui_state(r->state), r->download_progress};
}

CommandResult<Nothing> download_replay(std::int64_t game_id, const AppState& state) {
    const std::string id = std::to_string(game_id);
    log::write(kModule, log::Level::Info, "download_replay invoked", {log::Field{"game_id", id}});
    auto r = co_await state.replays->download_replay(game_id);
    if (!r) {
        log::write(kModule, log::Level::Warn, "download_replay LCU failed",
                   {log::Field{"game_id", id}, log::Field{"error", r.error().display()}});
        co_return std::unexpected(CommandError::display(r.error()));
    }
    log::write(kModule, log::Level::Info, "download_replay LCU graceful accepted", {log::Field{"game_id", id}});
    co_return Nothing{};
}

CommandResult<Nothing> watch_replay(std::int64_t game_id, const AppState& state) {
    co_return shown(co_await state.replays->watch_replay(game_id));
}

CommandResult<std::vector<domain::LocalReplay>> list_local_replays(const AppState& state) {
    co_return shown(co_await state.replays->list_local_replays());
}

CommandResult<Nothing> delete_replay(std::int64_t game_id, const AppState& state) {
    co_return shown(co_await state.replays->delete_replay(game_id));
}

CommandResult<Nothing> save_replay_perspective(std::int64_t game_id, std::string game_name, std::string tag_line,
                                               const AppState& state) {
    auto port = state.replay_perspectives;
    // The lambda captures by reference. That holds because the port handle, the id and both names
    // live in the coroutine's frame, which stays in place while it is suspended on this co_await.
    co_return shown(co_await base::blocking([&] { return port->save_replay_perspective(game_id, game_name, tag_line); }));
}

CommandResult<std::vector<domain::ReplayPerspective>> get_replay_perspectives(const AppState& state) {
    auto port = state.replay_perspectives;
    // A read of the settings store's memory: no hop to the blocking pool.
    auto r = port->get_replay_perspectives();
    if (!r) co_return std::unexpected(CommandError::display(r.error()));
    std::vector<domain::ReplayPerspective> out;
    out.reserve(r->size());
    // Joins each id with its pair of names, keeping the container's order: 7 with ("Ann", "EUW")
    // becomes {7, "Ann", "EUW"}.
    for (auto& [id, names] : *r) out.push_back({id, names.first, names.second});
    co_return out;
}

} // namespace quorvane::presentation::commands
