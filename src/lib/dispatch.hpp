#pragma once
// Dispatch of the interface's named commands.

#include "platform/application.hpp"

#include <boost/json/value.hpp>

#include <functional>
#include <string>

namespace quorvane::lib {

using platform::AppHandle;
using platform::Invocation;

// True when `name` is one of the program's commands.
bool is_command(const std::string& name);

// Called on the user-interface thread for every command a web view invokes.
// Returns true when the name is one of the program's commands (the answer
// comes later from the command's task); false when it is not, and the caller
// answers with the not-found error of `command_not_found_text`.
bool dispatch_command(Invocation inv);

} // namespace quorvane::lib
