#include "lib/dispatch.hpp"

namespace quorvane::lib {

std::string command_not_found_text(const std::string& name) { return "Command " + name + " not found"; }

bool dispatch_command(Invocation) { return false; }

} // namespace quorvane::lib
