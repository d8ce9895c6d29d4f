// The recorder's and the extractor's ffmpeg command lines, as data.

#include "infrastructure/ffmpeg/command_line.hpp"

#include <gtest/gtest.h>

namespace ff = quorvane::infrastructure::ffmpeg;
using namespace quorvane::domain;
using Args = std::vector<std::string>;

namespace {

// Starts from a default-constructed StudioSettings and sets the four fields the tests here vary,
// so a result cannot depend on the others unless their defaults change.
StudioSettings settings(EncoderPreference e, Resolution r, BitrateProfile b, FrameRate f) {
    StudioSettings s;
    s.encoder = e;
    s.resolution = r;
    s.bitrate = b;
    s.fps = f;
    return s;
}

} // namespace

// The whole argument list is compared, so order counts as much as content: ffmpeg applies an
// option to the next input or output named after it. The rates follow from the bitrate and the
// frame rate: 10000k gives a maxrate of 12000k (1.2 times) and a bufsize of 20000k (twice), and 60
// fps gives a group of 120 frames, two seconds.
TEST(FfmpegCommandLine, DesktopDuplicationFormIsTheTwentySixArguments) {
    struct Case {
        StudioSettings s;
        Args expected;
    };
    // Auto yields libx264 in the second row: building the command line probes nothing, so a
    // working hardware encoder has to be put into the settings beforehand.
    const Case cases[] = {
        {settings(EncoderPreference::X264, Resolution::P1080, BitrateProfile::Medium, FrameRate::Fps60),
         {"-y", "-f", "lavfi", "-i", "ddagrab=output_idx=0:framerate=60", "-vf", "hwdownload,format=bgra,scale=1920:1080",
          "-c:v", "libx264", "-preset", "veryfast", "-b:v", "10000k", "-maxrate", "12000k", "-bufsize", "20000k", "-g",
          "120", "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
          "C:\\clips\\EUW1_1\\full.mp4"}},
        {settings(EncoderPreference::Auto, Resolution::P1440, BitrateProfile::High, FrameRate::Fps30),
         {"-y", "-f", "lavfi", "-i", "ddagrab=output_idx=0:framerate=30", "-vf", "hwdownload,format=bgra,scale=2560:1440",
          "-c:v", "libx264", "-preset", "veryfast", "-b:v", "28000k", "-maxrate", "33600k", "-bufsize", "56000k", "-g",
          "60", "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
          "C:\\clips\\EUW1_1\\full.mp4"}},
    };
    for (const auto& c : cases) {
        const auto args = ff::capture_arguments(c.s, ff::DesktopDuplication{}, "C:\\clips\\EUW1_1\\full.mp4");
        // The count is checked apart from the content, so an added or lost argument shows as a
        // number before the long list comparison.
        EXPECT_EQ(args.size(), 26u);
        EXPECT_EQ(args, c.expected);
    }
}

// The frame rate moves out of the ddagrab source string into an option of its own, which must
// stand before `-i`. The filter loses `hwdownload,format=bgra`, because x11grab already delivers
// frames in main memory while ddagrab leaves them on the graphics card.
TEST(FfmpegCommandLine, X11FormReplacesOnlyTheSourceAndTheFilter) {
    const auto s = settings(EncoderPreference::Nvenc, Resolution::P720, BitrateProfile::Low, FrameRate::Fps30);
    const Args expected{"-y", "-f", "x11grab", "-framerate", "30", "-i", ":75.0", "-vf", "scale=1280:720",
                        "-c:v", "h264_nvenc", "-preset", "p4", "-b:v", "3000k", "-maxrate", "3600k", "-bufsize",
                        "6000k", "-g", "60", "-pix_fmt", "yuv420p", "-movflags",
                        "+frag_keyframe+empty_moov", "-f", "mp4", "/home/p/.quorvane/clips/-i/full.mp4"};
    // The empty braces are an absent region, meaning the whole display. The path has a folder
    // named `-i`, yet stays one argument and starts with a slash, so ffmpeg cannot read it as an
    // option.
    EXPECT_EQ(ff::capture_arguments(s, ff::X11Display{":75.0", {}}, "/home/p/.quorvane/clips/-i/full.mp4"), expected);

    // Everything after the filter is the same in both forms.
    const auto win = ff::capture_arguments(s, ff::DesktopDuplication{}, "/o.mp4");
    const auto x11 = ff::capture_arguments(s, ff::X11Display{":0", {}}, "/o.mp4");
    // The desktop form takes 7 arguments up to and including its filter, the X11 form 9 because of
    // the added `-framerate 30`; both tails therefore start at `-c:v`.
    EXPECT_EQ(Args(win.begin() + 7, win.end()), Args(x11.begin() + 9, x11.end()));
}

