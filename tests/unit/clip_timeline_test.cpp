// The clip event timeline: the local-player test, the classification and
// labels of live events, and the finalize step over a clip library in a
// temporary folder.

#include "application/use_cases/finalize_clip_events.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "studio_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;
using application::bookmark_clip_event;
using application::classify_live_event;
using application::clip_event_from_live_event;
using application::finalize_clip_events;
using application::is_local_player;
using domain::ClipEvent;
using domain::ClipEventKind;
using domain::ClipMetadata;
using domain::LiveEvent;

namespace {

// The other builders, kill, multikill, dragon and stolen, start here and set what matters for
// their event name. Fields left alone keep their LiveEvent defaults, so live("BaronKill") is not
// stolen.
LiveEvent live(std::string name) {
    LiveEvent e;
    e.event_name = std::move(name);
    return e;
}
// Killer and victim are optional so that a row can tell an absent name from one that does not
// match. Pass std::nullopt for absent; a string literal makes a present name, even an empty one.
LiveEvent kill(std::optional<std::string> killer, std::optional<std::string> victim, std::vector<std::string> assisters = {}) {
    LiveEvent e = live("ChampionKill");
    e.killer_name = std::move(killer);
    e.victim_name = std::move(victim);
    e.assisters = std::move(assisters);
    return e;
}
LiveEvent multikill(std::optional<std::int64_t> streak, std::string killer = "Nova") {
    LiveEvent e = live("Multikill");
    e.killer_name = std::move(killer);
    e.kill_streak = streak;
    return e;
}
LiveEvent dragon(std::optional<std::string> type, bool stolen = false) {
    LiveEvent e = live("DragonKill");
    e.dragon_type = std::move(type);
    e.stolen = stolen;
    return e;
}
LiveEvent stolen(std::string name) {
    LiveEvent e = live(std::move(name));
    e.stolen = true;
    return e;
}
// Takes the event by value and hands it back, so it can wrap another builder in an initialiser
// list. finalize_clip_events subtracts the base from this time: 140.0 with a base of 100.0 lands
// at 40.0.
LiveEvent at(LiveEvent e, double time) {
    e.event_time = time;
    return e;
}

} // namespace

