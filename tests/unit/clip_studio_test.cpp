// The clip studio's file commands over a real clip library in a temporary
// folder: the cut windows and clamps (over a recording extractor), imports,
// the refusal of ids and relative files that leave the library, exports onto
// the clip's own video, the absolute path, and play and open-folder through
// the headless application's opener.

#include "application/use_cases/clip_studio.hpp"

#include "clip_studio_support.hpp"
#include "base/runtime.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"

#include <cmath>
#include <limits>
#include <mutex>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace clip_studio_test;
using domain::ClipEventKind;
using K = domain::ClipEventKind;

namespace {

// Records every cut it is asked for and answers `result`.
class RecordingExtractor final : public domain::ClipExtractorPort {
public:
    struct Cut {
        fs::path source, destination;
        double start = 0, end = 0;
    };
    // Success unless a test assigns an error. The mutex doesn't cover it, so set it only while no
    // cut is running.
    domain::Result<domain::Unit> result = domain::Unit{};

    // Stores the request before answering, so a cut that is told to fail still shows up in cuts().
    // No file is read or written, which lets the tests pass destinations whose folder doesn't
    // exist.
    domain::Task<domain::Unit> extract(fs::path source, fs::path destination, double start_s,
                                       double end_s) override {
        {
            // The inner block ends the lock before co_return, so the mutex isn't held once the
            // coroutine hands back its result.
            std::lock_guard lock(mutex_);
            cuts_.push_back(Cut{source, destination, start_s, end_s});
        }
        co_return result;
    }
    // Returns a copy made under the lock, so a caller can keep it and compare it while later cuts
    // are added.
    std::vector<Cut> cuts() const {
        std::lock_guard lock(mutex_);
        return cuts_;
    }

private:
    // Mutable because cuts() is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<Cut> cuts_;
};

class ClipStudio : public ClipLibrary {
protected:
    void SetUp() override {
        // The base fixture must be set up first, because use_extractor then puts the recording
        // extractor into what it built.
        ClipLibrary::SetUp();
        use_extractor(extractor_);
    }
    // Created with the fixture object, so it already exists when SetUp hands it over. The test
    // keeps this shared pointer to read the cuts afterwards.
    std::shared_ptr<RecordingExtractor> extractor_ = std::make_shared<RecordingExtractor>();
};

// Runs with the process's current folder set to `dir`.
class ScopedCwd {
public:
    // saved_ is filled in the initializer list, before the body changes the folder; the other
    // order would save the new folder. The current folder belongs to the whole process, so a test
    // holds this only as a local, which restores it before the fixture is torn down.
    explicit ScopedCwd(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

} // namespace

// Table of cuts, each sent as a command and compared with the single request the extractor
// receives. An event cut is the event's time minus a lead and plus a tail that depend on its kind,
// then limited to 0 and the clip's length.
TEST_F(ClipStudio, EventAndRangeCutsTakeTheirWindowClampedToTheClip) {
    // The times are deliberately out of order (50, 590, 100): eventIndex counts positions in this
    // list, not in time, so reordering the list shifts the indices used below.
    save_clip("EUW1_600", 600,
              {event(K::Bookmark, 3.0), event(K::Kill, 50), event(K::Death, 590), event(K::QuadraKill, 100),
               event(K::PentaKill, 100), event(K::Ace, 100), event(K::Dragon, 100), event(K::Voidgrubs, 100),
               event(K::Turret, 100), event(K::FirstBlood, 100)});
    // Only 2 s of video follow this death, less than the 5 s tail of a death, so the end has to be
    // clamped.
    save_clip("EUW1_102", 102, {event(K::Death, 100)});
    // Length 0 stands for an unknown length, as an import stores it. Clamping to it would make
    // every cut empty, so the upper limit is skipped.
    save_clip("IMPORT-1", 0, {event(K::Baron, 595)});

    struct Case {
        const char* what;
        const char* command;
        boost::json::object args;
        double start, end;
    };
    // Worked windows: the kill at 50 gives 50-12=38 to 50+8=58; the dragon at 100 gives 80 to 110;
    // the bookmark at 3 would start below zero and is raised to 0, ending at 3+5=8. The death at
    // 100 in the 102 s clip would end at 105 and stops at 102, while the baron at 595 in the clip
    // of length 0 runs to 605.
    const Case cases[] = {
        {"bookmark near the start", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 0}}, 0, 8.0},
        {"kill", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 1}}, 38, 58},
        {"death near the end", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 2}}, 575, 595},
        {"quadra kill", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 3}}, 82, 112},
        {"penta kill", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 4}}, 82, 112},
        {"ace", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 5}}, 85, 110},
        {"dragon", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 6}}, 80, 110},
        {"voidgrubs", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 7}}, 80, 110},
        {"turret", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 8}}, 88, 108},
        {"first blood", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 9}}, 88, 108},
        {"death clamped to 102 s", "studio_export_event", {{"matchId", "EUW1_102"}, {"eventIndex", 0}}, 85, 102},
        {"imported clip keeps its end", "studio_export_event", {{"matchId", "IMPORT-1"}, {"eventIndex", 0}}, 575, 605},
        {"range before the start", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", -10}, {"endS", 5}}, 0, 5},
        {"range past the end", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", 10.5}, {"endS", 650}}, 10.5, 600},
        {"range of an imported clip", "studio_export_range", {{"matchId", "IMPORT-1"}, {"startS", 30}, {"endS", 90}}, 30, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case name doubles as the file name, so each case has its own destination and a cut
        // left from an earlier case can't match.
        const fs::path dest = tmp_.path() / "out" / (std::string(c.what) + ".mp4");
        auto args = c.args;
        args["destination"] = dest.string();
        // Cuts pile up over the loop. Comparing with the count before the call proves that each
        // command asks for exactly one cut and that cuts.back() belongs to this case.
        const auto before = extractor_->cuts().size();
        const Answer a = call(c.command, args);
        ASSERT_TRUE(a.ok) << a.value;
        EXPECT_TRUE(a.value.is_null());
        const auto cuts = extractor_->cuts();
        ASSERT_EQ(cuts.size(), before + 1);
        // The source is derived from the id and the library root; the caller doesn't supply it.
        EXPECT_EQ(cuts.back().source, root_ / std::string(c.args.at("matchId").as_string()) / "full.mp4");
        EXPECT_EQ(cuts.back().destination, dest);
        EXPECT_DOUBLE_EQ(cuts.back().start, c.start);
        EXPECT_DOUBLE_EQ(cuts.back().end, c.end);
    }
}

// Pins the order of the checks: the raw bounds first, then the clip lookup, then the clamped
// length. A case that breaks two rules at once shows which one answers.
TEST_F(ClipStudio, RangeChecksComeFirstAndFailuresReachTheInterfaceAsTheirText) {
    save_clip("EUW1_600", 600, {event(K::Kill, 50)});
    // Two distinct refusals: this one compares the bounds as given, the next one compares them
    // after clamping to the clip.
    const std::string strict = "infrastructure failure: invalid range: end must be strictly greater than start";
    const std::string zero = "infrastructure failure: invalid range: clamped duration is zero";
    struct Case {
        const char* what;
        const char* command;
        boost::json::object args;
        std::string error;
    };
    // 9 to 3 on a missing clip answers with the range text, not "not found", so the bounds are
    // checked before the store is asked. 700 to 800 passes that first check, then both ends clamp
    // to 600 and nothing is left; -5 to 0 collapses to 0 and 0 in the same way. With one event
    // stored, index 1 is the first one out of range.
    const Case cases[] = {
        {"equal bounds", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", 5}, {"endS", 5}}, strict},
        {"reversed bounds", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", 9}, {"endS", 3}}, strict},
        {"invalid range on a missing clip", "studio_export_range", {{"matchId", "NOPE"}, {"startS", 9}, {"endS", 3}}, strict},
        {"valid range on a missing clip", "studio_export_range", {{"matchId", "NOPE"}, {"startS", 1}, {"endS", 3}}, "not found"},
        {"range after the end", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", 700}, {"endS", 800}}, zero},
        {"range before the start", "studio_export_range", {{"matchId", "EUW1_600"}, {"startS", -5}, {"endS", 0}}, zero},
        {"index equal to the count", "studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 1}}, "not found"},
        {"event of a missing clip", "studio_export_event", {{"matchId", "NOPE"}, {"eventIndex", 0}}, "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto args = c.args;
        args["destination"] = (tmp_.path() / "out.mp4").string();
        EXPECT_EQ(call(c.command, args).error(), c.error);
    }
    // JSON holds no infinity: the non-finite check is the use case's own.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // Called directly, past the JSON layer. NaN needs its own check because every ordering
        // comparison with it is false, so a test such as end <= start would let it through;
        // infinity is greater than any start and could be clamped to the clip's end like 650 was.
        auto r = base::run_sync(application::export_range_clip(store_, extractor_, "EUW1_600", 0, bad, tmp_.path() / "x.mp4"));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().display(), "infrastructure failure: invalid range: non-finite bounds");
    }
    // Has to stand before the failing extractor calls below, since those are recorded as cuts too.
    EXPECT_TRUE(extractor_->cuts().empty());

    // The extractor's own failure is passed on as its display text.
    extractor_->result = domain::infra("ffmpeg extract failed for out.mp4");
    // The range and the clip are valid here, so the error can only come from the extractor. Its
    // text is the one assigned above, not one built from the destination argument.
    EXPECT_EQ(call("studio_export_range", {{"matchId", "EUW1_600"}, {"startS", 1}, {"endS", 2}, {"destination", "out.mp4"}})
                  .error(),
              "infrastructure failure: ffmpeg extract failed for out.mp4");
    EXPECT_EQ(call("studio_export_event", {{"matchId", "EUW1_600"}, {"eventIndex", 0}, {"destination", "out.mp4"}}).error(),
              "infrastructure failure: ffmpeg extract failed for out.mp4");
}

TEST_F(ClipStudio, NoExportWritesOverTheClipsOwnVideo) {
    save_clip("EUW1_1", 60, {event(K::Kill, 30)});
    const fs::path video = root_ / "EUW1_1" / "full.mp4";
    // Read before any export, to compare with the bytes left at the end.
    const std::string original = read_file(video);
    fs::create_symlink(video, tmp_.path() / "link.mp4");
    ::link(video.c_str(), (tmp_.path() / "hard.mp4").c_str());
    // Four names for one file: the plain path, a detour through "..", a symbolic link and a hard
    // link. The hard link is the hardest case: its path resolves to itself, so comparing resolved
    // paths would miss it and the files' identity has to be compared.
    const fs::path spellings[] = {video, root_ / "EUW1_1" / ".." / "EUW1_1" / "full.mp4", tmp_.path() / "link.mp4",
                                  tmp_.path() / "hard.mp4"};
    for (const auto& dest : spellings) {
        SCOPED_TRACE(dest.string());
        // The two cutting commands refuse with the text of a failed extraction. The recording
        // extractor still answers success in this test, so the refusal must be made before it is
        // called, which the empty cut list below confirms.
        const std::string failed = "infrastructure failure: ffmpeg extract failed for " + dest.string();
        EXPECT_EQ(call("studio_export_event", {{"matchId", "EUW1_1"}, {"eventIndex", 0}, {"destination", dest.string()}})
                      .error(),
                  failed);
        EXPECT_EQ(call("studio_export_range",
                       {{"matchId", "EUW1_1"}, {"startS", 1}, {"endS", 2}, {"destination", dest.string()}})
                      .error(),
                  failed);
        // The whole-file copy goes another way and has its own wording. Opening the destination
        // for writing first would already have emptied the source.
        EXPECT_EQ(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"destination", dest.string()}}).error(),
                  "export copy: destination is the file being exported");
    }
    EXPECT_TRUE(extractor_->cuts().empty());
    EXPECT_EQ(read_file(video), original);
}

// Ids and relative files that would leave the library, for every command
// that takes them; the file they would reach stays untouched and uncopied.
TEST_F(ClipStudio, IdsAndRelativeFilesThatLeaveTheLibraryAreRefusedByEveryCommand) {
    save_clip("EUW1_1", 60, {event(K::Kill, 30)});
    // What "../outside" would reach from the root: a video and a clip.json.
    const fs::path outside = tmp_.path() / "outside";
    // The outside folder has the shape of a real clip, so an id that got through would find files
    // to use instead of failing by accident on a missing one.
    write_file(outside / "full.mp4", "private video");
    write_file(outside / "clip.json", R"({"private":true})");
    // Catches a rewrite with identical bytes, which comparing the contents alone would not show.
    const auto outside_time = fs::last_write_time(outside / "full.mp4");
    const fs::path dest = tmp_.path() / "exported" / "copy.mp4";
    // The destination's folder must exist, or an export could fail for that reason and hide an id
    // that was let through.
    fs::create_directories(dest.parent_path());

    // The last id is built with an explicit length of 8, six characters plus the NUL and the "x".
    // Without the length the string would end at the NUL and become EUW1_1, a valid id.
    const std::string bad_ids[] = {"", ".", "..", "../outside", outside.string(), "EUW1_1/..", "a\\b", "C:", "C:x",
                                   std::string("EUW1_1\0x", 8)};
    for (const auto& id : bad_ids) {
        SCOPED_TRACE("id " + domain::debug_quoted(id));
        // Commands that reach the store quote the refused id in their error; the copy and the
        // opener give a fixed text without it.
        const std::string store_refusal = "infrastructure failure: invalid clip id: " + domain::debug_quoted(id);
        EXPECT_EQ(call("studio_export_clip", {{"matchId", id}, {"destination", dest.string()}}).error(),
                  "export copy: invalid clip id");
        EXPECT_EQ(call("studio_export_clip", {{"matchId", id}, {"relativeFile", "full.mp4"}, {"destination", dest.string()}})
                      .error(),
                  "export copy: invalid clip id");
        EXPECT_EQ(call("studio_clip_absolute_path", {{"matchId", id}}).error(), store_refusal);
        EXPECT_EQ(call("studio_play_clip", {{"matchId", id}}).error(), "opener: invalid clip id");
        EXPECT_EQ(call("studio_open_clip_folder", {{"matchId", id}}).error(), "opener: invalid clip id");
        EXPECT_EQ(call("studio_export_event", {{"matchId", id}, {"eventIndex", 0}, {"destination", dest.string()}}).error(),
                  store_refusal);
        // The bounds 1 to 2 are valid on purpose: the range check runs before the clip is looked
        // up and would otherwise answer first.
        EXPECT_EQ(call("studio_export_range", {{"matchId", id}, {"startS", 1}, {"endS", 2}, {"destination", dest.string()}})
                      .error(),
                  store_refusal);
    }

    // Links inside the library that lead out of it.
    fs::create_symlink(outside / "full.mp4", root_ / "EUW1_1" / "escape.mp4");
    fs::create_directory_symlink(outside, root_ / "EUW1_1" / "sub");
    // LINKED is well formed as an id, so it gets past the check on the text; only looking at the
    // folder itself shows that it is a link.
    fs::create_directory_symlink(outside, root_ / "LINKED");
    const std::string through_link = "export copy: clip files are not read through a link";
    EXPECT_EQ(call("studio_export_clip", {{"matchId", "LINKED"}, {"destination", dest.string()}}).error(), through_link);

    // The rule is on the spelling, not just on where the path ends up: "a//b" and "a/" would stay
    // inside the clip folder and are refused too, as are backslashes and drive prefixes.
    const std::string bad_files[] = {"", ".", "..", "../../outside/full.mp4", (outside / "full.mp4").string(),
                                     "/full.mp4", "sub/../../../outside/full.mp4", "a//b", "a/", "..\\outside",
                                     "C:full.mp4"};
    // One link is the file itself, the other a folder on the way to it, so checking only the last
    // part of the path would miss "sub/full.mp4".
    for (const auto& file : {"escape.mp4", "sub/full.mp4"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"relativeFile", file}, {"destination", dest.string()}})
                      .error(),
                  through_link);
    }
    for (const auto& file : bad_files) {
        SCOPED_TRACE("relativeFile " + domain::debug_quoted(file));
        EXPECT_EQ(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"relativeFile", file}, {"destination", dest.string()}})
                      .error(),
                  "export copy: relativeFile must stay inside the clip folder");
        // The path command applies the same rule, although it opens no file; only the prefix of
        // the error differs.
        EXPECT_EQ(call("studio_clip_absolute_path", {{"matchId", "EUW1_1"}, {"relativeFile", file}}).error(),
                  "infrastructure failure: relativeFile must stay inside the clip folder");
    }

    // These checks cover all the refusals above and must come before the successful exports below,
    // which create dest.
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_TRUE(app_->opened_paths().empty());
    EXPECT_TRUE(extractor_->cuts().empty());
    EXPECT_EQ(read_file(outside / "full.mp4"), "private video");
    EXPECT_EQ(read_file(outside / "clip.json"), R"({"private":true})");
    EXPECT_EQ(fs::last_write_time(outside / "full.mp4"), outside_time);

    // Real clips' ids and plain relative files pass.
    write_file(root_ / "EUW1_1" / "thumbs" / "a.jpg", "jpeg");
    ASSERT_TRUE(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"destination", dest.string()}}).ok);
    EXPECT_EQ(read_file(dest), "video of EUW1_1");
    // Writes over the previous export. The new content is shorter, 4 bytes after 15, so leftover
    // bytes from the first copy would show.
    ASSERT_TRUE(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"relativeFile", "thumbs/a.jpg"}, {"destination", dest.string()}})
                    .ok);
    EXPECT_EQ(read_file(dest), "jpeg");
    EXPECT_EQ(call("studio_clip_absolute_path", {{"matchId", "EUW1_1"}, {"relativeFile", "thumbs/a.jpg"}}).value,
              boost::json::value((root_ / "EUW1_1" / "thumbs" / "a.jpg").string()));
}

