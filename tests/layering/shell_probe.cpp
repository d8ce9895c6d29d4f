// Compiled by the layering check as a file of the shell, with that layer's
// include path. The plain build must compile; with QUORVANE_WRONG_INCLUDE
// naming a header of application/, infrastructure/, presentation/ or lib/
// it must not: the shell stands on the platform and below only.

#include "base/unicode.hpp"
#include "platform/application.hpp"
#include "shell/facility.hpp"

#ifdef QUORVANE_WRONG_INCLUDE
#include QUORVANE_WRONG_INCLUDE
#endif

namespace quorvane::shell {
int layering_probe() { return static_cast<int>(base::count_scalars("é")); }
} // namespace quorvane::shell
