/*
 * Turns replay requests into calls on the League client's local API and work on its replay folder.
 * Each adapter method copies the deadlines it needs, gets the lockfile from client_lockfile(), and
 * only then sends a request, so an absent client ends the call before any traffic. Listing and
 * deleting ask the client where the folder is, then hand that path to the functions of
 * rofl_files.hpp. The methods share nothing but the deadlines, so no call depends on an earlier
 * one.
 */
#include "infrastructure/lcu/replays.hpp"

#include "infrastructure/lcu/rofl_files.hpp"
#include "base/try.hpp"

#include <boost/json/object.hpp>

#include <array>
#include <utility>

namespace quorvane::infrastructure::lcu {

using domain::ReplayState;
using domain::Task;
using domain::Unit;

namespace {

// The common first step: the lockfile, or "client LoL non détecté".
domain::Result<Lockfile> client_lockfile() {
    // Two layers are unwrapped here: a failed read returns its own failure, while a read that
    // succeeds but finds no lockfile becomes kNoClientText. Callers are left with a plain
    // Lockfile.
    QV_TRY(lockfile, read_lockfile());
    if (!*lockfile) return domain::infra(std::string(kNoClientText));
    return std::move(**lockfile);
}

// The body of the download and watch requests.
boost::json::value match_history_body() { return boost::json::object{{"componentType", "match-history"}}; }

// The action brings its own leading slash: game 42 with "/watch" gives
// "/lol-replays/v1/rofls/42/watch".
std::string rofl_path(std::int64_t game_id, std::string_view action) {
    return "/lol-replays/v1/rofls/" + std::to_string(game_id) + std::string(action);
}

} // namespace

ReplayState replay_state_from_text(std::string_view state) {
    // The array size must match the number of rows. With a larger size the spare rows would hold
    // an empty text, and an empty state would match one of them instead of falling through to
    // Other.
    static constexpr std::array<std::pair<std::string_view, ReplayState>, 10> table{{
        {"found", ReplayState::Found},
        {"watch", ReplayState::Watch},
        {"download", ReplayState::Download},
        {"retryDownload", ReplayState::RetryDownload},
        {"downloading", ReplayState::Downloading},
        {"checking", ReplayState::Checking},
        {"incompatible", ReplayState::Incompatible},
        {"missingOrExpired", ReplayState::MissingOrExpired},
        {"lost", ReplayState::Lost},
        {"unsupported", ReplayState::Unsupported},
    }};
    for (const auto& [text, value] : table)
        if (text == state) return value;
    return ReplayState::Other;
}

Task<domain::ReplayConfig> ReplayAdapter::get_replay_config() {
    // Read before the first co_await, so the coroutine does not touch the adapter again once it
    // has been suspended. The other methods keep the same order.
    const auto deadline = deadlines_.get;
    QV_CO_TRY(lockfile, client_lockfile());
    QV_CO_TRY(dto, co_await lcu_get<ReplayConfigurationDto>(std::move(*lockfile), std::string(kReplayConfigPath), deadline));
    if (!*dto) co_return domain::infra("replays configuration indisponible");
    auto& d = **dto;
    domain::ReplayConfig config;
    config.game_version = std::move(d.game_version);
    config.is_replays_enabled = d.is_replays_enabled;
    config.is_playing_game = d.is_playing_game;
    config.is_playing_replay = d.is_playing_replay;
    config.minutes_until_lost = d.minutes_until_replay_considered_lost;
    co_return config;
}

Task<domain::ReplayMetadata> ReplayAdapter::get_replay_metadata(std::int64_t game_id) {
    const auto deadline = deadlines_.get;
    QV_CO_TRY(lockfile, client_lockfile());
    std::string path = "/lol-replays/v1/metadata/" + std::to_string(game_id);
    QV_CO_TRY(dto, co_await lcu_get<ReplayMetadataDto>(std::move(*lockfile), std::move(path), deadline));
    domain::ReplayMetadata metadata;
    if (!*dto) {
        // Not held by the client yet: it can be downloaded.
        metadata.game_id = game_id;
        metadata.state = ReplayState::Download;
        metadata.download_progress = 0;
        co_return metadata;
    }
    metadata.game_id = (*dto)->game_id;
    metadata.state = replay_state_from_text((*dto)->state);
    metadata.download_progress = (*dto)->download_progress;
    co_return metadata;
}

Task<Unit> ReplayAdapter::download_replay(std::int64_t game_id) {
    const auto deadline = deadlines_.post;
    QV_CO_TRY(lockfile, client_lockfile());
    co_return co_await lcu_post(std::move(*lockfile), rofl_path(game_id, "/download/graceful"), match_history_body(), deadline);
}

Task<Unit> ReplayAdapter::watch_replay(std::int64_t game_id) {
    const auto deadline = deadlines_.post;
    QV_CO_TRY(lockfile, client_lockfile());
    co_return co_await lcu_post(std::move(*lockfile), rofl_path(game_id, "/watch"), match_history_body(), deadline);
}

Task<std::vector<domain::LocalReplay>> ReplayAdapter::list_local_replays() {
    const auto deadline = deadlines_.get;
    QV_CO_TRY(lockfile, client_lockfile());
    QV_CO_TRY(folder, co_await lcu_get<std::string>(std::move(*lockfile), std::string(kRoflsPathPath), deadline));
    // No folder means nothing to list, so this is a success; delete_replay treats the same answer
    // as a failure.
    if (!*folder) co_return std::vector<domain::LocalReplay>{};
    auto replays = scan_rofl_folder(std::filesystem::path(**folder));
    if (!replays) {
        // Only a folder that does not exist counts as empty. One that exists but cannot be opened,
        // for instance for lack of permission, is reported as a failure.
        if (replays.error().missing) co_return std::vector<domain::LocalReplay>{};
        co_return domain::infra("scan rofls dir: " + replays.error().text);
    }
    sort_newest_first(*replays);
    co_return std::move(*replays);
}

Task<Unit> ReplayAdapter::delete_replay(std::int64_t game_id) {
    const auto get_deadline = deadlines_.get;
    const auto post_deadline = deadlines_.post;
    QV_CO_TRY(lockfile, client_lockfile());
    // The lockfile is copied here, not moved as in the other methods, because the rescan request
    // below still needs it.
    QV_CO_TRY(folder, co_await lcu_get<std::string>(*lockfile, std::string(kRoflsPathPath), get_deadline));
    if (!*folder) co_return domain::infra("rofls path indisponible");
    auto removed = remove_first_rofl(std::filesystem::path(**folder), game_id);
    // A missing folder is not singled out as it is in list_local_replays: here it fails like any
    // other folder that cannot be opened.
    if (!removed) co_return domain::infra("scan rofls dir: " + removed.error().text);
    // Only Removed leaves the switch, so the rescan is requested only after a file has really
    // gone.
    switch (removed->kind) {
    case RemoveOutcome::RemoveFailed: co_return domain::infra("delete rofl: " + removed->text);
    case RemoveOutcome::NoMatch: co_return domain::infra("aucun .rofl trouvé pour gameId " + std::to_string(game_id));
    case RemoveOutcome::Removed: break;
    }
    // The client's own list catches up; whether it answers changes nothing.
    boost::json::value empty = boost::json::object{};
    // By now the file is deleted, so passing on a failure from here would report a completed
    // removal as failed.
    auto rescan = co_await lcu_post(std::move(*lockfile), std::string(kRoflsScanPath), std::move(empty), post_deadline);
    (void)rescan;
    co_return Unit{};
}

} // namespace quorvane::infrastructure::lcu
