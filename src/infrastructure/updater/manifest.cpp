/*
 * Turns two texts into checked values: the JSON manifest that announces an update, and the
 * signature comment that names a release. The manifest is first parsed into private structs that
 * mirror its nesting, then checked field by field, and only a manifest that passes is moved into
 * the flat UpdateManifest. The comment is split by hand at its spaces. Both functions parse the
 * version with parse_semver and return a readable text on refusal.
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
    // Optional so that a manifest without this platform still parses and read_manifest can refuse
    // it with a message that names the platform.
    std::optional<PlatformDto> linux_x86_64;
};

struct ManifestDto {
    std::string version;
    std::uint64_t size = 0;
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
    // The JSON key has a hyphen, which a C++ member name cannot have, so the two spellings differ.
    static constexpr auto fields = std::make_tuple(
        optional("linux-x86_64", &T::linux_x86_64));
};
template <>
struct Record<ManifestDto> {
    using T = ManifestDto;
    static constexpr std::string_view name = "ManifestDto";
    static constexpr auto fields = std::make_tuple(
        required("version", &T::version),
        required("size", &T::size),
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
    if (dto->size == 0) return std::unexpected(std::string("the update manifest announces an empty package"));
    // The limit is inclusive: a package of exactly kMaxPackageSize bytes passes.
    if (dto->size > kMaxPackageSize)
        return std::unexpected("the update manifest announces a package of " + std::to_string(dto->size) +
                               " bytes, more than the " + std::to_string(kMaxPackageSize) + " an update may have");
    UpdateManifest m;
    m.version = std::move(*version);
    m.version_text = std::move(dto->version);
    m.size = dto->size;
    m.notes = std::move(dto->notes);
    m.pub_date = std::move(dto->pub_date);
    // The platform entry may be dereferenced without a test because its absence was refused above.
    m.url = std::move(dto->platforms.linux_x86_64->url);
    m.signature = std::move(dto->platforms.linux_x86_64->signature);
    return m;
}

std::expected<SignedRelease, std::string> read_release_comment(std::string_view comment) {
    // The view is shortened while it is parsed, so the refusal quotes this copy of the whole
    // comment.
    const std::string original(comment);
    auto refuse = [&original] {
        return std::unexpected("the signature's trusted comment \"" + original +
                               "\" does not name a release (\"quorvane <version> <platform>\")");
    };
    constexpr std::string_view kProduct = "quorvane ";
    if (!comment.starts_with(kProduct)) return refuse();
    comment.remove_prefix(kProduct.size());
    const auto space = comment.find(' ');
    if (space == std::string_view::npos) return refuse();
    // For "quorvane 1.2.3 linux-x86_64" the prefix takes 9 characters, the next space is at index
    // 5, and the two parts are "1.2.3" and "linux-x86_64". A second space after the version, a
    // trailing space or a further word ends up in the platform part and is refused below.
    const std::string_view version = comment.substr(0, space);
    const std::string_view platform = comment.substr(space + 1);
    if (platform.empty() || platform.find_first_of(" \t") != std::string_view::npos) return refuse();
    auto parsed = parse_semver(version);
    if (!parsed) return refuse();
    // Any single word passes as the platform; it is returned as read and not compared with
    // kPlatform here.
    return SignedRelease{std::move(*parsed), std::string(version), std::string(platform)};
}

} // namespace quorvane::infrastructure::updater
