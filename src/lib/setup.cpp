#include "lib/setup.hpp"

namespace quorvane::lib {

void setup(const AppHandle&) {}

} // namespace quorvane::lib
