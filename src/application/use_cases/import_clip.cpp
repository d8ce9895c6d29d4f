#include "application/use_cases/clip_studio.hpp"
#include "base/files.hpp"
#include "base/try.hpp"

#include <chrono>
#include <system_error>

namespace quorvane::application {

namespace fs = std::filesystem;
using domain::ClipMetadata;
using domain::Result;

namespace {

// The video of an import while it is being copied, beside its final place.
constexpr const char* kImportingFileName = "full.importing.mp4";

// How many ids after the first an import tries before it gives up.
constexpr std::int64_t kMaxIdAttempts = 1000;

bool entry_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

ClipMetadata imported_clip(std::string id, std::int64_t now_ms, std::uint64_t size) {
    ClipMetadata clip;
    clip.match_id = std::move(id);
    clip.game_id = std::nullopt;
    clip.started_at = now_ms;
    clip.ended_at = now_ms;
    clip.duration_s = 0;
    clip.size_bytes = size;
    clip.encoder = domain::Encoder::X264;
    clip.resolution = domain::Resolution::P1080;
    clip.fps = domain::FrameRate::Fps60;
    clip.source = domain::ClipSource::Imported;
    clip.favorite = false;
    return clip;
}

} // namespace

Result<ClipMetadata> import_clip(domain::ClipStorePort& store, const std::string& source) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return import_clip(store, source, now.count());
}

Result<ClipMetadata> import_clip(domain::ClipStorePort& store, const std::string& source, std::int64_t now_ms) {
    std::error_code ec;
    const auto st = fs::status(source, ec);
    if (ec || !fs::exists(st)) return domain::infra("source not found: " + source);

    const std::int64_t seconds = now_ms >= 0 ? now_ms / 1000 : (now_ms - 999) / 1000;
    for (std::int64_t n = 0; n < kMaxIdAttempts; ++n) {
        const std::string id = "IMPORT-" + std::to_string(seconds + n);
        // Through the store first: it fails when the clip root cannot be
        // determined, before a byte is copied.
        auto existing = store.get_clip(id);
        const fs::path folder = store.clip_dir(id);
        if (!existing) {
            // A folder of that name whose clip.json does not read is taken
            // as well; any other failure is the root's.
            if (entry_exists(folder)) continue;
            return std::unexpected(std::move(existing.error()));
        }
        if (*existing) continue;

        fs::create_directories(folder.parent_path(), ec);
        if (ec) return domain::infra("create import dir: " + ec.message());
        // Claims the id: creating the folder fails when anything of that name
        // is there, also when it appeared since the look-up.
        const bool created = fs::create_directory(folder, ec);
        if (!created) {
            if (entry_exists(folder)) continue;
            return domain::infra("create import dir: " + ec.message());
        }

        // Under another name until it is whole and on disk: a folder with a
        // video and no clip.json is adopted at start as a capture cut short,
        // and a copy that failed or died half-way is not one.
        const fs::path video = store.video_path(id);
        const fs::path copying = video.parent_path() / kImportingFileName;
        if (auto copied = base::copy_file_whole(source, copying, video); !copied)
            return domain::infra("copy import: " + copied.error().message());
        const std::uintmax_t size = fs::file_size(video, ec);
        ClipMetadata clip = imported_clip(id, now_ms, ec ? 0 : static_cast<std::uint64_t>(size));
        QV_TRY(saved, store.save_clip(clip));
        return clip;
    }
    return domain::infra("create import dir: " + std::make_error_code(std::errc::file_exists).message());
}

} // namespace quorvane::application
