#include "lib/dispatch.hpp"

#include "lib/command_args.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "presentation/commands/lcu.hpp"
#include "presentation/commands/replays.hpp"
#include "presentation/commands/stats.hpp"
#include "presentation/commands/studio.hpp"
#include "stats_model/records.hpp"

#include <array>
#include <mutex>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::dispatch";

namespace cmd = presentation::commands;
using presentation::AppState;

std::mutex g_app_mutex;
AppHandle g_app;

struct Call {
    Invocation inv;
    std::shared_ptr<const AppState> state;
    AppHandle app;
};

using Runner = boost::asio::awaitable<void> (*)(Call&);

struct Entry {
    std::string_view name;
    Runner run;
};

void answer_error(Invocation& inv, const std::string& text) {
    std::string out;
    json::Writer::append_escaped(out, text);
    inv.respond(false, std::move(out));
}

template <class R>
void answer(Invocation& inv, std::expected<R, domain::CommandError>& result) {
    if (!result) {
        answer_error(inv, result.error().text());
        return;
    }
    inv.respond(true, json::to_text(*result));
}

// Reads the JSON arguments of one command, in the order of its keys, calls
// the body with them (and the state, and the application where the body
// takes it), and sends exactly one answer.
template <auto Fn, const std::string_view& Name, const auto& Keys>
struct Command {
    using Traits = detail::CommandTraits<decltype(Fn)>;
    static constexpr std::size_t kJsonArgs = Traits::json_arity;
    static_assert(kJsonArgs == std::tuple_size_v<std::remove_cvref_t<decltype(Keys)>>, "one key per JSON argument");

    static boost::asio::awaitable<void> run(Call& call) {
        auto args = detail::read_arguments<typename Traits::json_args>(call.inv.args, Name, Keys);
        if (!args) {
            // The body does not run and no port is called.
            answer_error(call.inv, args.error());
            co_return;
        }
        try {
            auto result = co_await std::apply(
                [&](auto&&... a) {
                    if constexpr (Traits::takes_app) return Fn(std::move(a)..., *call.state, call.app);
                    else return Fn(std::move(a)..., *call.state);
                },
                std::move(*args));
            answer(call.inv, result);
        } catch (const std::exception& e) {
            log::warn(kModule, "command {} failed: {}", Name, e.what());
            answer_error(call.inv, e.what());
        } catch (...) {
            log::warn(kModule, "command {} failed", Name);
            answer_error(call.inv, "command failed");
        }
    }
};

using K0 = std::array<std::string_view, 0>;
using K1 = std::array<std::string_view, 1>;
using K2 = std::array<std::string_view, 2>;
using K3 = std::array<std::string_view, 3>;
using K4 = std::array<std::string_view, 4>;

constexpr K0 kNone{};

#define QV_NAME(n) constexpr std::string_view n##_name = #n
#define QV_KEYS(n, type, ...) constexpr type n##_keys{__VA_ARGS__}
#define QV_CMD(n) Entry{n##_name, &Command<&cmd::n, n##_name, n##_keys>::run}
#define QV_CMD0(n) Entry{n##_name, &Command<&cmd::n, n##_name, kNone>::run}

QV_NAME(get_current_summoner);
QV_NAME(load_cached_summoner);
QV_NAME(save_cached_summoner);
QV_KEYS(save_cached_summoner, K1, "summoner");
QV_NAME(get_replay_config);
QV_NAME(get_replay_metadata);
QV_KEYS(get_replay_metadata, K1, "gameId");
QV_NAME(download_replay);
QV_KEYS(download_replay, K1, "gameId");
QV_NAME(watch_replay);
QV_KEYS(watch_replay, K1, "gameId");
QV_NAME(list_local_replays);
QV_NAME(delete_replay);
QV_KEYS(delete_replay, K1, "gameId");
QV_NAME(save_replay_perspective);
QV_KEYS(save_replay_perspective, K3, "gameId", "gameName", "tagLine");
QV_NAME(get_replay_perspectives);
QV_NAME(studio_start_recording);
QV_KEYS(studio_start_recording, K1, "matchId");
QV_NAME(studio_stop_recording);
QV_KEYS(studio_stop_recording, K1, "gameId");
QV_NAME(studio_write_bookmark);
QV_NAME(studio_get_recording_state);
QV_NAME(studio_get_capabilities);
QV_NAME(studio_purge_storage);
QV_NAME(studio_storage_size);
QV_NAME(studio_set_favorite);
QV_KEYS(studio_set_favorite, K2, "matchId", "favorite");
QV_NAME(studio_delete_clip);
QV_KEYS(studio_delete_clip, K1, "matchId");
QV_NAME(studio_list_clips);
QV_NAME(studio_list_monitors);
QV_NAME(studio_set_settings);
QV_KEYS(studio_set_settings, K1, "settings");
QV_NAME(studio_get_settings);
QV_NAME(studio_import_clip);
QV_KEYS(studio_import_clip, K1, "source");
QV_NAME(studio_export_event);
QV_KEYS(studio_export_event, K3, "matchId", "eventIndex", "destination");
QV_NAME(studio_export_clip);
QV_KEYS(studio_export_clip, K3, "matchId", "relativeFile", "destination");
QV_NAME(studio_clip_absolute_path);
QV_KEYS(studio_clip_absolute_path, K2, "matchId", "relativeFile");
QV_NAME(studio_play_clip);
QV_KEYS(studio_play_clip, K1, "matchId");
QV_NAME(studio_open_clip_folder);
QV_KEYS(studio_open_clip_folder, K1, "matchId");
QV_NAME(studio_export_range);
QV_KEYS(studio_export_range, K4, "matchId", "startS", "endS", "destination");
QV_NAME(get_seasons);
QV_NAME(get_recent_targets);
QV_KEYS(get_recent_targets, K1, "limit");
QV_NAME(get_profile);
QV_KEYS(get_profile, K2, "puuid", "seasonCode");
QV_NAME(get_profile_by_riot_id);
QV_KEYS(get_profile_by_riot_id, K2, "riotId", "seasonCode");
QV_NAME(get_coplayers);
QV_KEYS(get_coplayers, K3, "puuid", "seasonCode", "limit");
QV_NAME(get_coplayer_matches);
QV_KEYS(get_coplayer_matches, K3, "rootPuuid", "otherPuuid", "seasonCode");
QV_NAME(get_match_history);
constexpr std::array<std::string_view, 9> get_match_history_keys{
    "puuid", "seasonCode", "limit", "beforeMs", "fromMs", "toMs", "queueId", "position", "championId"};
