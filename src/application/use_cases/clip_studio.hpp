#pragma once
// The clip studio's file operations: importing an outside video as a clip,
// cutting an event or a range out of a clip by stream copy, copying a clip's
// file out, and the paths of a clip's files.
//
// Every operation that is given a clip id checks it with the clip store's
// one-folder-name rule before it derives a path from it, and every
// `relativeFile` must be a plain relative path inside the clip folder, so no
// argument can point these operations at a file outside the clip library.
// Nothing here overwrites a clip's own video: a destination that is that very
// file (under whatever name) is refused before anything is written.
//
// The synchronous operations copy whole videos: callers run them on the
// blocking pool.

#include "domain/ports.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvane::application {

// Seconds cut before and after an event's videoOffsetS, by its kind.
struct ExportWindow {
    double before = 0;
    double after = 0;
};
ExportWindow export_window(domain::ClipEventKind kind);

// Copies `source` into the library as a new clip "IMPORT-<unix seconds>"
// (video under the library's video file name, whatever its container),
// durationS 0, source imported, and saves its clip.json.
// - "source not found: <source>" when the source cannot be queried; nothing
//   is created then.
// - The clip root is determined (through the store) before anything is
//   copied, so an unreadable setting never copies the video elsewhere.
// - An id whose folder is already taken (by an earlier import in the same
//   second, or anything else of that name) moves on to IMPORT-<s+1>,
//   IMPORT-<s+2>, ...: an import never writes into an existing clip. The
//   folder is claimed atomically, so two imports at once get two folders.
// - "create import dir: {}" and "copy import: {}" carry the system's cause;
//   a failed copy leaves its new, empty folder behind.
domain::Result<domain::ClipMetadata> import_clip(domain::ClipStorePort& store, const std::string& source);
// The same at a given time (milliseconds since the epoch).
domain::Result<domain::ClipMetadata> import_clip(domain::ClipStorePort& store, const std::string& source,
                                                 std::int64_t now_ms);

// Cuts the window of the clip's event `event_index` (see export_window)
// into `destination`: start not below 0, end not above durationS unless that
// is 0 (an imported clip). "not found" for a missing clip or an index past
// the end.
domain::Task<domain::Unit> export_event_clip(std::shared_ptr<domain::ClipStorePort> store,
                                             std::shared_ptr<domain::ClipExtractorPort> extractor,
                                             std::string clip_id, std::uint64_t event_index,
                                             std::filesystem::path destination);

// Cuts [start_s, end_s] of the clip into `destination`, clamped as above.
// The range is checked before the clip is looked up: "invalid range:
// non-finite bounds", "invalid range: end must be strictly greater than
// start"; after clamping, "invalid range: clamped duration is zero".
domain::Task<domain::Unit> export_range_clip(std::shared_ptr<domain::ClipStorePort> store,
                                             std::shared_ptr<domain::ClipExtractorPort> extractor,
                                             std::string clip_id, double start_s, double end_s,
                                             std::filesystem::path destination);

// Why a clip file's path was refused.
enum class ClipPathRefusal { InvalidId, OutsideFolder, ThroughLink };
// "invalid clip id", "relativeFile must stay inside the clip folder" and
// "clip files are not read through a link".
std::string refusal_text(ClipPathRefusal refusal);

// `relative_file` inside the clip's folder, or the clip's video without one.
std::expected<std::filesystem::path, ClipPathRefusal> clip_file_path(
    domain::ClipStorePort& store, const std::string& clip_id, const std::optional<std::string>& relative_file);
// The clip's folder.
std::expected<std::filesystem::path, ClipPathRefusal> clip_folder_path(domain::ClipStorePort& store,
                                                                       const std::string& clip_id);

// Copies the clip file (as clip_file_path names it) to `destination`,
// replacing a file there. The clip folder and the file, and any folder
// between them, must not be links. The error is the text that follows
// "export copy: ": the refusal, "destination is the file being exported", or
// the system's cause. The clip is not looked up first: a missing one fails the copy.
std::expected<void, std::string> export_clip_file(domain::ClipStorePort& store, const std::string& clip_id,
                                                  const std::optional<std::string>& relative_file,
                                                  const std::filesystem::path& destination);

// True when both paths name one existing file (links followed, hard links
// included).
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace quorvane::application
