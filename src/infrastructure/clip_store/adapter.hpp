#pragma once
// The clip library on disk behind ClipStorePort: one folder per clip under
// the clip root, holding clip.json (the clip's description), full.mp4 (the
// video) and bookmarks.json (the bookmarks set during the match); while a
// capture runs, also live-events.json (what the watcher has learned of the
// match, for an adoption if the program dies) and capture.lock. Only
// clip.json makes a folder a clip; the other files are counted in the size
// and go with the folder when it is deleted.
//
// The root is the `outputDir` of the studio settings when it is not empty,
// else `default_clip_root()`. The adapter keeps nothing between calls: every
// operation reads the settings anew and works on the files directly. All
// operations are synchronous; commands run them on the blocking pool.

#include "domain/ports.hpp"
#include "domain/studio.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::infrastructure::clip_store {

inline constexpr const char* kClipFileName = "clip.json";
inline constexpr const char* kVideoFileName = "full.mp4";
inline constexpr const char* kBookmarksFileName = "bookmarks.json";
inline constexpr const char* kLiveTimelineFileName = "live-events.json";

// $USERPROFILE/.quorvane/clips, or $HOME/.quorvane/clips when USERPROFILE is
// not set; absent when neither is set.
std::optional<std::filesystem::path> default_clip_root();

// The root of the library for these settings: `outputDir` when it is not
// empty (used as given), else `default_clip_root()`; absent when that is.
std::optional<std::filesystem::path> clip_root_of(const domain::StudioSettings& settings);

// The bookmarks file at `path`; no file (or no folder) reads as no bookmarks.
// The error is the system's text, or the JSON reader's message.
std::expected<domain::BookmarksFile, std::string> read_bookmarks_file(const std::filesystem::path& path);

// Appends one bookmark at the end of the bookmarks file at `path` (no sorting,
// duplicates kept), creating the file and its folder when missing. A file
// that does not read as a bookmarks file is left as it is and its error is
// returned. The file is replaced atomically.
std::expected<void, std::string> append_bookmark(const std::filesystem::path& path, std::uint64_t offset_s);

// Replaces the live timeline file at `path` atomically (a death while it is
// written leaves the previous one). The error is the system's text.
std::expected<void, std::string> write_live_timeline_file(const std::filesystem::path& path,
                                                          const domain::LiveTimeline& timeline);

class ClipStoreAdapter final : public domain::ClipStorePort {
public:
    explicit ClipStoreAdapter(std::shared_ptr<domain::StudioSettingsPort> settings) : settings_(std::move(settings)) {}

    domain::Result<std::vector<domain::ClipMetadata>> list_clips() override;
    domain::Result<std::optional<domain::ClipMetadata>> get_clip(const std::string& clip_id) override;
    domain::Result<domain::Unit> save_clip(const domain::ClipMetadata& clip) override;
    domain::Result<domain::Unit> delete_clip(const std::string& clip_id) override;
    domain::Result<domain::Unit> set_favorite(const std::string& clip_id, bool favorite) override;
    std::filesystem::path clip_dir(const std::string& clip_id) override;
    std::filesystem::path video_path(const std::string& clip_id) override;
    domain::Result<std::uint64_t> storage_size() override;
    domain::Result<std::vector<std::string>> purge_storage(std::uint64_t cap_bytes) override;
    domain::Result<std::vector<double>> read_bookmarks(const std::string& clip_id) override;
    domain::Result<bool> update_clip(const std::string& clip_id,
                                     const std::function<void(domain::ClipMetadata&)>& change) override;
    domain::Result<domain::Unit> save_clip_in(const std::filesystem::path& folder,
                                              const domain::ClipMetadata& clip) override;
    domain::Result<bool> update_clip_in(const std::filesystem::path& folder, const std::string& clip_id,
                                        const std::function<void(domain::ClipMetadata&)>& change) override;
    domain::Result<std::vector<double>> read_bookmarks_in(const std::filesystem::path& folder,
                                                          const std::string& clip_id) override;
    domain::Result<std::optional<domain::LiveTimeline>> read_live_timeline_in(const std::filesystem::path& folder,
                                                                              const std::string& clip_id) override;
    domain::Result<domain::Unit> remove_live_timeline_in(const std::filesystem::path& folder,
                                                         const std::string& clip_id) override;

    // The clip root from the current settings: `outputDir`, else the default
    // root; "no home directory" when there is none.
    domain::Result<std::filesystem::path> clip_root();

private:
    domain::Result<std::filesystem::path> fixed_root(const std::filesystem::path& folder, const std::string& clip_id);
    domain::Result<domain::Unit> save_under(const std::filesystem::path& root, const domain::ClipMetadata& clip);
    domain::Result<bool> update_under(const std::filesystem::path& root, const std::string& clip_id,
                                      const std::function<void(domain::ClipMetadata&)>& change);

    std::shared_ptr<domain::StudioSettingsPort> settings_;
    // Held by every write of a clip.json (save, favourite, update), so that a
    // read-change-write of one clip never overwrites another's change. One
    // lock for the library is enough: these writes are rare and short.
    std::mutex write_mutex_;
};

} // namespace quorvane::infrastructure::clip_store