// The part before the "#" is trimmed, folded and compared. "  nAME #X1 " and "Name#EUW" both come
// down to "name", so they match whatever their tags are. A name that is empty after trimming
// matches nothing, not even another empty name; otherwise an unset local player would claim
// nameless events.
TEST(LocalPlayer, ComparesGameNamesTrimmedWithAsciiLettersFolded) {
    struct Case {
        const char* candidate;
        const char* local;
        bool expected;
    };
    const Case cases[] = {
        {"Name#EUW", "Name#EUW", true},
        {"  nAME #X1 ", "Name#EUW", true},      // other case, blanks, another tag
        {"Name", "Name#EUW", true},
        {"\u00a0Name\u3000", "Name", true},     // Unicode white space trimmed
        {"Name#EUW", "#TAG", false},            // nothing before the "#": nobody
        {"", "#TAG", false},
        {"", "", false},
        {"Anyone", "", false},
        {"   ", "  ", false},
        {"Élan", "élan", false},                // only ASCII letters fold
        {"ÉLAN", "Élan", true},                 // É is the same bytes, the rest folds
        {"ÉLAN", "élan", false},
        {"Élan", "Élan", true},
        {"Nova", "Nov", false},
        {"No va", "Nova", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_local_player(c.candidate, c.local), c.expected) << "'" << c.candidate << "' vs '" << c.local << "'";
}

TEST(Classification, KindsTagsAndFrenchLabels) {
    struct Case {
        const char* what;
        LiveEvent event;
        std::string local;
        std::optional<ClipEventKind> kind;
        std::string tag, label;
    };
    // Being the victim outranks being an assister. A streak below 2 gives nothing and one above 5
    // stays a pentakill. Dragon types match by exact case, so "fire" gets the general label. An
    // ace and the objectives classify with an empty local name; kills do not.
    const std::vector<Case> cases = {
        {"kill", kill("Nova", "Foe"), "Nova#EUW", ClipEventKind::Kill, "kill", "Élimination"},
        {"death", kill("Foe", "nova"), "Nova", ClipEventKind::Death, "death", "Mort"},
        {"victim and assister: death", kill("Foe", "Nova", {"Nova"}), "Nova", ClipEventKind::Death, "death", "Mort"},
        {"assist", kill("Ally", "Foe", {"Other", " Nova "}), "Nova", ClipEventKind::Assist, "assist", "Passe décisive"},
        {"someone else's kill", kill("Ally", "Foe", {"Other"}), "Nova", std::nullopt, "", ""},
        {"absent killer", kill(std::nullopt, "Foe"), "Nova", std::nullopt, "", ""},
        {"multikill 2", multikill(2), "Nova", ClipEventKind::DoubleKill, "double_kill", "Double kill"},
        {"multikill 3", multikill(3), "Nova", ClipEventKind::TripleKill, "triple_kill", "Triple kill"},
        {"multikill 4", multikill(4), "Nova", ClipEventKind::QuadraKill, "quadra_kill", "Quadra kill"},
        {"multikill 5", multikill(5), "Nova", ClipEventKind::PentaKill, "penta_kill", "PENTAKILL"},
        {"multikill 7", multikill(7), "Nova", ClipEventKind::PentaKill, "penta_kill", "PENTAKILL"},
        {"multikill 1", multikill(1), "Nova", std::nullopt, "", ""},
        {"multikill -3", multikill(-3), "Nova", std::nullopt, "", ""},
        {"multikill without streak", multikill(std::nullopt), "Nova", std::nullopt, "", ""},
        {"someone else's multikill", multikill(5, "Foe"), "Nova", std::nullopt, "", ""},
        {"first blood", [] { auto e = live("FirstBlood"); e.recipient = "Nova"; return e; }(), "Nova",
         ClipEventKind::FirstBlood, "first_blood", "First blood"},
        {"someone else's first blood", [] { auto e = live("FirstBlood"); e.recipient = "Foe"; return e; }(), "Nova",
         std::nullopt, "", ""},
        {"ace, no local player", live("Ace"), "", ClipEventKind::Ace, "ace", "Ace"},
        {"fire dragon", dragon("Fire"), "", ClipEventKind::Dragon, "dragon", "Dragon Infernal"},
        {"earth dragon", dragon("Earth"), "", ClipEventKind::Dragon, "dragon", "Dragon Montagne"},
        {"water dragon", dragon("Water"), "", ClipEventKind::Dragon, "dragon", "Dragon Océan"},
        {"air dragon", dragon("Air"), "", ClipEventKind::Dragon, "dragon", "Dragon Nuage"},
        {"stolen elder", dragon("Elder", true), "", ClipEventKind::Dragon, "dragon", "Dragon Ancestral (volé)"},
        {"hextech dragon", dragon("Hextech"), "", ClipEventKind::Dragon, "dragon", "Dragon Hextech"},
        {"chemtech dragon", dragon("Chemtech"), "", ClipEventKind::Dragon, "dragon", "Dragon Chemtech"},
        {"lower-case fire", dragon("fire"), "", ClipEventKind::Dragon, "dragon", "Dragon élémentaire"},
        {"unknown type", dragon("Ocean"), "", ClipEventKind::Dragon, "dragon", "Dragon élémentaire"},
        {"absent type", dragon(std::nullopt), "", ClipEventKind::Dragon, "dragon", "Dragon Dragon"},
        {"baron", live("BaronKill"), "", ClipEventKind::Baron, "baron", "Baron Nashor"},
        {"stolen baron", stolen("BaronKill"), "", ClipEventKind::Baron, "baron", "Baron Nashor (volé)"},
        {"stolen herald", stolen("HeraldKill"), "", ClipEventKind::Herald, "herald", "Héraut (volé)"},
        {"voidgrubs", live("HordeKill"), "", ClipEventKind::Voidgrubs, "voidgrubs", "Larves du Néant"},
        {"stolen voidgrubs", stolen("HordeKill"), "", ClipEventKind::Voidgrubs, "voidgrubs", "Larves du Néant (volé)"},
        {"stolen turret: no suffix", stolen("TurretKilled"), "", ClipEventKind::Turret, "turret", "Tourelle"},
        {"inhibitor", live("InhibKilled"), "", ClipEventKind::Inhibitor, "inhibitor", "Inhibiteur"},
        {"kill, no local player", kill("Nova", "Foe"), "", std::nullopt, "", ""},
        {"name in other case", live("baronkill"), "", std::nullopt, "", ""},
        {"other event", live("GameStart"), "Nova", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_live_event(c.event, c.local), c.kind) << c.what;
        const auto e = clip_event_from_live_event(c.event, 12.5, c.local);
        // Asserted, not expected, because the lines below dereference both optionals. A mismatch
        // ends the whole test, so later rows are then not run.
        ASSERT_EQ(e.has_value(), c.kind.has_value()) << c.what;
        if (!e) continue;
        EXPECT_EQ(e->kind, *c.kind) << c.what;
        EXPECT_EQ(e->tag, c.tag) << c.what;
        EXPECT_EQ(e->label, c.label) << c.what;
        EXPECT_EQ(e->stolen, c.event.stolen) << c.what;
        EXPECT_EQ(e->clip_file, "") << c.what;
        EXPECT_EQ(e->video_offset_s, 12.5) << c.what;
    }
}

// The results are dereferenced unchecked, which works because an ace converts without a local
// player. Not-a-number has its own line since it compares false with everything: a check for
// "below zero" alone would let it through.
TEST(Classification, OffsetsBelowZeroOrNotANumberBecomeZero) {
    const LiveEvent ace = live("Ace");
    EXPECT_EQ(clip_event_from_live_event(ace, -4.0, "")->video_offset_s, 0.0);
    EXPECT_EQ(clip_event_from_live_event(ace, std::numeric_limits<double>::quiet_NaN(), "")->video_offset_s, 0.0);
    EXPECT_EQ(clip_event_from_live_event(ace, 0.25, "")->video_offset_s, 0.25);
    EXPECT_EQ(bookmark_clip_event(95), (ClipEvent{ClipEventKind::Bookmark, "bookmark", "Marqueur", 95.0, "", false}));
    EXPECT_EQ(bookmark_clip_event(-1).video_offset_s, 0.0);
}

namespace {

// Works on a store over a temporary folder. A test lays out files with stored_clip and bookmarks,
// runs finalize_clip_events and reads the result back with timeline, so the checks see what was
// saved.
class Finalize : public ::testing::Test {
protected:
    // A clip.json for `id` as the stop use case writes it, with events of an
    // earlier run that must not survive.
    void stored_clip(const std::string& id) {
        ClipMetadata clip;
        clip.match_id = id;
        clip.game_id = 42;
        clip.duration_s = 600;
        // No expected timeline has entries at 3 or 4, so merging with the old events instead of
        // replacing them would show up as extra "Marqueur" items.
        clip.events = {bookmark_clip_event(3), bookmark_clip_event(4)};
        ASSERT_TRUE(library.store->save_clip(clip));
    }
    // Takes raw text so that a test can store something that is not JSON. No stored clip is
    // needed, which lets the skip test have bookmarks without a description.
    void bookmarks(const std::string& id, const std::string& text) {
        library.write(library.dir.path() / id / "bookmarks.json", text);
    }
    std::vector<std::pair<std::string, double>> timeline(const std::string& id) {
        std::vector<std::pair<std::string, double>> out;
        // Held here: a range-for over a member of the temporary answer would
        // read the events after the answer is gone.
        const auto clip = library.store->get_clip(id);
        // The first check catches a failed read, the second an absent clip. ASSERT_ macros cannot
        // be used in a function that returns a value, so the failure is added by hand; without it
        // the empty answer would pass for an empty timeline.
        if (!clip || !*clip) {
            ADD_FAILURE() << "no clip " << id;
            return out;
        }
        for (const auto& e : (**clip).events) out.emplace_back(e.label, e.video_offset_s);
        return out;
    }

    quorvane::testing::TempClipLibrary library;
    log::Capture logs;
};

} // namespace

// Duration 600: an event at 600.0 stays, one at 600.5 goes, a bookmark at
// 601 goes; an event before the base is at 0; a live event and a bookmark
// at the same offset keep live-first order, two bookmarks their file order.
TEST_F(Finalize, ReplacesTheTimelineWithinTheVideoInStableOrder) {
    stored_clip("EUW1_42");
    // 40 stands before 10 in the file, so the expected result also shows the sort by offset.
    bookmarks("EUW1_42", R"({"bookmarks":[{"offsetS":601},{"offsetS":40},{"offsetS":10},{"offsetS":40}]})");
    const std::vector<LiveEvent> events = {
        at(live("TurretKilled"), 700.0),          // 600.0: stays
        at(live("InhibKilled"), 700.5),           // 600.5: dropped
        at(kill("Nova", "Foe"), 140.0),           // 40
        at(live("Ace"), 90.0),                    // before the base: 0
        at(kill("Foe", "Ally"), 120.0),           // nobody's: dropped
        at(live("Ace"), 140.0),                   // 40, after the kill
    };
    // Of the six events, 600.5 is too late and one kill is nobody's, which leaves four; three of
    // the four bookmarks make up the 7 in the log line. At 40 the kill stays ahead of the ace
    // because that is their input order.
    ASSERT_TRUE(finalize_clip_events(library.store, "EUW1_42", 600, events, 100.0, "Nova#EUW"));
    EXPECT_EQ(timeline("EUW1_42"), (std::vector<std::pair<std::string, double>>{
                                       {"Ace", 0.0},
                                       {"Marqueur", 10.0},
                                       {"Élimination", 40.0},
                                       {"Ace", 40.0},
                                       {"Marqueur", 40.0},
                                       {"Marqueur", 40.0},
                                       {"Tourelle", 600.0},
                                   }));
    EXPECT_EQ(logs.lines().back(), "INFO quorvane_lib::application::use_cases::finalize_clip_events: "
                                   "finalized 7 events for EUW1_42 (player=Nova#EUW) target=\"studio.events\"");
    // The rest of the description is as it was.
    EXPECT_EQ((*library.store->get_clip("EUW1_42"))->game_id, 42);
}

TEST_F(Finalize, NothingLeftStillSavesAnEmptyTimelineAndUnreadableBookmarksAreIgnored) {
    stored_clip("EUW1_7");
    bookmarks("EUW1_7", "not json");
    // The ace at 5.0 lies past a duration of 0, the kill at 0.0 has no local player to belong to,
    // and the bookmark file does not parse. The call must still succeed and overwrite the two
    // stored events.
    ASSERT_TRUE(finalize_clip_events(library.store, "EUW1_7", 0, {at(live("Ace"), 5.0), at(kill("Nova", "x"), 0.0)}, 0.0, ""));
    EXPECT_TRUE(timeline("EUW1_7").empty());
    EXPECT_EQ(logs.lines().back(), "INFO quorvane_lib::application::use_cases::finalize_clip_events: "
                                   "finalized 0 events for EUW1_7 (player=) target=\"studio.events\"");
    // A duration of 0 keeps what lies at 0.
    ASSERT_TRUE(finalize_clip_events(library.store, "EUW1_7", 0, {at(live("Ace"), -5.0)}, 0.0, ""));
    // The ace at -5.0 is raised to offset 0, and the upper limit is inclusive, so 0 is within a
    // duration of 0.
    EXPECT_EQ(timeline("EUW1_7").size(), 1u);
}

TEST_F(Finalize, AClipWithoutDescriptionIsSkippedWithAWarning) {
    bookmarks("EUW1_9", R"({"bookmarks":[{"offsetS":1}]})");
    // A missing description counts as success, and neither the event nor the bookmark may bring a
    // clip.json into being: finalizing completes a description, it does not create one.
    ASSERT_TRUE(finalize_clip_events(library.store, "EUW1_9", 600, {live("Ace")}, 0.0, "Nova"));
    EXPECT_FALSE(std::filesystem::exists(library.clip_json("EUW1_9")));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0], "WARN quorvane_lib::application::use_cases::finalize_clip_events: "
                               "no clip.json for EUW1_9, skip event finalize target=\"studio.events\"");
    // A failure of the read is returned unchanged.
    library.write(library.clip_json("EUW1_10"), "{");
    auto bad = finalize_clip_events(library.store, "EUW1_10", 600, {}, 0.0, "");
    ASSERT_FALSE(bad);
    // rfind with position 0 tests for a prefix; the parser's own wording after it is left open.
    EXPECT_EQ(bad.error().display().rfind("infrastructure failure: parse clip.json: ", 0), 0u) << bad.error().display();
}

