#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]) and their
// precedence: numbers compare numerically, a pre-release sorts before its
// release, pre-release identifiers compare one by one (numeric ones as
// numbers and below alphanumeric ones, a shorter list first when all shared
// ones are equal), build metadata is ignored.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::infrastructure::updater {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;  // empty for a release
    std::string build;                    // kept for display only

    std::string to_string() const;
};

// None unless `text` is a whole, well-formed version (no leading "v", no
// leading zeros in numbers, no empty identifiers).
std::optional<SemanticVersion> parse_semver(std::string_view text);

// Precedence; build metadata plays no part.
std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b);

} // namespace quorvane::infrastructure::updater
