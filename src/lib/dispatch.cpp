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
#include <string_view>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::dispatch";

namespace cmd = presentation::commands;
using presentation::AppState;

struct Call {
    Invocation inv;
    std::shared_ptr<const AppState> state;
    AppHandle app;
};

// A command that answers later, from a task on the runtime.
using Runner = boost::asio::awaitable<void> (*)(Call&);
// A command that answers before it returns (reads memory only).
using Immediate = void (*)(Call&);

// Exactly one of the two is set.
struct Entry {
    std::string_view name;
    Runner run = nullptr;
    Immediate now = nullptr;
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

// Inside a catch handler: answers with what the body threw.
void answer_thrown(Invocation& inv, std::string_view name) {
    try {
        throw;
    } catch (const std::exception& e) {
        log::warn(kModule, "command {} failed: {}", name, e.what());
        answer_error(inv, e.what());
    } catch (...) {
        log::warn(kModule, "command {} failed", name);
        answer_error(inv, "command failed");
    }
}

template <class T>
struct is_awaitable : std::false_type {};
template <class T>
struct is_awaitable<boost::asio::awaitable<T>> : std::true_type {};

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

// Reads the JSON arguments of one command, in the order of its keys, calls
// the body with them (and the state, and the application where the body
// takes it), and sends exactly one answer. A body that returns its result
// rather than an awaitable runs where it is dispatched and answers there.
template <auto Fn, Signature S>
struct Command {
    using Traits = detail::CommandTraits<decltype(Fn)>;
    static constexpr std::string_view kName = S.name();
    static constexpr auto kKeys = S.keys();
    static constexpr bool kImmediate = !is_awaitable<typename Traits::result>::value;
    static_assert(Traits::json_arity == kKeys.size(), "one key per JSON argument");

    static auto call_body(Call& call, typename Traits::json_args&& args) {
        return std::apply(
            [&](auto&&... a) {
                if constexpr (Traits::takes_app) return Fn(std::move(a)..., *call.state, call.app);
                else return Fn(std::move(a)..., *call.state);
            },
            std::move(args));
    }

    static boost::asio::awaitable<void> run(Call& call) {
        auto args = detail::read_arguments<typename Traits::json_args>(call.inv.args, kName, kKeys);
        if (!args) {
            // The body does not run and no port is called.
            answer_error(call.inv, args.error());
            co_return;
        }
        try {
            auto result = co_await call_body(call, std::move(*args));
            answer(call.inv, result);
        } catch (...) {
            answer_thrown(call.inv, kName);
        }
    }

    static void now(Call& call) {
        auto args = detail::read_arguments<typename Traits::json_args>(call.inv.args, kName, kKeys);
        if (!args) {
            answer_error(call.inv, args.error());
            return;
        }
        try {
            auto result = call_body(call, std::move(*args));
            answer(call.inv, result);
        } catch (...) {
            answer_thrown(call.inv, kName);
        }
    }
};

template <auto Fn, Signature S>
constexpr Entry entry() {
    using C = Command<Fn, S>;
    if constexpr (C::kImmediate) return Entry{C::kName, nullptr, &C::now};
    else return Entry{C::kName, &C::run, nullptr};
}

// The number of commands the interface declares (its command table).
constexpr std::size_t kInterfaceCommandCount = 44;

// One line per command: the body (of the same name) and the keys of its JSON
// arguments, in the order the body takes them.
#define QV_COMMAND(n, ...) entry<&cmd::n, Signature{#n __VA_OPT__(, ) __VA_ARGS__}>()

// In the order of the interface's table.
constexpr auto kCommands = std::to_array<Entry>({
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
    QV_COMMAND(get_match_detail, "matchId"),
});

#undef QV_COMMAND

static_assert(kCommands.size() == kInterfaceCommandCount, "one entry per command of the interface");

consteval bool names_are_unique() {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        for (std::size_t j = i + 1; j < kCommands.size(); ++j)
            if (kCommands[i].name == kCommands[j].name) return false;
    return true;
}
static_assert(names_are_unique(), "each command is declared once");

const Entry* find(const std::string& name) {
    for (const auto& e : kCommands) {
        if (e.name.size() == name.size() && e.name == name) return &e;
    }
    return nullptr;
}

} // namespace

bool is_command(const std::string& name) { return find(name) != nullptr; }

bool dispatch_command(Invocation inv) {
    const Entry* entry = find(inv.name);
    if (!entry) return false;

    AppHandle app = inv.app;
    auto state = app ? app->state<AppState>() : nullptr;
    if (!state) {
        // No application, or setup has not stored the state yet: the shell
        // calls setup before any page can invoke a command and hands itself
        // over with each invocation, so this only happens in tests.
        answer_error(inv, "application state not ready");
        return true;
    }
    if (entry->now) {
        // Memory reads answer here, on the caller's thread: no trip through
        // the runtime and back for a few microseconds of work.
        Call call{std::move(inv), std::move(state), std::move(app)};
        entry->now(call);
        return true;
    }
    auto call = std::make_shared<Call>(Call{std::move(inv), std::move(state), std::move(app)});
    Runner run = entry->run;
    base::spawn([](std::shared_ptr<Call> c, Runner r) -> boost::asio::awaitable<void> { co_await r(*c); }(call, run), kModule);
    return true;
}

} // namespace quorvane::lib
