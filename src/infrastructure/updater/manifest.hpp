#pragma once
// The update feed: one JSON manifest at the configured HTTPS address.
//
//   {
//     "version": "1.1.0",                      semantic version, required
//     "notes": "…",                            release notes, optional
//     "pub_date": "2025-06-01T12:00:00Z",      optional, shown as given
//     "platforms": {
//       "linux-x86_64": {
//         "url": "https://…/quorvane",         the package: the executable itself
//         "signature": "…"                     Base64 of its minisign signature file
//       }
//     }
//   }
//
// Other keys and other platforms are ignored.

#include "infrastructure/updater/semver.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::updater {

inline constexpr std::string_view kPlatform = "linux-x86_64";

struct UpdateManifest {
    SemanticVersion version;
    std::string version_text;  // as published
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;
};

// The manifest for this platform; the text says what is wrong with it.
std::expected<UpdateManifest, std::string> read_manifest(std::string_view body);

} // namespace quorvane::infrastructure::updater
