/*
 * Turns the JSON text of an update manifest into an UpdateManifest for this platform. The Dto
 * structs mirror the nesting of the JSON and the Record specializations tie their members to its
 * keys. read_manifest parses through them, checks the version and the platform entry, then moves
 * the strings into the result.
 */
#include "infrastructure/updater/manifest.hpp"

#include "json/json.hpp"

namespace quorvane::infrastructure::updater {

namespace {

struct PlatformDto {
    std::string url;
    std::string signature;
};

struct PlatformsDto {
    // Optional, so that a manifest without this platform still parses and read_manifest can answer
    // with its own message instead of a parse error.
    std::optional<PlatformDto> linux_x86_64;
};

struct ManifestDto {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    PlatformsDto platforms;
};

} // namespace

} // namespace quorvane::infrastructure::updater

namespace quorvane::json {
using namespace quorvane::infrastructure::updater;
template <>
struct Record<PlatformDto> {
    using T = PlatformDto;
    static constexpr std::string_view name = "PlatformDto";
    static constexpr auto fields = std::make_tuple(
        required("url", &T::url),
        required("signature", &T::signature));
};
template <>
struct Record<PlatformsDto> {
    using T = PlatformsDto;
    static constexpr std::string_view name = "PlatformsDto";
    // The hyphen keeps this key from being a C++ member name; it is the same text as kPlatform,
    // which the error message uses.
    static constexpr auto fields = std::make_tuple(
        optional("linux-x86_64", &T::linux_x86_64));
};
template <>
struct Record<ManifestDto> {
    using T = ManifestDto;
    static constexpr std::string_view name = "ManifestDto";
    static constexpr auto fields = std::make_tuple(
        required("version", &T::version),
        optional("notes", &T::notes),
        optional("pub_date", &T::pub_date),
        required("platforms", &T::platforms));
};
} // namespace quorvane::json

namespace quorvane::infrastructure::updater {

std::expected<UpdateManifest, std::string> read_manifest(std::string_view body) {
    auto dto = json::from_text<ManifestDto>(body);
    if (!dto) return std::unexpected("the update manifest cannot be read: " + dto.error().to_string());
    auto version = parse_semver(dto->version);
    if (!version) return std::unexpected("the update manifest's version is not a semantic version: " + dto->version);
    if (!dto->platforms.linux_x86_64)
        return std::unexpected("the update manifest has no package for " + std::string(kPlatform));
    UpdateManifest m;
    m.version = std::move(*version);
    // Moved after parse_semver has read it and after the last message that quotes it.
    m.version_text = std::move(dto->version);
    m.notes = std::move(dto->notes);
    m.pub_date = std::move(dto->pub_date);
    m.url = std::move(dto->platforms.linux_x86_64->url);
    m.signature = std::move(dto->platforms.linux_x86_64->signature);
    return m;
}

} // namespace quorvane::infrastructure::updater
