#include "lib/run.hpp"

namespace quorvane::lib {

void run() {}

} // namespace quorvane::lib
