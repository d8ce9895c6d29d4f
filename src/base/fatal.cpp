/*
 * Prints a last message and flushes the output by hand, because _Exit runs no exit handlers or
 * destructors.
 */
#include "base/fatal.hpp"

#include "base/logging.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorvane::base {

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    log::flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(101);
}

} // namespace quorvane::base
