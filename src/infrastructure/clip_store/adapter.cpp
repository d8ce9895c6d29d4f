/*
 * Reads, writes, lists and deletes the clips of the library, each a folder whose name is a clip
 * id. Public methods check the id, find the root from the current settings or from a folder the
 * caller has fixed, and hand over to helpers that open the clip folder once and then work relative
 * to that descriptor. Saves and updates of clip.json meet in save_under and update_under, which
 * share write_mutex_. Missing files and folders mostly become empty results or false, while other
 * failures become a DomainError or, in the free functions, a plain string. The free functions for
 * bookmarks and the live timeline take a path and need no adapter.
 */
#include "infrastructure/clip_store/adapter.hpp"

#include "domain/clip_id.hpp"
#include "infrastructure/clip_store/files.hpp"
#include "json/json.hpp"
#include "base/files.hpp"
#include "base/logging.hpp"
#include "base/try.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane::infrastructure::clip_store {

namespace fs = std::filesystem;
using domain::ClipMetadata;
using domain::Result;
using domain::Unit;

namespace {

constexpr std::string_view kModule = "quorvane_lib::infrastructure::clip_store::adapter";
constexpr std::string_view kTarget = "studio.clip_store";

// Returns a bare std::unexpected, so the same call can be returned from methods whose Result holds
// different value types.
std::unexpected<domain::DomainError> invalid_id(const std::string& id) {
    return domain::infra(domain::invalid_clip_id_text(id));
}

// One clip of the listing together with the folder it was found in; the
// folder's name need not be the clip's matchId.
struct ListedClip {
    // purge_storage deletes by this name, so it has to stay the name from the listing.
    std::string folder;
    ClipMetadata clip;
};

// One unreadable clip never fails the whole listing: it is skipped, with a warning where the
// reason is worth knowing. Only a root that exists but cannot be listed gives an error.
Result<std::vector<ListedClip>> list_root(const fs::path& root) {
    std::vector<ListedClip> out;
    std::error_code ec;
    // A root that has not been created yet is an empty library, so this has to come before the
    // listing, which would report an error for it.
    if (!fs::exists(root, ec) || ec) return out;
    auto names = list_plain_subfolders(root);
    if (!names) return domain::infra("read root: " + names.error().message());
    out.reserve(names->size());
    for (const std::string& name : *names) {
        // Opened again without following a link: the entry may have been
        // swapped for one since it was listed.
        auto folder = open_plain_subfolder(root, name);
        if (!folder) continue;
        auto bytes = base::read_whole_file_at(folder->get(), std::string(kClipFileName));
        if (!bytes) {
            // A folder without clip.json is simply not a clip and is passed over silently; a file
            // that is there but cannot be read gets a warning.
            if (!is_not_found(bytes.error()))
                log::warn_t(kModule, kTarget, "skip {}: {}", quoted_path(root / name / kClipFileName),
                            bytes.error().message());
            continue;
        }
        auto clip = json::from_text<ClipMetadata>(*bytes);
        if (!clip) {
            log::warn_t(kModule, kTarget, "skip {}: bad JSON: {}", quoted_path(root / name / kClipFileName),
                        clip.error().to_string());
            continue;
        }
        out.push_back(ListedClip{name, std::move(*clip)});
    }
    return out;
}

// The clip.json of an open clip folder; none when it does not exist.
Result<std::optional<ClipMetadata>> read_clip_file_at(int folder) {
    auto bytes = base::read_whole_file_at(folder, std::string(kClipFileName));
    // Three outcomes are kept apart here: an absent file is a success holding no clip, while a
    // failed read and bad JSON are errors. update_under relies on this to answer false only for a
    // clip that is not there.
    if (!bytes) {
        if (is_not_found(bytes.error())) return std::optional<ClipMetadata>{};
        return domain::infra("read clip.json: " + bytes.error().message());
    }
    auto clip = json::from_text<ClipMetadata>(*bytes);
    if (!clip) return domain::infra("parse clip.json: " + clip.error().to_string());
    return std::optional<ClipMetadata>(std::move(*clip));
}

Result<Unit> write_clip_file_at(int folder, const ClipMetadata& clip) {
    // The writer cannot fail for this record, so there is no serialisation error.
    const std::string text = json::to_pretty_text(clip);
    // The atomic replacement matters because list_root and get_clip read clip.json without taking
    // write_mutex_.
    if (auto written = base::write_file_atomically_at(folder, std::string(kClipFileName), text); !written)
        return domain::infra("write clip.json: " + written.error().message());
    return Unit{};
}

// The clip folder `id` under `root`, created when missing; a link or a file in
// its place is refused, never written through.
Result<base::Fd> create_clip_folder(const fs::path& root, const std::string& id) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return domain::infra("create clip dir: " + ec.message());
    fs::create_directory(root / id, ec);
    // An entry that already exists is let through at this point; the open that follows decides
    // whether it is a real folder or something to refuse.
    if (ec && ec != std::errc::file_exists) return domain::infra("create clip dir: " + ec.message());
    auto folder = open_plain_subfolder(root, id);
    if (!folder) return domain::infra("create clip dir: " + folder.error().message());
    return std::move(*folder);
}

