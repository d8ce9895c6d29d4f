/*
 * Turns the live events of a match and its bookmarks into one sorted list of clip events and
 * stores it in the clip's metadata. Each live event is first classified against the local player,
 * which drops those of no interest, then given a tag, a French label and a clamped offset.
 * build_timeline merges the results with the bookmarks, cuts what lies past the video's end and
 * sorts. finalize_clip_events runs all of this inside one update of the clip store, and the other
 * public functions work on their arguments alone, sharing no state.
 */
#include "application/use_cases/finalize_clip_events.hpp"

#include "base/unicode.hpp"
#include "base/logging.hpp"

#include <algorithm>

namespace quorvane::application {

namespace {

using domain::ClipEvent;
using domain::ClipEventKind;
using domain::LiveEvent;

constexpr std::string_view kModule = "quorvane_lib::application::use_cases::finalize_clip_events";
constexpr std::string_view kTarget = "studio.events";

// The game name of "name#tag" (the whole text without a "#"), trimmed.
std::string_view game_name_of(std::string_view text) {
    // Without a "#", find gives npos and substr then takes the whole text. " Ana #EUW" and "ana"
    // both come down to the bare name, so the tag never decides a match.
    return base::trim_unicode_ws(text.substr(0, text.find('#')));
}

bool ascii_fold_equal(std::string_view a, std::string_view b) {
    // Lengths are in bytes; folding changes no length, so names of different size cannot be equal
    // and the loop can index both safely.
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// An event that carries no name for this role never counts as the local player's.
bool is_local(const std::optional<std::string>& name, std::string_view local_player) {
    return name && is_local_player(*name, local_player);
}

// The views point at string literals, so a KindText can be copied and kept freely. The dragon
// label ends in a space because clip_event_from_live_event appends the dragon's word to it.
struct KindText {
    std::string_view tag;
    std::string_view label;
    // Whether " (volé)" follows the label of a stolen one.
    bool stealable;
};

KindText text_of(ClipEventKind kind) {
    switch (kind) {
    case ClipEventKind::Kill: return {"kill", "Élimination", false};
    case ClipEventKind::Death: return {"death", "Mort", false};
    case ClipEventKind::Assist: return {"assist", "Passe décisive", false};
    case ClipEventKind::DoubleKill: return {"double_kill", "Double kill", false};
    case ClipEventKind::TripleKill: return {"triple_kill", "Triple kill", false};
    case ClipEventKind::QuadraKill: return {"quadra_kill", "Quadra kill", false};
    case ClipEventKind::PentaKill: return {"penta_kill", "PENTAKILL", false};
    case ClipEventKind::FirstBlood: return {"first_blood", "First blood", false};
    case ClipEventKind::Ace: return {"ace", "Ace", false};
    case ClipEventKind::Dragon: return {"dragon", "Dragon ", true};
    case ClipEventKind::Baron: return {"baron", "Baron Nashor", true};
    case ClipEventKind::Herald: return {"herald", "Héraut", true};
    case ClipEventKind::Voidgrubs: return {"voidgrubs", "Larves du Néant", true};
    case ClipEventKind::Turret: return {"turret", "Tourelle", false};
    case ClipEventKind::Inhibitor: return {"inhibitor", "Inhibiteur", false};
    case ClipEventKind::Bookmark: return {"bookmark", "Marqueur", false};
    }
    // Reached only by a value outside the enumerators: the switch has no default, which lets
    // compilers warn when a new kind is left out.
    return {"bookmark", "Marqueur", false};
}

// The word after "Dragon " in a dragon's label; the game's type names are
// compared exactly.
std::string_view dragon_word(const std::optional<std::string>& type) {
    if (!type) return "Dragon";
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"Fire", "Infernal"}, {"Earth", "Montagne"}, {"Water", "Océan"},     {"Air", "Nuage"},
        {"Elder", "Ancestral"}, {"Hextech", "Hextech"}, {"Chemtech", "Chemtech"},
    };
    for (const auto& [name, word] : kWords)
        if (*type == name) return word;
    // A type missing from the table still gets a readable label, "Dragon élémentaire".
    return "élémentaire";
}

// Seconds of video: negative offsets and NaN become 0.
double clamp_offset(double offset_s) { return offset_s > 0 ? offset_s : 0.0; }

// `base` is the game time at which the video starts: with base 30, an event at 95.5 lands at
// second 65.5. An event from before the video is not dropped but placed at 0.
std::vector<ClipEvent> build_timeline(const std::vector<LiveEvent>& events, double base, const std::string& local_player,
                                      double duration, const domain::Result<std::vector<double>>& bookmarks) {
    std::vector<ClipEvent> timeline;
    for (const LiveEvent& e : events) {
        auto event = clip_event_from_live_event(e, e.event_time - base, local_player);
        // The offset is already clamped here, so NaN cannot reach the comparison. An event exactly
        // at the end stays; as the duration is in whole seconds, one at 1800.4 is dropped from a
        // clip of 1800.
        if (event && event->video_offset_s <= duration) timeline.push_back(std::move(*event));
    }
    if (bookmarks) {
        // Bookmarks are tested before clamping, and the negated test lets a NaN offset through,
        // which bookmark_clip_event then turns into 0.
        for (double offset : *bookmarks)
            if (!(offset > duration)) timeline.push_back(bookmark_clip_event(offset));
    }
    // Stability keeps the insertion order on equal offsets, so the live events must be added
    // before the bookmarks. The comparison is a valid ordering only because every offset was
    // cleared of NaN.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.video_offset_s < b.video_offset_s; });
    return timeline;
}

} // namespace

