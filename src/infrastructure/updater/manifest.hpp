#pragma once
// The update feed: one JSON manifest at the configured HTTPS address.
//
//   {
//     "version": "1.1.0",                      semantic version, required
//     "size": 48213504,                        the package's size in bytes, required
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
// Other keys and other platforms are ignored. The size bounds the download:
// a feed cannot make the program write more than it announced, and never
// more than kMaxPackageSize.

#include "infrastructure/updater/semver.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::updater {

inline constexpr std::string_view kPlatform = "linux-x86_64";
// Far above any build of the program (its executable with debug information
// is a few hundred megabytes).
inline constexpr std::uint64_t kMaxPackageSize = std::uint64_t(1) << 30;

struct UpdateManifest {
    SemanticVersion version;
    std::string version_text;  // as published
    std::uint64_t size = 0;    // bytes, 1..kMaxPackageSize
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;
};

// The manifest for this platform; the text says what is wrong with it.
std::expected<UpdateManifest, std::string> read_manifest(std::string_view body);

// What the signer vouches for, in the signature's trusted comment:
// "quorvane <version> <platform>", for example "quorvane 1.1.0 linux-x86_64".
// The manifest itself is not signed: only this ties a package to a version.
struct SignedRelease {
    SemanticVersion version;
    std::string version_text;
    std::string platform;
};
std::expected<SignedRelease, std::string> read_release_comment(std::string_view trusted_comment);

} // namespace quorvane::infrastructure::updater