// One monitor: its own size before the input, its corner after the display;
// the scale to the chosen size and everything after it stay as they are.
TEST(FfmpegCommandLine, X11FormOfOneMonitor) {
    const auto s = settings(EncoderPreference::X264, Resolution::P720, BitrateProfile::Low, FrameRate::Fps30);
    const auto whole = ff::capture_arguments(s, ff::X11Display{":33", {}}, "/o.mp4");
    const auto one = ff::capture_arguments(s, ff::X11Display{":33", ff::CaptureRegion{1280, 0, 1920, 1080}}, "/o.mp4");
    // The region reads x, y, width, height: {1280, 0, 1920, 1080} becomes `-video_size 1920x1080`
    // and the suffix `+1280,0` on the display. Swapping the pairs would capture another part of
    // the screen.
    EXPECT_EQ(Args(one.begin(), one.begin() + 9),
              (Args{"-y", "-f", "x11grab", "-framerate", "30", "-video_size", "1920x1080", "-i", ":33+1280,0"}));
    // The extra `-video_size` pair shifts the tail by two: 9 arguments up to the input with a
    // region, 7 without. Both tails start at `-vf`.
    EXPECT_EQ(Args(one.begin() + 9, one.end()), Args(whole.begin() + 7, whole.end()));
    EXPECT_EQ(one[10], "scale=1280:720");
}

// The index counts from zero. The chosen monitor is judged after the fallback, and one without an
// area or with a negative corner gives no region, which the capture takes as the whole screen.
TEST(FfmpegCommandLine, TheGameMonitorElseThePrimaryElseTheFirst) {
    using quorvane::platform::Monitor;
    using Region = std::optional<ff::CaptureRegion>;
    auto monitor = [](std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
        Monitor m;
        m.x = x;
        m.y = y;
        m.width = w;
        m.height = h;
        return m;
    };
    // The monitors stand side by side, the second starting at x = 1280 where the first ends. Their
    // sizes differ too, so a wrong choice cannot pass unnoticed.
    const std::vector<Monitor> two = {monitor(0, 0, 1280, 720), monitor(1280, 0, 1920, 1080)};
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        std::optional<Monitor> primary;
        std::uint32_t index;
        Region expected;
    };
    // In the first two rows the primary is the monitor that was not chosen, which catches a
    // fallback taken too early. Index 2 with two monitors is the first value out of range.
    const std::vector<Case> cases = {
        {"the chosen one", two, two[0], 1, ff::CaptureRegion{1280, 0, 1920, 1080}},
        {"the first by default", two, two[1], 0, ff::CaptureRegion{0, 0, 1280, 720}},
        {"beyond the list: the primary", two, two[1], 2, ff::CaptureRegion{1280, 0, 1920, 1080}},
        {"beyond the list, no primary: the first", two, std::nullopt, 7, ff::CaptureRegion{0, 0, 1280, 720}},
        {"no monitor: the whole screen", {}, std::nullopt, 0, std::nullopt},
        {"no area: the whole screen", {monitor(0, 0, 0, 720)}, std::nullopt, 0, std::nullopt},
        {"left of the screen's origin: the whole screen", {monitor(-1920, 0, 1920, 1080)}, std::nullopt, 0,
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ff::game_monitor_region(c.monitors, c.primary, c.index), c.expected) << c.what;
}

TEST(FfmpegCommandLine, EncoderCodecAndPresetPerSetting) {
    struct Case {
        EncoderPreference pref;
        Encoder encoder;
        const char* codec;
        const char* preset;
        const char* log_name;
    };
    // Preset names belong to their encoder: `p4` means something to nvenc and `quality` to amf, so
    // codec and preset have to change together.
    const Case cases[] = {
        {EncoderPreference::Auto, Encoder::X264, "libx264", "veryfast", "X264"},
        {EncoderPreference::Nvenc, Encoder::Nvenc, "h264_nvenc", "p4", "Nvenc"},
        {EncoderPreference::Amf, Encoder::Amf, "h264_amf", "quality", "Amf"},
        {EncoderPreference::Qsv, Encoder::Qsv, "h264_qsv", "veryfast", "Qsv"},
        {EncoderPreference::X264, Encoder::X264, "libx264", "veryfast", "X264"},
    };
    for (const auto& c : cases) {
        const auto choice = ff::encoder_choice(c.pref);
        EXPECT_EQ(choice.encoder, c.encoder) << c.codec;
        EXPECT_EQ(choice.codec, c.codec);
        EXPECT_EQ(choice.preset, c.preset);
        EXPECT_EQ(ff::encoder_log_name(choice.encoder), c.log_name);
    }
    // The trial encodes one generated black frame and discards it through the null muxer, touching
    // neither the screen nor a file. It uses the same codec and preset as a capture, so its exit
    // status speaks for the real settings.
    EXPECT_EQ(ff::trial_encode_arguments(Encoder::Qsv),
              (Args{"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=black:s=256x256:r=30",
                    "-frames:v", "1", "-c:v", "h264_qsv", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-f", "null",
                    "-"}));
}