TEST_F(ClipStudio, WholeClipExportCopiesWithoutLookingTheClipUp) {
    save_clip("EUW1_1", 60);
    // Replaces the small video from save_clip with 3 MiB, so the copy has more to move than a few
    // bytes.
    write_file(root_ / "EUW1_1" / "full.mp4", std::string(3 << 20, 'v'));
    const fs::path dest = tmp_.path() / "copy.mp4";
    write_file(dest, "older bytes that get replaced");
    // A null relativeFile counts as absent and selects full.mp4, unlike the empty string, which is
    // refused.
    ASSERT_TRUE(call("studio_export_clip", {{"matchId", "EUW1_1"}, {"relativeFile", nullptr}, {"destination", dest.string()}}).ok);
    EXPECT_EQ(read_file(dest), read_file(root_ / "EUW1_1" / "full.mp4"));

    // The error is the system's text for a missing file rather than the store's "not found", which
    // shows that the copy goes straight to the path.
    const std::string missing = call("studio_export_clip", {{"matchId", "GONE"}, {"destination", dest.string()}}).error();
    EXPECT_EQ(missing, "export copy: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
    // The export doesn't create the destination's folder; the caller has to provide an existing
    // one.
    const std::string no_folder =
        call("studio_export_clip", {{"matchId", "EUW1_1"}, {"destination", (tmp_.path() / "no" / "x.mp4").string()}}).error();
    EXPECT_EQ(no_folder, "export copy: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(ClipStudio, AbsolutePathIsAbsoluteWithoutTouchingAnyFile) {
    // A relative clip root still gives an absolute path, and a clip that does
    // not exist still gives its path.
    ScopedCwd cwd(tmp_.path());
    // Resolved against the current folder, which is why the test moves it into the temporary
    // folder first.
    settings_->result->output_dir = "relative-clips";
    Answer a = call("studio_clip_absolute_path", {{"matchId", "EUW1_404"}});
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value, boost::json::value((tmp_.path() / "relative-clips" / "EUW1_404" / "full.mp4").string()));
    // Asking for a path must not create the clip root as a side effect.
    EXPECT_FALSE(fs::exists(tmp_.path() / "relative-clips"));

    // Bytes of the path that are not UTF-8 reach the page as U+FFFD.
    settings_->result->output_dir = (tmp_.path() / "clips-\xff").string();
    // The single byte 0xFF becomes the three bytes EF BF BD. The answer is text for display here
    // and no longer names the folder on disk byte for byte.
    a = call("studio_clip_absolute_path", {{"matchId", "EUW1_1"}});
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value, boost::json::value((tmp_.path() / "clips-\xEF\xBF\xBD" / "EUW1_1" / "full.mp4").string()));
}