Result<Unit> remove_clip_folder(const fs::path& root, const std::string& name) {
    if (auto ec = remove_plain_subfolder(root, name)) return domain::infra("delete clip dir: " + ec.message());
    return Unit{};
}

// Takes the result of a read rather than a path, so that the read by path and the read through an
// open folder treat a missing file alike: no bookmarks, not an error.
std::expected<domain::BookmarksFile, std::string> parse_bookmarks(std::expected<std::string, std::error_code> bytes) {
    if (!bytes) {
        if (is_not_found(bytes.error())) return domain::BookmarksFile{};
        return std::unexpected(bytes.error().message());
    }
    auto file = json::from_text<domain::BookmarksFile>(*bytes);
    if (!file) return std::unexpected(file.error().to_string());
    return std::move(*file);
}

} // namespace

std::optional<fs::path> default_clip_root() {
    const char* home = std::getenv("USERPROFILE");
    if (!home) home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return fs::path(home) / ".quorvane" / "clips";
}

std::optional<fs::path> clip_root_of(const domain::StudioSettings& settings) {
    if (!settings.output_dir.empty()) return fs::path(settings.output_dir);
    return default_clip_root();
}

std::expected<domain::BookmarksFile, std::string> read_bookmarks_file(const fs::path& path) {
    return parse_bookmarks(base::read_whole_file(path));
}

std::expected<void, std::string> append_bookmark(const fs::path& path, std::uint64_t offset_s) {
    // QV_TRY leaves the function with the error when the expression fails; otherwise the name
    // holds the successful result and is dereferenced to reach the value. Leaving here, before
    // anything is written, is what keeps an unreadable bookmarks file untouched.
    QV_TRY(file, read_bookmarks_file(path));
    file->bookmarks.push_back(domain::Bookmark{offset_s});
    const std::string text = json::to_pretty_text(*file);
    // A bare file name has no parent path, so there is no folder to create for it.
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return std::unexpected(ec.message());
    }
    if (auto written = base::write_file_atomically(path, text); !written)
        return std::unexpected(written.error().message());
    return {};
}

// Unlike append_bookmark, this does not create the parent folder itself.
std::expected<void, std::string> write_live_timeline_file(const fs::path& path, const domain::LiveTimeline& timeline) {
    if (auto written = base::write_file_atomically(path, json::to_text(timeline)); !written)
        return std::unexpected(written.error().message());
    return {};
}

// Settings are loaded on each call, so a changed output folder takes effect with the next
// operation. A caller that must stay with the folder it started in uses the methods ending in _in
// and passes that folder.
Result<fs::path> ClipStoreAdapter::clip_root() {
    QV_TRY(settings, settings_->load_settings());
    auto root = clip_root_of(*settings);
    if (!root) return domain::infra("no home directory");
    return std::move(*root);
}

Result<std::vector<ClipMetadata>> ClipStoreAdapter::list_clips() {
    QV_TRY(root, clip_root());
    QV_TRY(listed, list_root(*root));
    std::vector<ClipMetadata> clips;
    clips.reserve(listed->size());
    for (auto& l : *listed) clips.push_back(std::move(l.clip));
    // Newest first; clips with equal start times keep the order of the listing.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ClipMetadata& a, const ClipMetadata& b) { return a.started_at > b.started_at; });
    return clips;
}

Result<std::optional<ClipMetadata>> ClipStoreAdapter::get_clip(const std::string& clip_id) {
    // The id becomes a folder name under the root, so it is checked before any path is built from
    // it.
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    QV_TRY(root, clip_root());
    auto folder = open_plain_subfolder(*root, clip_id);
    if (!folder) {
        if (is_not_found(folder.error())) return std::optional<ClipMetadata>{};
        return domain::infra("read clip.json: " + folder.error().message());
    }
    return read_clip_file_at(folder->get());
}

Result<Unit> ClipStoreAdapter::save_clip(const ClipMetadata& clip) {
    if (!domain::is_valid_clip_id(clip.match_id)) return invalid_id(clip.match_id);
    QV_TRY(root, clip_root());
    return save_under(*root, clip);
}