namespace {

// Delegates to the real store; while the timeline is being built (the
// bookmark read happens between the read and the save of clip.json) a
// favourite mark is sent from another thread.
class MarkingStore final : public domain::ClipStorePort {
public:
    explicit MarkingStore(std::shared_ptr<domain::ClipStorePort> inner) : inner_(std::move(inner)) {}
    // Starts the mark, gives it time, then reads as usual. The wait must be bounded: if the store
    // keeps the clip locked for the whole update, the mark can finish only after the save, and
    // waiting for it here without limit would hang.
    domain::Result<std::vector<double>> read_bookmarks(const std::string& id) override {
        // The future is kept in a member because the destructor of one from std::async waits for
        // its task, so a local future would bring the unlimited wait back. The task uses this
        // object, which therefore has to outlive it.
        marked = std::async(std::launch::async, [this, id] { return inner_->set_favorite(id, true); });
        // Long enough for an unguarded mark to land before the save.
        (void)marked.wait_for(300ms);
        return inner_->read_bookmarks(id);
    }
    // Forwarded as one call, which leaves the inner store in charge of reading, changing and
    // saving as a unit. Splitting it here into get_clip and save_clip would open a gap in which
    // the mark could be lost.
    domain::Result<bool> update_clip(const std::string& id, const std::function<void(ClipMetadata&)>& change) override {
        return inner_->update_clip(id, change);
    }
    domain::Result<std::vector<ClipMetadata>> list_clips() override { return inner_->list_clips(); }
    domain::Result<std::optional<ClipMetadata>> get_clip(const std::string& id) override { return inner_->get_clip(id); }
    domain::Result<domain::Unit> save_clip(const ClipMetadata& c) override { return inner_->save_clip(c); }
    domain::Result<domain::Unit> delete_clip(const std::string& id) override { return inner_->delete_clip(id); }
    domain::Result<domain::Unit> set_favorite(const std::string& id, bool f) override { return inner_->set_favorite(id, f); }
    std::filesystem::path clip_dir(const std::string& id) override { return inner_->clip_dir(id); }
    std::filesystem::path video_path(const std::string& id) override { return inner_->video_path(id); }
    domain::Result<std::uint64_t> storage_size() override { return inner_->storage_size(); }
    domain::Result<std::vector<std::string>> purge_storage(std::uint64_t cap) override { return inner_->purge_storage(cap); }

    std::future<domain::Result<domain::Unit>> marked;

private:
    std::shared_ptr<domain::ClipStorePort> inner_;
};

} // namespace

TEST_F(Finalize, AFavouriteMarkSetMeanwhileSurvivesTheTimeline) {
    stored_clip("EUW1_42");
    auto store = std::make_shared<MarkingStore>(library.store);
    ASSERT_TRUE(finalize_clip_events(store, "EUW1_42", 600, {at(live("Ace"), 30.0)}, 0.0, ""));
    // get() waits for the mark to finish, so the read below sees its effect. It also consumes the
    // future, so it can be called once.
    ASSERT_TRUE(store->marked.get());
    const auto clip = **library.store->get_clip("EUW1_42");
    // These checks cover both ways to lose a write: a stale save by the timeline would clear the
    // mark, and a stale save by the mark would bring back the two old bookmarks in place of the
    // ace.
    EXPECT_TRUE(clip.favorite);
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_EQ(clip.events[0].label, "Ace");
}
