// Event and range exports cut by the real ffmpeg out of a generated clip
// with a keyframe every second: the cuts last their window to within one
// keyframe interval, and a missing destination folder is created.

#include "infrastructure/ffmpeg/extractor.hpp"

#include "clip_studio_support.hpp"
#include "fixtures/media_probe.hpp"

using namespace clip_studio_test;
using quorvane::testing::probed_duration;

namespace {

class FfmpegExports : public ClipLibrary {
protected:
    void SetUp() override {
        ClipLibrary::SetUp();
        // The program beside the binaries, as an installation has it.
        app_->set_sidecar("ffmpeg", fs::path(QUORVANE_BINARY_DIR) / "ffmpeg");
        use_extractor(std::make_shared<infrastructure::ffmpeg::FfmpegExtractor>(app_));
    }
};

constexpr double kGop = 1.0;

} // namespace

TEST_F(FfmpegExports, EventAndRangeCutsLastTheirWindowWithinOneKeyframeInterval) {
    save_clip("EUW1_30", 30, {event(domain::ClipEventKind::Death, 20.0), event(domain::ClipEventKind::Bookmark, 27.5)});
    make_video(root_ / "EUW1_30" / "full.mp4", 30);
    ASSERT_NEAR(probed_duration(root_ / "EUW1_30" / "full.mp4"), 30.0, 0.1);

    struct Case {
        const char* what;
        const char* command;
        boost::json::object args;
        double window;
    };
    const Case cases[] = {
        {"death: 5 to 25", "studio_export_event", {{"matchId", "EUW1_30"}, {"eventIndex", 0}}, 20.0},
        {"bookmark clamped: 12.5 to 30", "studio_export_event", {{"matchId", "EUW1_30"}, {"eventIndex", 1}}, 17.5},
        {"range 4.5 to 9.5", "studio_export_range", {{"matchId", "EUW1_30"}, {"startS", 4.5}, {"endS", 9.5}}, 5.0},
        {"range -3 to 3", "studio_export_range", {{"matchId", "EUW1_30"}, {"startS", -3}, {"endS", 3}}, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder that does not exist yet.
        const fs::path dest = tmp_.path() / "exports" / c.what / "cut.mp4";
        auto args = c.args;
        args["destination"] = dest.string();
        const Answer a = call(c.command, args);
        ASSERT_TRUE(a.ok) << a.value;
        ASSERT_TRUE(fs::exists(dest));
        const double d = probed_duration(dest);
        EXPECT_GE(d, c.window - 0.05);
        EXPECT_LE(d, c.window + kGop + 0.05);
    }
}

TEST_F(FfmpegExports, AFailedCutReportsItsDestination) {
    // A clip.json without its video: ffmpeg cannot open the input.
    save_clip("EUW1_30", 30);
    fs::remove(root_ / "EUW1_30" / "full.mp4");
    const fs::path dest = tmp_.path() / "out" / "cut.mp4";
    EXPECT_EQ(call("studio_export_range", {{"matchId", "EUW1_30"}, {"startS", 1}, {"endS", 2}, {"destination", dest.string()}})
                  .error(),
              "infrastructure failure: ffmpeg extract failed for " + dest.string());
    // Folders created for the cut stay.
    EXPECT_TRUE(fs::is_directory(dest.parent_path()));
}
