// Where a capture stops being whole, read from its boxes: a fragmented MP4
// written by the real ffmpeg, cut everywhere a power loss or a kill cuts it,
// measured against ffprobe's own listing of the uncut file.

#include "infrastructure/ffmpeg/mp4_layout.hpp"
#include "infrastructure/ffmpeg/video_index.hpp"
#include "base/runtime.hpp"
#include "fixtures/media_probe.hpp"
#include "support/headless_app.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;
namespace ff = quorvane::infrastructure::ffmpeg;
using namespace quorvane::testing;

namespace {

// The capture is encoded once for the whole suite and only read from then on. A test that needs a
// damaged or cut file makes its own copy in the same folder, so the order of the tests does not
// matter.
class Mp4Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("quorvane-mp4-layout-");
        // In the command below, a fixed key frame distance of 30 with scene cut detection off puts
        // key frames at frames 0, 30 and 60, and frag_keyframe opens a fragment at each. With
        // empty_moov the movie header lists no frames, so they can only be counted from the
        // fragments.
        source_ = dir_->path() / "capture.mp4";
        // Three fragments of 30 frames, at 30 fps: 3 s.
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x36:rate=30 -frames:v 90 "
                               "-c:v libx264 -g 30 -keyint_min 30 -sc_threshold 0 -pix_fmt yuv420p -movflags "
                               "+frag_keyframe+empty_moov -f mp4 '" + source_.string() + "'")
                                  .c_str()),
                  0);
        // ends_[i] is where the data of frame i ends in the file, counted from 0. The check for 90
        // entries is what lets the tests index up to ends_[70] without a bounds check.
        ends_ = frame_data_ends(source_);
        ASSERT_EQ(ends_.size(), 90u);
    }
    static void TearDownTestSuite() { delete dir_; }

    // A copy of the capture cut after `bytes`.
    fs::path cut_copy(std::uint64_t bytes, const std::string& name) const {
        // Overwriting lets a name be used again, as the last test does with source.mp4 for each of
        // its cases.
        const fs::path copy = dir_->path() / name;
        fs::copy_file(source_, copy, fs::copy_options::overwrite_existing);
        fs::resize_file(copy, bytes);
        return copy;
    }
    // nth counts from 0 among the top-level boxes of that type, so offset_of("moof", 2) is the
    // third fragment's header. seen grows only on a matching type, because && skips the increment
    // otherwise. A box that is not found gives 0.
    static std::uint64_t offset_of(const std::string& type, int nth) {
        int seen = 0;
        for (const auto& b : top_level_box_list(source_))
            if (b.type == type && seen++ == nth) return b.offset;
        return 0;
    }

    static TempDir* dir_;
    static fs::path source_;
    static std::vector<std::uint64_t> ends_;
};
TempDir* Mp4Layout::dir_ = nullptr;
fs::path Mp4Layout::source_;
std::vector<std::uint64_t> Mp4Layout::ends_;

} // namespace

