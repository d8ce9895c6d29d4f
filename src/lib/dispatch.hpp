#pragma once
// Dispatch of the interface's named commands.

#include "lib/app_handle.hpp"

#include <boost/json/value.hpp>

#include <functional>
#include <string>

namespace quorvane::lib {

struct Invocation {
    std::string name;
    // The arguments object sent by the page (an object; anything else is
    // treated as an empty object).
    boost::json::value args;
    // Called exactly once. ok: `json` is the result as JSON text. !ok: `json`
    // is the error as JSON text (one JSON string).
    // May be called from any thread.
    std::function<void(bool ok, std::string json)> respond;
    // The running application the command runs against (the shell hands
    // itself over with every invocation). Without one, the command answers
    // that the application state is not ready.
    AppHandle app;
};

// True when `name` is one of the program's commands.
bool is_command(const std::string& name);

// Called on the user-interface thread for every command a web view invokes.
// Returns true when the name is one of the program's commands (the answer
// comes later from the command's task); false when it is not, and the caller
// answers with the not-found error of `command_not_found_text`.
bool dispatch_command(Invocation inv);

// "Command <name> not found"
std::string command_not_found_text(const std::string& name);

} // namespace quorvane::lib
