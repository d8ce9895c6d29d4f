#include "domain/clip_id.hpp"

#include "domain/error.hpp"

namespace quorvane::domain {

bool is_valid_clip_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    // NUL ends a path at the system call, so an id holding one would name a
    // shorter folder than it says.
    return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string invalid_clip_id_text(std::string_view id) { return "invalid clip id: " + debug_quoted(id); }

bool is_plain_relative_file(std::string_view path) {
    if (path.empty()) return false;
    while (true) {
        const auto slash = path.find('/');
        if (!is_valid_clip_id(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

} // namespace quorvane::domain