// Each case cuts the same capture at another place. Only fragments whose header and data are both
// complete count as whole; complete frames of the fragment that was cut are reported apart from
// them.
TEST_F(Mp4Layout, EveryCutKeepsTheFramesWrittenWhole) {
    const std::uint64_t size = fs::file_size(source_);
    const std::uint64_t last_moof = offset_of("moof", 2), last_mdat = offset_of("mdat", 2);
    // ffmpeg writes the mfra index after the last fragment when it finishes the file. A cut
    // exactly there loses the index but no frame, so it is not expected to count as cut.
    const std::uint64_t mfra = last_box_offset(source_, "mfra");
    ASSERT_GT(mfra, last_mdat);
    // Inside the last fragment's data, a few bytes into its twelfth frame.
    const std::uint64_t in_data = ends_[60 + 10] + 3;
    // frames covers whole fragments only. For the cut inside the last data that is 60, while
    // of_cut_fragment holds the 11 frames complete before the cut, 71 in all.
    struct Case {
        const char* what;
        std::uint64_t cut;
        bool cut_short;
        std::uint64_t frames, of_cut_fragment;
    };
    const Case cases[] = {
        {"finished by ffmpeg", size, false, 90, 0},
        {"at a fragment's end, as a kill leaves it", mfra, false, 90, 0},
        {"inside the fragments' index", mfra + 10, true, 90, 0},
        {"inside the last fragment's data", in_data, true, 60, frames_within(ends_, in_data) - 60},
        {"right after the last fragment's header", last_mdat + 4, true, 60, 0},
        {"inside the last fragment's header", last_moof + 20, true, 60, 0},
        {"inside the first fragment's header", offset_of("moof", 0) + 20, true, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = ff::read_mp4_layout(cut_copy(c.cut, "cut-" + std::to_string(n++) + ".mp4"));
        ASSERT_TRUE(layout) << layout.error();
        EXPECT_TRUE(layout->fragmented);
        EXPECT_EQ(layout->cut, c.cut_short);
        EXPECT_EQ(layout->frames, c.frames);
        EXPECT_EQ(layout->frames_of_cut_fragment, c.of_cut_fragment);
        EXPECT_EQ(layout->largest_fragment, c.frames ? 30u : 0u);
        // Only whole fragments add to the length: 60 frames give 2.0 s, even when 11 more frames
        // of the cut fragment are complete.
        EXPECT_NEAR(layout->seconds(), c.frames / 30.0, 1e-6);
        // The whole fragments end where the third one's data ends, or earlier.
        if (c.frames == 90) {
            // This holds for the finished file too: the whole part ends where the index starts,
            // not at the end of the file.
            EXPECT_EQ(layout->whole_end, mfra);
        } else if (c.frames == 60) {
            // A fragment needs both its header and its data, so when either is cut the whole part
            // ends before that header.
            EXPECT_EQ(layout->whole_end, last_moof);
        }
    }
    // The expected value in that case is computed from ends_, so it is pinned here to the number
    // worked out by hand.
    EXPECT_EQ(cases[3].of_cut_fragment, 11u) << "the cut lies in the twelfth frame of the last fragment";
}

TEST_F(Mp4Layout, ARegularMp4IsCountedFromItsIndexAndWhatIsNoMp4IsAnError) {
    const fs::path indexed = dir_->path() / "indexed.mp4";
    // Copying without the fragment flags gives one movie header that lists all 90 frames, and
    // faststart moves it ahead of the data.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + source_.string() +
                           "' -c copy -movflags +faststart -f mp4 '" + indexed.string() + "'")
                              .c_str()),
              0);
    const auto layout = ff::read_mp4_layout(indexed);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_FALSE(layout->fragmented);
    EXPECT_FALSE(layout->cut);
    EXPECT_EQ(layout->frames, 90u);
    EXPECT_NEAR(layout->seconds(), 3.0, 1e-6);

    const fs::path junk = dir_->path() / "junk.mp4";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is read.
    std::ofstream(junk) << "not a video";
    const struct {
        fs::path file;
        const char* error;
    } refused[] = {
        {cut_copy(offset_of("moov", 0) + 40, "in-header.mp4"), "the movie header is cut short"},
        {junk, "no movie header"},
        {cut_copy(0, "empty.mp4"), "no movie header"},
    };
    for (const auto& r : refused) {
        const auto read = ff::read_mp4_layout(r.file);
        ASSERT_FALSE(read) << r.file;
        EXPECT_EQ(read.error(), r.error);
    }
}

