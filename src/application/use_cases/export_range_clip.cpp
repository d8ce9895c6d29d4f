/*
 * Cuts a range chosen by the caller out of a clip. The bounds are checked twice, as given and
 * again after clamping, because clamping can empty a range that was valid.
 */
#include "application/use_cases/clip_studio.hpp"

#include "application/use_cases/clip_cut.hpp"
#include "domain/clip_id.hpp"
#include "base/try.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::application {

domain::Task<domain::Unit> export_range_clip(std::shared_ptr<domain::ClipStorePort> store,
                                             std::shared_ptr<domain::ClipExtractorPort> extractor,
                                             std::string clip_id, double start_s, double end_s,
                                             std::filesystem::path destination) {
    // NaN has to be caught here: every ordered comparison with it is false, so the next test would
    // let it through.
    if (!std::isfinite(start_s) || !std::isfinite(end_s)) co_return domain::infra("invalid range: non-finite bounds");
    if (start_s >= end_s) co_return domain::infra("invalid range: end must be strictly greater than start");
    if (!domain::is_valid_clip_id(clip_id)) co_return domain::infra(domain::invalid_clip_id_text(clip_id));
    QV_CO_TRY(clip, store->get_clip(clip_id));
    if (!*clip) co_return domain::not_found();

    const double start = std::max(start_s, 0.0);
    const double end = clamp_end(end_s, (*clip)->duration_s);
    // In a 40 s clip, 50 to 60 becomes 50 to 40; in any clip, -5 to -1 becomes 0 to -1.
    if (start >= end) co_return domain::infra("invalid range: clamped duration is zero");
    co_return co_await cut_clip(*store, *extractor, clip_id, start, end, destination);
}

} // namespace quorvane::application
