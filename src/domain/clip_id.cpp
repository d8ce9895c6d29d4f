#include "domain/clip_id.hpp"

namespace quorvane::domain {

bool is_valid_clip_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    // NUL ends a path at the system call, so an id holding one would name a
    // shorter folder than it says.
    return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

} // namespace quorvane::domain