bool is_local_player(std::string_view candidate, std::string_view local_player) {
    const std::string_view local = game_name_of(local_player);
    // Without this check an unknown local player would match every candidate whose own name is
    // empty.
    if (local.empty()) return false;
    return ascii_fold_equal(game_name_of(candidate), local);
}

std::optional<ClipEventKind> classify_live_event(const LiveEvent& e, std::string_view local) {
    const std::string_view name = e.event_name;
    if (name == "ChampionKill") {
        // The order decides when the player fills several roles: death is tested before kill, and
        // kill before assist, so one ChampionKill yields at most one clip event.
        if (is_local(e.victim_name, local)) return ClipEventKind::Death;
        if (is_local(e.killer_name, local)) return ClipEventKind::Kill;
        for (const std::string& assister : e.assisters)
            if (is_local_player(assister, local)) return ClipEventKind::Assist;
        return std::nullopt;
    }
    if (name == "Multikill") {
        if (!is_local(e.killer_name, local)) return std::nullopt;
        // A missing streak counts as 0 and gives no event, like a streak of 1. Anything above 5 is
        // still a penta kill.
        const std::int64_t streak = e.kill_streak.value_or(0);
        if (streak >= 5) return ClipEventKind::PentaKill;
        if (streak == 4) return ClipEventKind::QuadraKill;
        if (streak == 3) return ClipEventKind::TripleKill;
        if (streak == 2) return ClipEventKind::DoubleKill;
        return std::nullopt;
    }
    if (name == "FirstBlood") {
        if (is_local(e.recipient, local)) return ClipEventKind::FirstBlood;
        return std::nullopt;
    }
    // These kinds are matched by event name alone, without looking at the local player.
    static constexpr std::pair<std::string_view, ClipEventKind> kAnyone[] = {
        {"Ace", ClipEventKind::Ace},           {"DragonKill", ClipEventKind::Dragon},
        {"BaronKill", ClipEventKind::Baron},   {"HeraldKill", ClipEventKind::Herald},
        {"HordeKill", ClipEventKind::Voidgrubs}, {"TurretKilled", ClipEventKind::Turret},
        {"InhibKilled", ClipEventKind::Inhibitor},
    };
    for (const auto& [event_name, kind] : kAnyone)
        if (name == event_name) return kind;
    return std::nullopt;
}

std::optional<ClipEvent> clip_event_from_live_event(const LiveEvent& e, double offset_s, std::string_view local_player) {
    const auto kind = classify_live_event(e, local_player);
    if (!kind) return std::nullopt;
    const KindText text = text_of(*kind);
    ClipEvent out;
    out.kind = *kind;
    out.tag = text.tag;
    out.label = text.label;
    // The dragon's word must come before the suffix, giving for example "Dragon Infernal (volé)".
    if (*kind == ClipEventKind::Dragon) out.label += dragon_word(e.dragon_type);
    if (text.stealable && e.stolen) out.label += " (volé)";
    out.video_offset_s = clamp_offset(offset_s);
    // The flag is copied for every kind, even those whose label never shows it.
    out.stolen = e.stolen;
    return out;
}

ClipEvent bookmark_clip_event(double offset_s) {
    ClipEvent out;
    out.kind = ClipEventKind::Bookmark;
    out.tag = "bookmark";
    out.label = "Marqueur";
    out.video_offset_s = clamp_offset(offset_s);
    return out;
}

domain::Result<domain::Unit> finalize_clip_events(std::shared_ptr<domain::ClipStorePort> clip_store,
                                                  const std::string& clip_id, std::uint64_t duration_s,
                                                  const std::vector<LiveEvent>& events, double game_time_base,
                                                  const std::string& local_player,
                                                  const std::filesystem::path& folder) {
    const double duration = static_cast<double>(duration_s);
    auto updated = clip_store->update_clip_in(folder, clip_id, [&](domain::ClipMetadata& clip) {
        // The bookmarks are read inside the update, and the whole list is built before clip.events
        // is replaced.
        auto timeline = build_timeline(events, game_time_base, local_player, duration,
                                       clip_store->read_bookmarks_in(folder, clip_id));
        log::info_t(kModule, kTarget, "finalized {} events for {} (player={})", timeline.size(), clip_id, local_player);
        clip.events = std::move(timeline);
    });
    if (!updated) return std::unexpected(std::move(updated.error()));
    // A missing clip.json is still a success for the caller; only a failed update is returned as
    // an error.
    if (!*updated) log::warn_t(kModule, kTarget, "no clip.json for {}, skip event finalize", clip_id);
    return domain::Unit{};
}

} // namespace quorvane::application
