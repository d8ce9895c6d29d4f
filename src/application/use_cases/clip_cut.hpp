#pragma once
// What the event and range exports share once their window is known.

#include "application/use_cases/clip_studio.hpp"

#include <algorithm>

namespace quorvane::application {

// The end of a cut, no later than the clip's duration unless that is 0 (an
// imported clip, whose length is not known).
inline double clamp_end(double end, std::uint64_t duration_s) {
    return duration_s != 0 ? std::min(end, static_cast<double>(duration_s)) : end;
}

// Cuts [start, end] of the clip's video into `destination`; a destination
// that is the video itself fails before ffmpeg could overwrite its own input.
domain::Task<domain::Unit> cut_clip(domain::ClipStorePort& store, domain::ClipExtractorPort& extractor,
                                    std::string clip_id, double start, double end,
                                    std::filesystem::path destination);

} // namespace quorvane::application
