#pragma once
// What every command shares: its result type and the state it receives.

#include "domain/error.hpp"
#include "domain/ports.hpp"
#include "lib/app_handle.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <expected>

namespace quorvane::presentation::commands {

template <class T>
using CommandResult = boost::asio::awaitable<std::expected<T, domain::CommandError>>;

// A command whose result is nothing answers JSON null.
using Nothing = domain::Unit;

} // namespace quorvane::presentation::commands