// Whatever a damaged file says of its sizes, reading it ends, reads only
// inside it, and gives a layout or an error.
TEST_F(Mp4Layout, DamagedBoxesNeverMisleadTheReader) {
    std::ifstream in(source_, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(20270105);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = original;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        // The new length runs from 0 to the full size inclusive, so empty and uncut files both
        // occur. Cutting comes after the flips, so some of the changed bytes may be gone again.
        bytes.resize(random() % (bytes.size() + 1));
        ff::ByteSource source;
        source.size = bytes.size();
        source.read = [&bytes](std::uint64_t at, void* out, std::size_t n) {
            EXPECT_LE(at, bytes.size());
            // at is checked first so that the subtraction cannot wrap. Comparing n with what is
            // left, instead of at + n with the size, keeps a huge n from overflowing. Asking for
            // too many bytes is merely refused; starting beyond the end also fails the test.
            if (at > bytes.size() || n > bytes.size() - at) return false;
            std::memcpy(out, bytes.data() + at, n);
            return true;
        };
        const auto layout = ff::read_mp4_layout(source);
        if (layout) {
            EXPECT_LE(layout->whole_end, bytes.size());
        }
    }
}

// The copy replaces the video only when it holds what the video held: a
// copy that came out short (fewer frames, or cut itself) is refused and the
// capture stays byte for byte as it was; a good one holds every whole frame.
TEST_F(Mp4Layout, MadeWholeOnlyByACopyThatKeepsEveryFrame) {
    // The real ffmpeg is expected beside the test program, found through its /proc link.
    const fs::path real = fs::read_symlink("/proc/self/exe").parent_path() / "ffmpeg";
    const struct {
        const char* what;
        // The short copy calls {real}, not the wrapper, which would otherwise run this command
        // again on its own output.
        const char* after_copy;  // run on the finished copy, "$out"
        const char* error;
    } cases[] = {
        {"a copy of ten frames", "'{real}' -v error -y -i \"$out\" -c copy -frames:v 10 -movflags +faststart -f mp4 "
                                 "\"$out.short.mp4\" && mv \"$out.short.mp4\" \"$out\"",
         "the copy holds 10 of the 71 whole frames"},
        {"a copy cut short", "truncate -s -2000 \"$out\"", "the copy is cut short"},
        {"a good copy", "true", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_->path() / ("whole-" + std::to_string(n++));
        fs::create_directories(folder);
        // A power loss inside the last fragment's twelfth frame.
        const fs::path video = folder / "full.mp4";
        fs::copy_file(cut_copy(ends_[70] + 3, "source.mp4"), video);
        std::ifstream in(video, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), {});

        std::string after = c.after_copy;
        if (const auto at = after.find("{real}"); at != std::string::npos) after.replace(at, 6, real.string());
        const fs::path wrapper = folder / "ffmpeg";
        // The loop leaves the last argument, ffmpeg's output file, in $out. A failing ffmpeg
        // passes its exit code on; otherwise the case's command runs on the finished copy and its
        // status becomes the wrapper's.
        std::ofstream(wrapper) << "#!/bin/sh\nfor a; do out=$a; done\n'" << real.string() << "' \"$@\" || exit $?\n"
                               << after << "\n";
        fs::permissions(wrapper, fs::perms::owner_all);
        auto app = std::make_shared<HeadlessApp>(folder / "data");
        app->set_sidecar("ffmpeg", wrapper);

        const auto whole = quorvane::base::run_sync(ff::make_video_whole(app, video, std::chrono::seconds(60)));
        // The working copy must be gone whether the result was accepted or refused.
        EXPECT_FALSE(fs::exists(folder / "full.indexing.mp4"));
        if (c.error) {
            ASSERT_FALSE(whole);
            EXPECT_EQ(whole.error(), c.error);
            std::ifstream again(video, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before) << "the capture was changed";
        } else {
            ASSERT_TRUE(whole) << whole.error();
            // 60 frames of the two whole fragments and the 11 complete ones of the cut fragment.
            EXPECT_EQ(whole->frames, 71u);
            EXPECT_TRUE(whole->indexed);
            EXPECT_NEAR(whole->seconds, 71 / 30.0, 1e-6);
            EXPECT_EQ(counted_frames(video), 71);
            EXPECT_FALSE(is_fragmented(video));
            EXPECT_EQ(decode_errors(video), "");
        }
    }
}