QV_NAME(get_role_stats);
QV_KEYS(get_role_stats, K2, "puuid", "seasonCode");
QV_NAME(get_champion_stats);
QV_KEYS(get_champion_stats, K3, "puuid", "seasonCode", "limit");
QV_NAME(get_performance_stats);
QV_KEYS(get_performance_stats, K2, "puuid", "seasonCode");
QV_NAME(get_activity_timeline);
QV_KEYS(get_activity_timeline, K2, "puuid", "seasonCode");
QV_NAME(get_synergies);
QV_KEYS(get_synergies, K4, "puuid", "seasonCode", "minGames", "limit");
QV_NAME(get_match_detail);
QV_KEYS(get_match_detail, K1, "matchId");

// The 44 commands, in the order of the interface's table.
const std::array<Entry, 44> kCommands{
    QV_CMD0(get_current_summoner),
    QV_CMD0(load_cached_summoner),
    QV_CMD(save_cached_summoner),
    QV_CMD0(get_replay_config),
    QV_CMD(get_replay_metadata),
    QV_CMD(download_replay),
    QV_CMD(watch_replay),
    QV_CMD0(list_local_replays),
    QV_CMD(delete_replay),
    QV_CMD(save_replay_perspective),
    QV_CMD0(get_replay_perspectives),
    QV_CMD(studio_start_recording),
    QV_CMD(studio_stop_recording),
    QV_CMD0(studio_write_bookmark),
    QV_CMD0(studio_get_recording_state),
    QV_CMD0(studio_get_capabilities),
    QV_CMD0(studio_purge_storage),
    QV_CMD0(studio_storage_size),
    QV_CMD(studio_set_favorite),
    QV_CMD(studio_delete_clip),
    QV_CMD0(studio_list_clips),
    QV_CMD0(studio_list_monitors),
    QV_CMD(studio_set_settings),
    QV_CMD0(studio_get_settings),
    QV_CMD(studio_import_clip),
    QV_CMD(studio_export_event),
    QV_CMD(studio_export_clip),
    QV_CMD(studio_clip_absolute_path),
    QV_CMD(studio_play_clip),
    QV_CMD(studio_open_clip_folder),
    QV_CMD(studio_export_range),
    QV_CMD0(get_seasons),
    QV_CMD(get_recent_targets),
    QV_CMD(get_profile),
    QV_CMD(get_profile_by_riot_id),
    QV_CMD(get_coplayers),
    QV_CMD(get_coplayer_matches),
    QV_CMD(get_match_history),
    QV_CMD(get_role_stats),
    QV_CMD(get_champion_stats),
    QV_CMD(get_performance_stats),
    QV_CMD(get_activity_timeline),
    QV_CMD(get_synergies),
    QV_CMD(get_match_detail),
};

#undef QV_NAME
#undef QV_KEYS
#undef QV_CMD
#undef QV_CMD0

const Entry* find(const std::string& name) {
    for (const auto& e : kCommands) {
        if (e.name.size() == name.size() && e.name == name) return &e;
    }
    return nullptr;
}

} // namespace

void set_dispatch_app(AppHandle app) {
    std::lock_guard lock(g_app_mutex);
    g_app = std::move(app);
}

bool is_command(const std::string& name) { return find(name) != nullptr; }

bool dispatch_command(Invocation inv) {
    const Entry* entry = find(inv.name);
    if (!entry) return false;

    AppHandle app = inv.app;
    if (!app) {
        std::lock_guard lock(g_app_mutex);
        app = g_app;
    }
    auto state = app ? app->state<AppState>() : nullptr;
    if (!state) {
        // setup has not stored the state yet; the shell calls setup before any
        // page can invoke a command, so this only happens in tests.
        answer_error(inv, "application state not ready");
        return true;
    }
    auto call = std::make_shared<Call>(Call{std::move(inv), std::move(state), std::move(app)});
    Runner run = entry->run;
    base::spawn([](std::shared_ptr<Call> c, Runner r) -> boost::asio::awaitable<void> { co_await r(*c); }(call, run), kModule);
    return true;
}

} // namespace quorvane::lib
