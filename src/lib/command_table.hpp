#pragma once
// The program's commands as data: for each one its name, the keys of its JSON
// arguments and its body, whose signature gives the C++ types of the
// arguments and of the result. Dispatch builds its lookup table from this
// list, and tools/ts_commands.cpp writes the interface's command types from
// it, so what the page may send and what it gets back cannot drift from what
// the native side reads and answers.

#include "lib/command_args.hpp"
#include "presentation/commands/lcu.hpp"
#include "presentation/commands/replays.hpp"
#include "presentation/commands/stats.hpp"
#include "presentation/commands/studio.hpp"
#include "stats_model/records.hpp" // the statistics commands' results, complete

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvane::lib {

// A command's name and the keys of its JSON arguments as one template
// argument, kept as "name\0key\0key\0...".
template <std::size_t Chars, std::size_t Keys>
struct Signature {
    std::array<char, Chars> text{};
    std::array<std::size_t, Keys + 1> start{};  // [0]: the name, [1 + i]: key i
    std::array<std::size_t, Keys + 1> length{}; // without the terminating zero

    template <std::size_t N, std::size_t... M>
    consteval Signature(const char (&name)[N], const char (&... keys)[M]) {
        std::size_t at = 0, piece = 0;
        auto put = [&](const char* s, std::size_t n) {
            start[piece] = at;
            length[piece] = n - 1;
            ++piece;
            for (std::size_t c = 0; c < n; ++c) text[at++] = s[c];
        };
        put(name, N);
        (put(keys, M), ...);
    }

    constexpr std::string_view name() const { return {text.data() + start[0], length[0]}; }
    constexpr std::array<std::string_view, Keys> keys() const {
        std::array<std::string_view, Keys> out{};
        for (std::size_t i = 0; i < Keys; ++i) out[i] = {text.data() + start[i + 1], length[i + 1]};
        return out;
    }
};

template <std::size_t N, std::size_t... M>
Signature(const char (&)[N], const char (&... keys)[M]) -> Signature<(N + ... + M), sizeof...(M)>;

template <class T>
struct is_awaitable : std::false_type {};
template <class T>
struct is_awaitable<boost::asio::awaitable<T>> : std::true_type {};

template <class T>
struct awaited {
    using type = T;
};
template <class T>
struct awaited<boost::asio::awaitable<T>> {
    using type = T;
};

// One command: its body `Fn` and `S`, its name and keys.
template <auto Fn, Signature S>
struct CommandSpec {
    static constexpr auto body = Fn;
    using Traits = detail::CommandTraits<decltype(Fn)>;
    static constexpr std::string_view kName = S.name();
    static constexpr auto kKeys = S.keys();
    // A body that returns its result rather than an awaitable answers where
    // it is dispatched.
    static constexpr bool kImmediate = !is_awaitable<typename Traits::result>::value;
    // The JSON arguments, in the order of kKeys; an optional one may be left
    // out or sent as null.
    using Arguments = typename Traits::json_args;
    // What a successful answer carries (Nothing answers null).
    using Value = typename awaited<typename Traits::result>::type::value_type;
    static_assert(Traits::json_arity == kKeys.size(), "one key per JSON argument");
};

template <class... C>
struct CommandList {
    static constexpr std::size_t size = sizeof...(C);
};

// The number of commands the interface declares (its command table).
inline constexpr std::size_t kInterfaceCommandCount = 44;

// One line per command: the body (of the same name) and the keys of its JSON
// arguments, in the order the body takes them.
#define QV_COMMAND(n, ...) CommandSpec<&presentation::commands::n, Signature{#n __VA_OPT__(, ) __VA_ARGS__}>

// In the order of the interface's table.
using Commands = CommandList<
    QV_COMMAND(get_current_summoner),
    QV_COMMAND(load_cached_summoner),
    QV_COMMAND(save_cached_summoner, "summoner"),
    QV_COMMAND(get_replay_config),
    QV_COMMAND(get_replay_metadata, "gameId"),
    QV_COMMAND(download_replay, "gameId"),
    QV_COMMAND(watch_replay, "gameId"),
    QV_COMMAND(list_local_replays),
    QV_COMMAND(delete_replay, "gameId"),
    QV_COMMAND(save_replay_perspective, "gameId", "gameName", "tagLine"),
    QV_COMMAND(get_replay_perspectives),
    QV_COMMAND(studio_start_recording, "matchId"),
    QV_COMMAND(studio_stop_recording, "gameId"),
    QV_COMMAND(studio_write_bookmark),
    QV_COMMAND(studio_get_recording_state),
    QV_COMMAND(studio_get_capabilities),
    QV_COMMAND(studio_purge_storage),
    QV_COMMAND(studio_storage_size),
    QV_COMMAND(studio_set_favorite, "matchId", "favorite"),
    QV_COMMAND(studio_delete_clip, "matchId"),
    QV_COMMAND(studio_list_clips),
    QV_COMMAND(studio_list_monitors),
    QV_COMMAND(studio_set_settings, "settings"),
    QV_COMMAND(studio_get_settings),
    QV_COMMAND(studio_import_clip, "source"),
    QV_COMMAND(studio_export_event, "matchId", "eventIndex", "destination"),
    QV_COMMAND(studio_export_clip, "matchId", "relativeFile", "destination"),
    QV_COMMAND(studio_clip_absolute_path, "matchId", "relativeFile"),
    QV_COMMAND(studio_play_clip, "matchId"),
    QV_COMMAND(studio_open_clip_folder, "matchId"),
    QV_COMMAND(studio_export_range, "matchId", "startS", "endS", "destination"),
    QV_COMMAND(get_seasons),
    QV_COMMAND(get_recent_targets, "limit"),
    QV_COMMAND(get_profile, "puuid", "seasonCode"),
    QV_COMMAND(get_profile_by_riot_id, "riotId", "seasonCode"),
    QV_COMMAND(get_coplayers, "puuid", "seasonCode", "limit"),
    QV_COMMAND(get_coplayer_matches, "rootPuuid", "otherPuuid", "seasonCode"),
    QV_COMMAND(get_match_history, "puuid", "seasonCode", "limit", "beforeMs", "fromMs", "toMs", "queueId", "position", "championId"),
    QV_COMMAND(get_role_stats, "puuid", "seasonCode"),
    QV_COMMAND(get_champion_stats, "puuid", "seasonCode", "limit"),
    QV_COMMAND(get_performance_stats, "puuid", "seasonCode"),
    QV_COMMAND(get_activity_timeline, "puuid", "seasonCode"),
    QV_COMMAND(get_synergies, "puuid", "seasonCode", "minGames", "limit"),
    QV_COMMAND(get_match_detail, "matchId")>;

#undef QV_COMMAND

static_assert(Commands::size == kInterfaceCommandCount, "one entry per command of the interface");

template <class... C>
consteval bool names_are_unique(CommandList<C...>) {
    constexpr std::array<std::string_view, sizeof...(C)> names{C::kName...};
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) return false;
    return true;
}
static_assert(names_are_unique(Commands{}), "each command is declared once");

} // namespace quorvane::lib