// Takes write_mutex_ itself, and std::mutex is not recursive, so callers must not already hold it.
Result<Unit> ClipStoreAdapter::save_under(const fs::path& root, const ClipMetadata& clip) {
    const std::lock_guard lock(write_mutex_);
    QV_TRY(folder, create_clip_folder(root, clip.match_id));
    return write_clip_file_at(folder->get(), clip);
}

// A fixed folder is its root joined with the clip's id; any other folder is
// refused rather than written beside a clip of another name.
Result<Unit> ClipStoreAdapter::save_clip_in(const fs::path& folder, const ClipMetadata& clip) {
    if (!domain::is_valid_clip_id(clip.match_id)) return invalid_id(clip.match_id);
    if (folder.empty()) return save_clip(clip);
    // For the id abc, the folder /v/abc passes and the root becomes /v. A path with a trailing
    // slash, /v/abc/, has an empty file name and is refused.
    if (folder.filename() != clip.match_id) return invalid_id(folder.filename().string());
    return save_under(folder.parent_path(), clip);
}

Result<bool> ClipStoreAdapter::update_clip_in(const fs::path& folder, const std::string& clip_id,
                                              const std::function<void(ClipMetadata&)>& change) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    if (folder.empty()) return update_clip(clip_id, change);
    if (folder.filename() != clip_id) return invalid_id(folder.filename().string());
    return update_under(folder.parent_path(), clip_id, change);
}

// Does not read clip.json, so a clip whose description is damaged can be deleted too.
Result<Unit> ClipStoreAdapter::delete_clip(const std::string& clip_id) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    QV_TRY(root, clip_root());
    return remove_clip_folder(*root, clip_id);
}

Result<Unit> ClipStoreAdapter::set_favorite(const std::string& clip_id, bool favorite) {
    auto updated = update_clip(clip_id, [favorite](ClipMetadata& clip) { clip.favorite = favorite; });
    if (!updated) return std::unexpected(std::move(updated.error()));
    // update_clip reports a missing clip as false; here that becomes an error, since there is
    // nothing to mark.
    if (!*updated) return domain::not_found();
    return Unit{};
}

Result<bool> ClipStoreAdapter::update_clip(const std::string& clip_id,
                                           const std::function<void(ClipMetadata&)>& change) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    QV_TRY(root, clip_root());
    return update_under(*root, clip_id, change);
}

// The lock covers the read, the change and the write, so two updates of one clip follow each other
// and neither is lost. `change` runs under that lock: calling a save or update method of this
// adapter from it would deadlock. False means there was no clip and `change` was not called.
Result<bool> ClipStoreAdapter::update_under(const fs::path& root, const std::string& clip_id,
                                            const std::function<void(ClipMetadata&)>& change) {
    const std::lock_guard lock(write_mutex_);
    auto folder = open_plain_subfolder(root, clip_id);
    if (!folder) {
        if (is_not_found(folder.error())) return false;
        return domain::infra("read clip.json: " + folder.error().message());
    }
    QV_TRY(clip, read_clip_file_at(folder->get()));
    // The folder exists but holds no clip.json, for which update never creates one.
    if (!*clip) return false;
    change(**clip);
    // Written back where it was read (the same open folder), whatever matchId
    // the file holds.
    auto written = write_clip_file_at(folder->get(), **clip);
    if (!written) return std::unexpected(std::move(written.error()));
    return true;
}

// Only composes a path and cannot report an error: when no root can be determined, the result is
// relative to the working directory, such as ./abc.
fs::path ClipStoreAdapter::clip_dir(const std::string& clip_id) {
    auto root = clip_root();
    return (root ? *root : fs::path(".")) / clip_id;
}

fs::path ClipStoreAdapter::video_path(const std::string& clip_id) { return clip_dir(clip_id) / kVideoFileName; }

Result<std::uint64_t> ClipStoreAdapter::storage_size() {
    QV_TRY(root, clip_root());
    return dir_size(*root);
}

// Deletes the oldest clips that are not favourites until the total fits the cap. With a cap of 60,
// a total of 100 and clips of 30 (favourite), 25, 20 and 10 from oldest to newest, it removes the
// 25 and the 20, and stops at 55. Favourites are never removed, so the total can remain above the
// cap. A failed deletion ends the purge with its error, and clips deleted before it stay deleted.
Result<std::vector<std::string>> ClipStoreAdapter::purge_storage(std::uint64_t cap_bytes) {
    QV_TRY(root, clip_root());
    QV_TRY(listed, list_root(*root));
    // Oldest first; equal start times keep the listing's order.
    std::stable_sort(listed->begin(), listed->end(),
                     [](const ListedClip& a, const ListedClip& b) { return a.clip.started_at < b.clip.started_at; });
    // Measured over everything under the root, including files that belong to no listed clip.
    std::uint64_t total = dir_size(*root);
    std::vector<std::string> removed;
    for (const ListedClip& l : *listed) {
        if (total <= cap_bytes) break;
        if (l.clip.favorite) continue;
        // The folder that was listed, not the one named by its matchId: a copy
        // of a clip folder holds the same matchId as the original.
        QV_TRY(done, remove_clip_folder(*root, l.folder));
        // The size recorded in clip.json is subtracted instead of measuring the root again. It can
        // differ from what is on disk, so the result is held at 0: 50 less 70 would otherwise wrap
        // round to a huge unsigned value and cause further deletions.
        total = l.clip.size_bytes > total ? 0 : total - l.clip.size_bytes;
        removed.push_back(l.clip.match_id);
    }
    return removed;
}

