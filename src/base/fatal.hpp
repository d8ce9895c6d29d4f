#pragma once

#include <string_view>

namespace quorvane::base {

// Ends the process after an unrecoverable failure: the message goes to
// standard error as one line, the log is flushed, and the exit status is 101.
[[noreturn]] void fatal(std::string_view message);

} // namespace quorvane::base
