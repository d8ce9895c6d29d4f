/*
 * Decides which texts may serve as clip folder names or as file paths inside them, and converts
 * between match clip ids and their game and part numbers. The path check applies the id rule to
 * each component, and the parser takes back the form that the formatter writes.
 */
#include "domain/clip_id.hpp"

#include "domain/error.hpp"

#include <charconv>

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
        // For "a/b.mp4" this checks "a", then "b.mp4". A leading, doubled or trailing slash leaves
        // an empty component, which the id rule refuses.
        if (!is_valid_clip_id(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

namespace {

constexpr std::string_view kMatchPrefix = "EUW1_";

bool all_digits(std::string_view s) {
    // Refusing empty text also makes `part.front()` valid in the parser.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string match_clip_id(MatchClipId id) {
    std::string out = std::string(kMatchPrefix) + std::to_string(id.game_id);
    if (id.part > 1) out += "-" + std::to_string(id.part);
    return out;
}

// "EUW1_123-2" gives game 123 and part 2; "EUW1_123" keeps the default part 1.
std::optional<MatchClipId> parse_match_clip_id(std::string_view id) {
    if (!id.starts_with(kMatchPrefix)) return std::nullopt;
    id.remove_prefix(kMatchPrefix.size());
    const auto dash = id.find('-');
    const std::string_view game = id.substr(0, dash);
    if (!all_digits(game)) return std::nullopt;
    MatchClipId out;
    // from_chars stops quietly at a non-digit, hence the digit check before it; what can still
    // fail here is a number too large for the field.
    if (std::from_chars(game.data(), game.data() + game.size(), out.game_id).ec != std::errc()) return std::nullopt;
    if (dash == std::string_view::npos) return out;
    const std::string_view part = id.substr(dash + 1);
    // "-1" and "-02" are not ids this program makes: one form per part.
    if (!all_digits(part) || part.front() == '0') return std::nullopt;
    if (std::from_chars(part.data(), part.data() + part.size(), out.part).ec != std::errc() || out.part < 2)
        return std::nullopt;
    return out;
}

} // namespace quorvane::domain