TEST_F(ClipStudio, PlayAndOpenFolderGoThroughTheOpener) {
    // No clip has been saved: the command hands the derived path to the opener without looking the
    // clip up.
    Answer a = call("studio_play_clip", {{"matchId", "EUW1_1"}});
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_TRUE(a.value.is_null());
    ASSERT_TRUE(call("studio_open_clip_folder", {{"matchId", "EUW1_1"}}).ok);
    // Play passes the video and open-folder its parent, in the order of the calls.
    EXPECT_EQ(app_->opened_paths(), (std::vector<fs::path>{root_ / "EUW1_1" / "full.mp4", root_ / "EUW1_1"}));

    // Stays in force for both calls below. The opener's own text reaches the caller behind the
    // "opener: " prefix.
    app_->fail_open_path("No application is registered as handling this file");
    EXPECT_EQ(call("studio_play_clip", {{"matchId", "EUW1_1"}}).error(),
              "opener: No application is registered as handling this file");
    EXPECT_EQ(call("studio_open_clip_folder", {{"matchId", "EUW1_1"}}).error(),
              "opener: No application is registered as handling this file");
}

// --- imports ---------------------------------------------------------------------

TEST_F(ClipStudio, ImportCopiesTheVideoIntoANewListedClip) {
    const fs::path source = tmp_.path() / "outside" / "match.mkv";
    make_video(source, 6);
    const Answer a = call("studio_import_clip", {{"source", source.string()}});
    ASSERT_TRUE(a.ok) << a.value;
    const auto& o = a.value.as_object();
    const std::string id(o.at("matchId").as_string());
    // rfind with position 0 tests for a prefix only. It is an ASSERT because the id is used below
    // to build paths.
    ASSERT_EQ(id.rfind("IMPORT-", 0), 0u) << id;
    const std::int64_t started = o.at("startedAt").as_int64();
    // The id is the start time in whole seconds, while startedAt is in milliseconds, so the two
    // must come from one reading of the clock.
    EXPECT_EQ(id, "IMPORT-" + std::to_string(started / 1000));
    EXPECT_EQ(o.at("endedAt").as_int64(), started);
    EXPECT_TRUE(o.at("gameId").is_null());
    // The length isn't measured on import. Zero is the value for which cuts keep their end
    // unclamped, as with IMPORT-1 above.
    EXPECT_EQ(o.at("durationS").to_number<std::uint64_t>(), 0u);
    EXPECT_EQ(o.at("sizeBytes").to_number<std::uint64_t>(), fs::file_size(source));
    EXPECT_EQ(o.at("encoder"), "x264");
    EXPECT_EQ(o.at("resolution"), "p1080");
    EXPECT_EQ(o.at("fps"), "fps60");
    EXPECT_EQ(o.at("source"), "imported");
    EXPECT_EQ(o.at("favorite"), false);
    EXPECT_TRUE(o.at("events").as_array().empty());

    // Stored under the library's video name whatever the container, and
    // listed with the same description.
    EXPECT_EQ(read_file(root_ / id / "full.mp4"), read_file(source));
    auto listed = store_->list_clips();
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    // Both sides go through JSON text, so the stored clip must describe itself exactly as the
    // import command answered.
    EXPECT_EQ(boost::json::parse(json::to_text((*listed)[0])), a.value);
}

