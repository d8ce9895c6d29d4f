#include "lib/dispatch.hpp"

#include "lib/command_table.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"

#include <array>
#include <string_view>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::dispatch";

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

// Reads the JSON arguments of one command, in the order of its keys, calls
// the body with them (and the state, and the application where the body
// takes it), and sends exactly one answer. A body that returns its result
// rather than an awaitable runs where it is dispatched and answers there.
template <class Spec>
struct Command {
    using Traits = typename Spec::Traits;
    static constexpr std::string_view kName = Spec::kName;
    static constexpr auto kKeys = Spec::kKeys;

    static auto call_body(Call& call, typename Spec::Arguments&& args) {
        return std::apply(
            [&](auto&&... a) {
                if constexpr (Traits::takes_app) return Spec::body(std::move(a)..., *call.state, call.app);
                else return Spec::body(std::move(a)..., *call.state);
            },
            std::move(args));
    }

    static boost::asio::awaitable<void> run(Call& call) {
        auto args = detail::read_arguments<typename Spec::Arguments>(call.inv.args, kName, kKeys);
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
        auto args = detail::read_arguments<typename Spec::Arguments>(call.inv.args, kName, kKeys);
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

template <class Spec>
constexpr Entry entry() {
    using C = Command<Spec>;
    if constexpr (Spec::kImmediate) return Entry{C::kName, nullptr, &C::now};
    else return Entry{C::kName, &C::run, nullptr};
}

template <class... Spec>
constexpr auto entries(CommandList<Spec...>) {
    return std::array<Entry, sizeof...(Spec)>{entry<Spec>()...};
}

// In the order of the interface's table (lib/command_table.hpp).
constexpr auto kCommands = entries(Commands{});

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
