#pragma once
// What every command shares: its result type and the state it receives.

#include "domain/error.hpp"
#include "domain/ports.hpp"
#include "platform/application.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <expected>

namespace quorvane::presentation::commands {

template <class T>
using CommandResult = boost::asio::awaitable<std::expected<T, domain::CommandError>>;

// A command that only reads what the program holds in memory (no file
// beyond one status query, no peer, no lock a slow step may hold): its body
// is a plain function, and it answers at once on the thread that dispatches
// it (the interface's), without a trip through the runtime's threads.
template <class T>
using ImmediateResult = std::expected<T, domain::CommandError>;

// A command whose result is nothing answers JSON null.
using Nothing = domain::Unit;

// The two ways a command turns a port's DomainError into its answer.
// Mapped (statistics commands, get_current_summoner): NotFound -> "not
// found", the invalid identifiers -> the Riot ID format text, an
// infrastructure failure -> its text alone.
template <class T>
std::expected<T, domain::CommandError> mapped(domain::Result<T> r) {
    if (!r) return std::unexpected(domain::CommandError::mapped(r.error()));
    return std::move(*r);
}

// Display (every other command): the error's display text.
template <class T>
std::expected<T, domain::CommandError> shown(domain::Result<T> r) {
    if (!r) return std::unexpected(domain::CommandError::display(r.error()));
    return std::move(*r);
}

} // namespace quorvane::presentation::commands
