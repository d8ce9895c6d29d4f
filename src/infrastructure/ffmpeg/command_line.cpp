/*
 * Turns studio settings into codec names, sizes and rates, and lays these out as argument lists
 * for ffmpeg and ffprobe. The lookups feed capture_arguments(), and encoder_choice() also feeds
 * the trial encode, so a trial uses the codec and preset a capture would. No state is kept and no
 * process is started here. Order inside a list matters: ffmpeg applies an option to the next input
 * or output named after it, so input options stand before "-i" and output options before the
 * destination.
 */
#include "infrastructure/ffmpeg/command_line.hpp"

#include <fmt/format.h>

namespace quorvane::infrastructure::ffmpeg {

using domain::Encoder;
using domain::EncoderPreference;

// X264 leaves the switch and shares the final return, so a value outside the enumerators also gets
// libx264.
EncoderChoice encoder_choice(Encoder encoder) {
    switch (encoder) {
    case Encoder::Nvenc: return {Encoder::Nvenc, "h264_nvenc", "p4"};
    case Encoder::Amf: return {Encoder::Amf, "h264_amf", "quality"};
    case Encoder::Qsv: return {Encoder::Qsv, "h264_qsv", "veryfast"};
    case Encoder::X264: break;
    }
    return {Encoder::X264, "libx264", "veryfast"};
}

// Goes through the Encoder overload, so each codec and preset pair is written in one place.
EncoderChoice encoder_choice(EncoderPreference preference) {
    switch (preference) {
    case EncoderPreference::Nvenc: return encoder_choice(Encoder::Nvenc);
    case EncoderPreference::Amf: return encoder_choice(Encoder::Amf);
    case EncoderPreference::Qsv: return encoder_choice(Encoder::Qsv);
    case EncoderPreference::Auto:
    case EncoderPreference::X264: break;
    }
    return encoder_choice(Encoder::X264);
}

std::string_view encoder_log_name(Encoder encoder) {
    switch (encoder) {
    case Encoder::Nvenc: return "Nvenc";
    case Encoder::Amf: return "Amf";
    case Encoder::Qsv: return "Qsv";
    case Encoder::X264: break;
    }
    return "X264";
}

FrameSize frame_size(domain::Resolution resolution) {
    // A step count from 720p: P720 gives 1280x720, P1080 (n = 1) 1920x1080, and anything else (n =
    // 2) 2560x1440.
    const std::uint32_t n = resolution == domain::Resolution::P720 ? 0 : resolution == domain::Resolution::P1080 ? 1 : 2;
    return {1280 + 640 * n, 720 + 360 * n};
}

std::uint32_t frames_per_second(domain::FrameRate fps) { return fps == domain::FrameRate::Fps30 ? 30 : 60; }

RateControl rate_control(domain::BitrateProfile bitrate, domain::Resolution resolution, domain::FrameRate fps) {
    // kbit/s by profile (rows) and resolution (columns).
    static constexpr std::uint32_t kTable[3][3] = {{3000, 6000, 10000}, {5000, 10000, 18000}, {8000, 16000, 28000}};
    // The enum values are the indices, so both enums must keep three values from 0 in the table's
    // order. Row 1, column 1 at 60 fps gives b = 10000, a maximum of 12000, a buffer of 20000 and
    // a key frame interval of 120 frames.
    const std::uint32_t b = kTable[static_cast<int>(bitrate)][static_cast<int>(resolution)];
    return {b, b + b / 5, 2 * b, 2 * frames_per_second(fps)};
}

std::optional<CaptureRegion> game_monitor_region(const std::vector<platform::Monitor>& monitors,
                                                 const std::optional<platform::Monitor>& primary,
                                                 std::uint32_t game_monitor) {
    // Tested first because the last fallback below calls front(). An empty list therefore gives no
    // region even when a primary monitor is passed.
    if (monitors.empty()) return std::nullopt;
    const platform::Monitor& m = game_monitor < monitors.size() ? monitors[game_monitor]
                                 : primary                      ? *primary
                                                                : monitors.front();
    // x11grab reads inside the screen only; anything else would fail the
    // capture, where the whole screen still records the game.
    if (m.width == 0 || m.height == 0 || m.x < 0 || m.y < 0) return std::nullopt;
    return CaptureRegion{m.x, m.y, m.width, m.height};
}

std::vector<std::string> capture_arguments(const domain::StudioSettings& settings, const CaptureSource& source,
                                           const std::filesystem::path& output) {
    const EncoderChoice enc = encoder_choice(settings.encoder);
    const FrameSize size = frame_size(settings.resolution);
    const std::uint32_t fps = frames_per_second(settings.fps);
    const RateControl rc = rate_control(settings.bitrate, settings.resolution, settings.fps);

    std::vector<std::string> args{"-y"};
    if (const auto* x = std::get_if<X11Display>(&source)) {
        args.insert(args.end(), {"-f", "x11grab", "-framerate", std::to_string(fps)});
        // x11grab takes the offset as part of the input name: a 1920x1080 monitor at 1920,0 on
        // ":0" gives "-video_size 1920x1080" and the input ":0+1920,0".
        std::string input = x->display;
        if (x->region) {
            args.insert(args.end(), {"-video_size", fmt::format("{}x{}", x->region->width, x->region->height)});
            input += fmt::format("+{},{}", x->region->x, x->region->y);
        }
        args.insert(args.end(), {"-i", std::move(input), "-vf", fmt::format("scale={}:{}", size.width, size.height)});
    } else {
        // ddagrab delivers frames in GPU memory; hwdownload brings them to system memory, where
        // the software scale filter can work on them.
        args.insert(args.end(), {"-f", "lavfi", "-i", fmt::format("ddagrab=output_idx=0:framerate={}", fps), "-vf",
                                 fmt::format("hwdownload,format=bgra,scale={}:{}", size.width, size.height)});
    }
    // These follow the input, so they shape the output. Fragments are cut at key frames, so "-g"
    // also bounds how much video one fragment holds.
    args.insert(args.end(), {"-c:v", std::string(enc.codec), "-preset", std::string(enc.preset),
                             "-b:v", fmt::format("{}k", rc.bitrate_k), "-maxrate", fmt::format("{}k", rc.maxrate_k),
                             "-bufsize", fmt::format("{}k", rc.bufsize_k), "-g", std::to_string(rc.gop),
                             "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
                             output.string()});
    return args;
}

std::vector<std::string> list_encoders_arguments() { return {"-hide_banner", "-encoders"}; }

std::vector<std::string> trial_encode_arguments(Encoder encoder) {
    const EncoderChoice enc = encoder_choice(encoder);
    return {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=black:s=256x256:r=30",
            "-frames:v", "1", "-c:v", std::string(enc.codec), "-preset", std::string(enc.preset),
            "-pix_fmt", "yuv420p", "-f", "null", "-"};
}

std::vector<std::string> index_arguments(const std::string& input, const std::filesystem::path& destination,
                                         std::optional<std::uint64_t> frames) {
    std::vector<std::string> args{"-nostdin", "-hide_banner", "-v", "error", "-y", "-i", input, "-map", "0", "-c", "copy"};
    // Placed after "-i", where it limits the frames written to the output.
    if (frames) args.insert(args.end(), {"-frames:v", std::to_string(*frames)});
    args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4", destination.string()});
    return args;
}

std::string leading_bytes_input(const std::filesystem::path& file, std::uint64_t end) {
    // The end offset is exclusive: 1000 bytes of /v/a.mp4 read as
    // "subfile,,start,0,end,1000,,:file:/v/a.mp4".
    return fmt::format("subfile,,start,0,end,{},,:file:{}", end, file.string());
}

std::vector<std::string> probe_arguments(const std::filesystem::path& video) {
    return {"-v", "error", "-select_streams", "v:0", "-show_entries",
            "format=duration:stream=codec_name,width,height,avg_frame_rate", "-of", "default=noprint_wrappers=1",
            video.string()};
}

std::string cut_time(double seconds) { return fmt::format("{:.3f}", seconds); }

std::vector<std::string> cut_arguments(const std::filesystem::path& source, const std::filesystem::path& destination,
                                       double start_s, double end_s) {
    // With "-ss" and "-to" both before "-i", the two times are positions in the source; after it,
    // "-to" would count on the output's clock. A stream copy can begin only at a key frame, so the
    // cut may start before start_s.
    return {"-y", "-ss", cut_time(start_s), "-to", cut_time(end_s), "-i", source.string(), "-c", "copy",
            "-avoid_negative_ts", "make_zero", destination.string()};
}

} // namespace quorvane::infrastructure::ffmpeg
