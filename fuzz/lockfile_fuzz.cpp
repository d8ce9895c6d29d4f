// The League client's lockfile parser on arbitrary bytes: it must give a
// lockfile or an error, never crash, and a lockfile it gives must hold a port
// and come back the same from the same text.

#include "infrastructure/lcu/lockfile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = quorvane::infrastructure::lcu::parse_lockfile(text);
    auto again = quorvane::infrastructure::lcu::parse_lockfile(text);
    if (first.has_value() != again.has_value()) std::abort();
    if (first && (first->port != again->port || first->password != again->password)) std::abort();
    return 0;
}
