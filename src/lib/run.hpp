#pragma once

namespace quorvane::lib {

// The program's entry: logging, the shell and its facilities, the application
// context, then the shell's event loop until the application ends.
void run();

} // namespace quorvane::lib
