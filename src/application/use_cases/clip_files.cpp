/*
 * Turns a clip id, with or without a relative file, into a path in the clip library, and copies
 * such a file out. The id is checked before any path is built from it, and a refusal travels as a
 * ClipPathRefusal until refusal_text words it. The export chains these steps: path, link check,
 * same-file check, copy. The checks must stay ahead of the copy, which replaces whatever the
 * destination holds.
 */
#include "application/use_cases/clip_studio.hpp"

#include "domain/clip_id.hpp"

#include <system_error>

namespace quorvane::application {

namespace fs = std::filesystem;

std::string refusal_text(ClipPathRefusal refusal) {
    switch (refusal) {
    case ClipPathRefusal::InvalidId: return "invalid clip id";
    case ClipPathRefusal::OutsideFolder: return "relativeFile must stay inside the clip folder";
    case ClipPathRefusal::ThroughLink: return "clip files are not read through a link";
    }
    // Reached only by a value outside the enumerators, since every case returns.
    return "invalid clip id";
}

std::expected<fs::path, ClipPathRefusal> clip_file_path(domain::ClipStorePort& store, const std::string& clip_id,
                                                        const std::optional<std::string>& relative_file) {
    if (!domain::is_valid_clip_id(clip_id)) return std::unexpected(ClipPathRefusal::InvalidId);
    if (!relative_file) return store.video_path(clip_id);
    if (!domain::is_plain_relative_file(*relative_file)) return std::unexpected(ClipPathRefusal::OutsideFolder);
    return store.clip_dir(clip_id) / *relative_file;
}

std::expected<fs::path, ClipPathRefusal> clip_folder_path(domain::ClipStorePort& store, const std::string& clip_id) {
    if (!domain::is_valid_clip_id(clip_id)) return std::unexpected(ClipPathRefusal::InvalidId);
    return store.clip_dir(clip_id);
}

bool is_same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // An error, such as a missing file, counts as "not the same", so exporting to a new name is
    // allowed.
    return fs::equivalent(a, b, ec) && !ec;
}

namespace {

// True when the clip folder or anything below it on the way to `file` is a
// symbolic link: such a link could lead the copy out of the library, where
// the names alone stay inside it.
bool passes_through_link(const fs::path& folder, const fs::path& file) {
    fs::path at = folder;
    std::error_code ec;
    // symlink_status looks at the link itself, where status would follow it and report the target.
    // A missing part is not a link, so a missing file passes here and fails in the copy.
    if (fs::is_symlink(fs::symlink_status(at, ec))) return true;
    for (const auto& part : file.lexically_relative(folder)) {
        at /= part;
        if (fs::is_symlink(fs::symlink_status(at, ec))) return true;
    }
    return false;
}

} // namespace

std::expected<void, std::string> export_clip_file(domain::ClipStorePort& store, const std::string& clip_id,
                                                  const std::optional<std::string>& relative_file,
                                                  const fs::path& destination) {
    auto from = clip_file_path(store, clip_id, relative_file);
    if (!from) return std::unexpected(refusal_text(from.error()));
    // clip_dir gets an id that clip_file_path has already accepted, so this must stay after that
    // call.
    if (passes_through_link(store.clip_dir(clip_id), *from))
        return std::unexpected(refusal_text(ClipPathRefusal::ThroughLink));
    // Copying a file onto itself would truncate it first.
    if (is_same_file(*from, destination)) return std::unexpected(std::string("destination is the file being exported"));
    std::error_code ec;
    fs::copy_file(*from, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) return std::unexpected(ec.message());
    return {};
}

} // namespace quorvane::application