Result<std::vector<double>> ClipStoreAdapter::read_bookmarks(const std::string& clip_id) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    QV_TRY(root, clip_root());
    // The folder passed on is never empty, so read_bookmarks_in does not call back here and the
    // two methods cannot loop.
    return read_bookmarks_in(*root / clip_id, clip_id);
}

Result<std::vector<double>> ClipStoreAdapter::read_bookmarks_in(const fs::path& clip_folder, const std::string& clip_id) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    if (clip_folder.empty()) return read_bookmarks(clip_id);
    if (clip_folder.filename() != clip_id) return invalid_id(clip_folder.filename().string());
    const fs::path root = clip_folder.parent_path();
    auto folder = open_plain_subfolder(root, clip_id);
    // A missing folder continues as an empty bookmark list; only other open errors end the read.
    if (!folder && !is_not_found(folder.error()))
        return domain::infra("read bookmarks.json: " + folder.error().message());
    auto file = folder ? parse_bookmarks(base::read_whole_file_at(folder->get(), std::string(kBookmarksFileName)))
                       : std::expected<domain::BookmarksFile, std::string>(domain::BookmarksFile{});
    if (!file) return domain::infra("read bookmarks.json: " + file.error());
    std::vector<double> offsets;
    offsets.reserve(file->bookmarks.size());
    for (const auto& b : file->bookmarks) offsets.push_back(static_cast<double>(b.offset_s));
    return offsets;
}

// The clip folder that `folder` names (its root joined with the id), or the
// one of the id under the current root when `folder` is empty.
Result<fs::path> ClipStoreAdapter::fixed_root(const fs::path& folder, const std::string& clip_id) {
    if (!domain::is_valid_clip_id(clip_id)) return invalid_id(clip_id);
    if (folder.empty()) return clip_root();
    if (folder.filename() != clip_id) return invalid_id(folder.filename().string());
    // Gives the root, not the clip folder: callers join the id again through open_plain_subfolder,
    // which refuses a link in that place.
    return folder.parent_path();
}

// An empty optional means that the folder or the file is not there; a timeline that exists but
// cannot be read or parsed is an error.
Result<std::optional<domain::LiveTimeline>> ClipStoreAdapter::read_live_timeline_in(const fs::path& clip_folder,
                                                                                    const std::string& clip_id) {
    QV_TRY(root, fixed_root(clip_folder, clip_id));
    auto folder = open_plain_subfolder(*root, clip_id);
    if (!folder) {
        if (is_not_found(folder.error())) return std::optional<domain::LiveTimeline>{};
        return domain::infra("read live-events.json: " + folder.error().message());
    }
    auto bytes = base::read_whole_file_at(folder->get(), std::string(kLiveTimelineFileName));
    if (!bytes) {
        if (is_not_found(bytes.error())) return std::optional<domain::LiveTimeline>{};
        return domain::infra("read live-events.json: " + bytes.error().message());
    }
    auto timeline = json::from_text<domain::LiveTimeline>(*bytes);
    if (!timeline) return domain::infra("parse live-events.json: " + timeline.error().to_string());
    return std::optional<domain::LiveTimeline>(std::move(*timeline));
}

Result<Unit> ClipStoreAdapter::remove_live_timeline_in(const fs::path& clip_folder, const std::string& clip_id) {
    QV_TRY(root, fixed_root(clip_folder, clip_id));
    auto folder = open_plain_subfolder(*root, clip_id);
    if (!folder) {
        if (is_not_found(folder.error())) return Unit{};
        return domain::infra("remove live-events.json: " + folder.error().message());
    }
    // The name is resolved relative to the open folder, and a file already gone counts as removed,
    // so the call can be repeated.
    if (::unlinkat(folder->get(), kLiveTimelineFileName, 0) != 0 && errno != ENOENT)
        return domain::infra("remove live-events.json: " + base::last_error().message());
    return Unit{};
}

} // namespace quorvane::infrastructure::clip_store