TEST_F(ClipStudio, ImportsInTheSameSecondNeverReplaceAClip) {
    const fs::path source = tmp_.path() / "a.mp4";
    write_file(source, "first video");
    // Passed in place of the clock, which makes the ids predictable: 1700000123456 / 1000 gives
    // 1700000123.
    const std::int64_t now_ms = 1'700'000'123'456;
    auto first = application::import_clip(*store_, source.string(), now_ms);
    ASSERT_TRUE(first.has_value()) << first.error().display();
    EXPECT_EQ(first->match_id, "IMPORT-1700000123");

    write_file(source, "second video");
    // 500 ms later is 1700000123956, still second 1700000123. That id is taken, so the import
    // counts up by one.
    auto second = application::import_clip(*store_, source.string(), now_ms + 500);
    ASSERT_TRUE(second.has_value()) << second.error().display();
    EXPECT_EQ(second->match_id, "IMPORT-1700000124");
    EXPECT_EQ(read_file(root_ / "IMPORT-1700000123" / "full.mp4"), "first video");
    EXPECT_EQ(read_file(root_ / "IMPORT-1700000124" / "full.mp4"), "second video");

    // A folder whose clip.json does not read, a plain file and a link in the
    // place of the next ids are passed over and left as they are.
    write_file(root_ / "IMPORT-1700000125" / "clip.json", "{");
    write_file(root_ / "IMPORT-1700000126", "a file");
    fs::create_directories(tmp_.path() / "elsewhere");
    fs::create_directory_symlink(tmp_.path() / "elsewhere", root_ / "IMPORT-1700000127");
    // Starts again from 1700000123 and steps over five occupied names, 123 to 127, whatever holds
    // them, so the first free one ends in 128.
    auto third = application::import_clip(*store_, source.string(), now_ms);
    ASSERT_TRUE(third.has_value()) << third.error().display();
    EXPECT_EQ(third->match_id, "IMPORT-1700000128");
    EXPECT_EQ(read_file(root_ / "IMPORT-1700000125" / "clip.json"), "{");
    EXPECT_EQ(read_file(root_ / "IMPORT-1700000126"), "a file");
    // Empty means nothing was written through the link; treating it as a usable folder would have
    // put the video outside the library.
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));
    auto listed = store_->list_clips();
    ASSERT_TRUE(listed.has_value());
    // The clips ending in 123, 124 and 128. The unreadable clip.json, the plain file and the link
    // are not listed and don't make the listing fail.
    EXPECT_EQ(listed->size(), 3u);
}

