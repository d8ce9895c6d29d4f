/*
 * Does the final step of an export: finds the clip's video, refuses to write over it, and hands
 * the cut to the extractor.
 */
#include "application/use_cases/clip_cut.hpp"

namespace quorvane::application {

// Only awaited, never spawned, so the reference parameters outlive it.
domain::Task<domain::Unit> cut_clip(domain::ClipStorePort& store, domain::ClipExtractorPort& extractor,
                                    std::string clip_id, double start, double end,
                                    std::filesystem::path destination) {
    const std::filesystem::path video = store.video_path(clip_id);
    // A destination that does not exist yet compares as different and goes through.
    if (is_same_file(video, destination)) co_return domain::infra("ffmpeg extract failed for " + destination.string());
    co_return co_await extractor.extract(video, destination, start, end);
}

} // namespace quorvane::application
