#pragma once
// The event timeline of a recorded match: the live events that the watcher
// collected and the bookmarks set during the match become the clip's
// `events`, each placed at its second of the video and labelled in French.
//
// The player's own fights (kills, deaths, assists, multikills, first blood)
// count only when the local player is involved; objectives and aces count
// whoever took them.

#include "domain/lcu.hpp"
#include "domain/ports.hpp"
#include "domain/studio.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::application {

// Whether `candidate` names the local player: both cut at their first "#",
// trimmed of Unicode white space, compared with ASCII letters folded (other
// bytes exactly, so É and é differ). A local player that is empty before its
// "#" is nobody.
bool is_local_player(std::string_view candidate, std::string_view local_player);

// The kind of clip event a live event becomes, if any.
std::optional<domain::ClipEventKind> classify_live_event(const domain::LiveEvent& event, std::string_view local_player);

// The whole clip event, placed at `offset_s` (below 0 or not a number: 0).
std::optional<domain::ClipEvent> clip_event_from_live_event(const domain::LiveEvent& event, double offset_s,
                                                            std::string_view local_player);

// A bookmark at `offset_s` of the video.
domain::ClipEvent bookmark_clip_event(double offset_s);

// Rebuilds the timeline of clip `clip_id` and saves it in its clip.json:
// live events at event_time - game_time_base, bookmarks at their own offset,
// nothing beyond `duration_s`, sorted by offset with equal offsets keeping
// live events (in arrival order) ahead of bookmarks (in file order). The
// events the clip held before are replaced. A clip without clip.json is
// skipped with a warning; unreadable bookmarks are ignored. The read and the
// save are one update of the clip store, so a change made to the clip
// meanwhile (a favourite mark) is not lost. A non-empty `folder` is the
// clip's folder as its capture fixed it; else the clip is found by its id.
domain::Result<domain::Unit> finalize_clip_events(std::shared_ptr<domain::ClipStorePort> clip_store,
                                                  const std::string& clip_id, std::uint64_t duration_s,
                                                  const std::vector<domain::LiveEvent>& events,
                                                  double game_time_base, const std::string& local_player,
                                                  const std::filesystem::path& folder = {});

} // namespace quorvane::application
