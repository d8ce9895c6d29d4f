/*
 * Parses semantic versions and orders them by precedence. parse_semver cuts the text from the
 * right, first the build metadata, then the pre-release, and reads the three numbers from what is
 * left. compare relies on what the parser has refused, leading zeros above all, when it orders
 * numeric identifiers by their length.
 */
#include "infrastructure/updater/semver.hpp"

#include <charconv>

namespace quorvane::infrastructure::updater {

namespace {

bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Refuses a leading zero unless the text is just "0", and a value beyond 64 bits:
// 18446744073709551615 passes, one more gives nullopt.
std::optional<std::uint64_t> number(std::string_view s) {
    if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits on '.'; every piece must be a valid identifier.
std::optional<std::vector<std::string>> identifiers(std::string_view s) {
    std::vector<std::string> out;
    // Without a further dot, substr takes the rest as the last piece. An empty piece is no
    // identifier, so "a..b", "a." and an empty text are refused.
    while (true) {
        const auto dot = s.find('.');
        const std::string_view piece = s.substr(0, dot);
        if (!is_identifier(piece)) return std::nullopt;
        out.emplace_back(piece);
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

// For "2" and "11" the lengths 1 and 2 decide, so 2 sorts first, where a plain text comparison
// would put "11" first. Comparing lengths also avoids any conversion to an integer.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool an = is_digits(a), bn = is_digits(b);
    if (an && bn) {
        // Equal-length digit strings compare as text; a longer one is larger
        // (leading zeros are refused by the parser).
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // Exactly one of the two is numeric here, and it ranks lower: "7" comes before "alpha".
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::string SemanticVersion::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < prerelease.size(); ++i) {
        out += i == 0 ? '-' : '.';
        out += prerelease[i];
    }
    if (!build.empty()) out += "+" + build;
    return out;
}

std::optional<SemanticVersion> parse_semver(std::string_view text) {
    SemanticVersion v;
    // The plus sign is looked for first because build metadata may contain hyphens: in "1.0.0+a-b"
    // the hyphen must not start a pre-release. Leading zeros are accepted in this part, as in
    // "+01".
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const std::string_view build = text.substr(plus + 1);
        if (!identifiers(build)) return std::nullopt;
        v.build = std::string(build);
        text = text.substr(0, plus);
    }
    // The first hyphen starts the pre-release and later ones belong to it: "1.0.0-x-y" has the
    // single identifier "x-y".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        auto pre = identifiers(text.substr(dash + 1));
        if (!pre) return std::nullopt;
        for (const auto& id : *pre)
            if (is_digits(id) && !number(id)) return std::nullopt;  // "01"
        v.prerelease = std::move(*pre);
        text = text.substr(0, dash);
    }
    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        auto n = number(text.substr(0, dot));
        if (!n) return std::nullopt;
        *parts[i] = *n;
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return v;
}

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.prerelease.empty() || b.prerelease.empty()) {
        // A release ranks above any of its pre-releases.
        return b.prerelease.size() == a.prerelease.size() ? std::strong_ordering::equal
               : a.prerelease.empty()                     ? std::strong_ordering::greater
                                                          : std::strong_ordering::less;
    }
    const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
    // All shared identifiers are equal, so the count decides: "1.0.0-alpha" is below
    // "1.0.0-alpha.1".
    return a.prerelease.size() <=> b.prerelease.size();
}

} // namespace quorvane::infrastructure::updater