TEST(FfmpegCommandLine, RateControlTable) {
    struct Case {
        BitrateProfile b;
        Resolution r;
        FrameRate f;
        ff::RateControl expected;
        ff::FrameSize size;
    };
    // The nine rows pair each profile with each resolution. The frame rate sets just the group
    // length: Medium at P1080 is 10000k here at 30 fps and also in the desktop test at 60 fps,
    // with groups of 60 and 120 frames.
    const Case cases[] = {
        {BitrateProfile::Low, Resolution::P720, FrameRate::Fps30, {3000, 3600, 6000, 60}, {1280, 720}},
        {BitrateProfile::Low, Resolution::P1080, FrameRate::Fps60, {6000, 7200, 12000, 120}, {1920, 1080}},
        {BitrateProfile::Low, Resolution::P1440, FrameRate::Fps60, {10000, 12000, 20000, 120}, {2560, 1440}},
        {BitrateProfile::Medium, Resolution::P720, FrameRate::Fps60, {5000, 6000, 10000, 120}, {1280, 720}},
        {BitrateProfile::Medium, Resolution::P1080, FrameRate::Fps30, {10000, 12000, 20000, 60}, {1920, 1080}},
        {BitrateProfile::Medium, Resolution::P1440, FrameRate::Fps60, {18000, 21600, 36000, 120}, {2560, 1440}},
        {BitrateProfile::High, Resolution::P720, FrameRate::Fps60, {8000, 9600, 16000, 120}, {1280, 720}},
        {BitrateProfile::High, Resolution::P1080, FrameRate::Fps60, {16000, 19200, 32000, 120}, {1920, 1080}},
        {BitrateProfile::High, Resolution::P1440, FrameRate::Fps30, {28000, 33600, 56000, 60}, {2560, 1440}},
    };
    for (const auto& c : cases) {
        const auto rc = ff::rate_control(c.b, c.r, c.f);
        EXPECT_EQ(rc.bitrate_k, c.expected.bitrate_k);
        EXPECT_EQ(rc.maxrate_k, c.expected.maxrate_k) << c.expected.bitrate_k;
        EXPECT_EQ(rc.bufsize_k, c.expected.bufsize_k) << c.expected.bitrate_k;
        EXPECT_EQ(rc.gop, c.expected.gop) << c.expected.bitrate_k;
        EXPECT_EQ(ff::frame_size(c.r).width, c.size.width);
        EXPECT_EQ(ff::frame_size(c.r).height, c.size.height);
    }
}

TEST(FfmpegCommandLine, CutTimesAndArguments) {
    // Times are rounded to the millisecond, not cut off: 59.9999 carries over into 60.000. The
    // value 0.0005001 lies just above half a millisecond, so the expected text does not hang on
    // how an exact half is rounded.
    const std::pair<double, const char*> times[] = {
        {0, "0.000"}, {30.0004, "30.000"}, {12.5, "12.500"}, {5, "5.000"}, {0.0005001, "0.001"}, {59.9999, "60.000"}};
    for (const auto& [v, text] : times) EXPECT_EQ(ff::cut_time(v), text) << v;
    // `-ss` and `-to` stand before `-i`, so both are positions in the source. With `-c copy`
    // nothing is encoded again, and `make_zero` shifts the first timestamp to zero. The leading
    // slash keeps `pipe:` in the file name from being read as a protocol.
    EXPECT_EQ(ff::cut_arguments("/clips/A/full.mp4", "/out/pipe:x.mp4", 0, 30.0004),
              (Args{"-y", "-ss", "0.000", "-to", "30.000", "-i", "/clips/A/full.mp4", "-c", "copy",
                    "-avoid_negative_ts", "make_zero", "/out/pipe:x.mp4"}));
}