// A copy cut short (here: the file size limit, as a full disk would) leaves
// no video in the clip's place: a folder with one and no clip.json would be
// adopted at the next start as a capture cut short, and listed.
TEST_F(ClipStudio, AnImportWhoseCopyFailsLeavesNoVideoToAdopt) {
    const fs::path source = tmp_.path() / "big.mp4";
    // 256 KiB against the 64 KiB limit set below, so the copy starts, writes a part and then
    // fails.
    write_file(source, std::string(256 * 1024, 'v'));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    limited.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process. Ignored, the write that passes the limit returns an
    // error, which the import can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto imported = application::import_clip(*store_, source.string(), 1'700'000'123'456);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handler hold for the whole process, so both are put back before the
    // first assertion that could leave the test.
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().display().rfind("infrastructure failure: copy import: ", 0), 0u)
        << imported.error().display();

    const fs::path folder = root_ / "IMPORT-1700000123";
    // The folder claimed for the id may remain; what matters is that it is empty.
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder)) << "neither the video nor its partial copy is left";
    auto recorder = std::make_shared<infrastructure::ffmpeg::FfmpegRecorder>(app_);
    // Runs the recovery itself over the same library, so the test covers what would happen to the
    // leftover folder and not just its contents.
    const auto adopted = base::run_sync(recorder->recover_interrupted(*settings_->result));
    ASSERT_TRUE(adopted.has_value());
    EXPECT_TRUE(adopted->empty());
    auto listed = store_->list_clips();
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());
}

