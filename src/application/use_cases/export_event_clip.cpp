/*
 * Cuts the moments around one event out of a clip. The event's kind picks how many seconds to keep
 * on each side, the window is clamped to the video, and cut_clip does the rest.
 */
#include "application/use_cases/clip_studio.hpp"

#include "application/use_cases/clip_cut.hpp"
#include "domain/clip_id.hpp"
#include "base/try.hpp"

#include <algorithm>

namespace quorvane::application {

ExportWindow export_window(domain::ClipEventKind kind) {
    using K = domain::ClipEventKind;
    switch (kind) {
    case K::Kill:
    case K::Assist:
    case K::DoubleKill:
    case K::TripleKill:
    case K::FirstBlood:
    case K::Turret:
    // The order is before, after: a kill at 100 s is cut from 88 to 108.
    case K::Inhibitor: return {12, 8};
    case K::Death:
    case K::Bookmark: return {15, 5};
    case K::QuadraKill:
    case K::PentaKill: return {18, 12};
    case K::Ace: return {15, 10};
    case K::Dragon:
    case K::Baron:
    case K::Herald:
    case K::Voidgrubs: return {20, 10};
    }
    return {12, 8};
}

domain::Task<domain::Unit> export_event_clip(std::shared_ptr<domain::ClipStorePort> store,
                                             std::shared_ptr<domain::ClipExtractorPort> extractor,
                                             std::string clip_id, std::uint64_t event_index,
                                             std::filesystem::path destination) {
    if (!domain::is_valid_clip_id(clip_id)) co_return domain::infra(domain::invalid_clip_id_text(clip_id));
    QV_CO_TRY(clip, store->get_clip(clip_id));
    if (!*clip) co_return domain::not_found();
    const auto& events = (*clip)->events;
    // The index is unsigned, so this one test covers every bad value, and an empty event list
    // refuses them all.
    if (event_index >= events.size()) co_return domain::not_found();

    const domain::ClipEvent& event = events[event_index];
    const ExportWindow window = export_window(event.kind);
    const double start = std::max(event.video_offset_s - window.before, 0.0);
    // A kill at 5 s in a 10 s clip gives 0 to 10; with duration 0 the end stays at 13.
    const double end = clamp_end(event.video_offset_s + window.after, (*clip)->duration_s);
    co_return co_await cut_clip(*store, *extractor, clip_id, start, end, destination);
}

} // namespace quorvane::application
