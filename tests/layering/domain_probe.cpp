// Compiled by the layering check as a file of the domain layer, with that
// layer's include path. The plain build must compile; the build with
// QUORVANE_WRONG_INCLUDE naming a header of lib/ must not, since nothing
// below lib can see lib/.

#include "base/unicode.hpp"
#include "domain/ports.hpp"
#include "json/json.hpp"

#ifdef QUORVANE_WRONG_INCLUDE
#include QUORVANE_WRONG_INCLUDE
#endif

namespace quorvane::domain {
int layering_probe() { return static_cast<int>(base::count_scalars("é")); }
} // namespace quorvane::domain