TEST_F(ClipStudio, FailedImportsCreateNothingOrOnlyTheirEmptyFolder) {
    // A missing source: the exact text, nothing created.
    const std::string missing = (tmp_.path() / "no such.mp4").string();
    EXPECT_EQ(call("studio_import_clip", {{"source", missing}}).error(),
              "infrastructure failure: source not found: " + missing);
    // The source is checked before the library is touched, so even the root is not created.
    EXPECT_FALSE(fs::exists(root_));

    // A folder passes the existence check and fails the copy.
    const std::string err = call("studio_import_clip", {{"source", tmp_.path().string()}}).error();
    // Only the prefix is compared, because the rest is the reason reported for the failed copy.
    EXPECT_EQ(err.rfind("infrastructure failure: copy import: ", 0), 0u) << err;
    ASSERT_TRUE(fs::exists(root_));
    for (const auto& e : fs::directory_iterator(root_)) EXPECT_TRUE(fs::is_empty(e.path())) << e.path();

    // Without a clip root nothing is copied, in particular not into the
    // current folder, where the store's fallback would put it.
    const fs::path cwd = tmp_.path() / "cwd";
    fs::create_directories(cwd);
    const fs::path source = tmp_.path() / "a.mp4";
    write_file(source, "video");
    // Declared after the paths are set up and kept to the end of the test, so a root that fell
    // back to a relative path would show up as an entry in cwd.
    ScopedCwd in(cwd);
    settings_->result = domain::infra("settings unreadable");
    EXPECT_EQ(call("studio_import_clip", {{"source", source.string()}}).error(),
              "infrastructure failure: settings unreadable");
    // Default settings name no folder, so the root has to be derived from the home directory,
    // which is then taken away.
    settings_->result = domain::StudioSettings{};
    const char* home = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // removed.
    const std::string saved_home = home ? home : "";
    ::unsetenv("HOME");
    ::unsetenv("USERPROFILE");
    const std::string no_home = call("studio_import_clip", {{"source", source.string()}}).error();
    // Restored before the checks, so a failed expectation can't leave later tests in this process
    // without HOME.
    if (home) ::setenv("HOME", saved_home.c_str(), 1);
    EXPECT_EQ(no_home, "infrastructure failure: no home directory");
    EXPECT_TRUE(fs::is_empty(cwd));
}
