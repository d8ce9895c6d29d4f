#pragma once
// The ffmpeg command lines of the recorder, as pure functions of the studio
// settings: which encoder runs and with which codec and preset, the frame
// size, rate and bitrates, and the capture's argument list.

#include "domain/studio.hpp"
#include "platform/application.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane::infrastructure::ffmpeg {

struct EncoderChoice {
    domain::Encoder encoder = domain::Encoder::X264;
    std::string_view codec;  // ffmpeg's encoder name
    std::string_view preset;
};

// The codec and preset of an encoder that runs.
EncoderChoice encoder_choice(domain::Encoder encoder);
// The encoder a setting gives; "auto" still reaching the recorder (the start
// use case normally resolves it) runs x264.
EncoderChoice encoder_choice(domain::EncoderPreference preference);

// "Nvenc", "Amf", "Qsv", "X264": how log lines name an encoder.
std::string_view encoder_log_name(domain::Encoder encoder);

struct FrameSize {
    std::uint32_t width = 0, height = 0;
};
FrameSize frame_size(domain::Resolution resolution);
std::uint32_t frames_per_second(domain::FrameRate fps);

// Video bitrate, maximum rate and buffer size in kbit/s, and the keyframe
// interval in frames (two seconds of video).
struct RateControl {
    std::uint32_t bitrate_k = 0, maxrate_k = 0, bufsize_k = 0, gop = 0;
};
RateControl rate_control(domain::BitrateProfile bitrate, domain::Resolution resolution, domain::FrameRate fps);

// One monitor of the X screen, in the screen's pixels.
struct CaptureRegion {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    bool operator==(const CaptureRegion&) const = default;
};

// The monitor the game runs on: the one at `game_monitor` in the platform's
// list (the index the settings store), else the primary one, else the
// first. None, for a capture of the whole screen, when there is no monitor
// or the chosen one has no area or lies outside the screen's pixels.
std::optional<CaptureRegion> game_monitor_region(const std::vector<platform::Monitor>& monitors,
                                                 const std::optional<platform::Monitor>& primary,
                                                 std::uint32_t game_monitor);

// What the capture reads. The desktop duplication form is the one of the
// Windows build, kept so that both forms stay one function; this build
// captures the X screen of `display` (":0", ":75.0", ...): one monitor of it
// when a region is given, else all of it.
struct DesktopDuplication {};
struct X11Display {
    std::string display;
    std::optional<CaptureRegion> region;
};
using CaptureSource = std::variant<DesktopDuplication, X11Display>;

// The whole argument list of a capture into `output` (an absolute path).
// The desktop duplication form has 26 arguments; the X form reads
// "-f x11grab -framerate {fps} -i {display}" where that one reads
// "-f lavfi -i ddagrab=...", and scales with "scale={w}:{h}" alone. With a
// region, "-video_size {w}x{h}" comes before "-i" and the input is
// "{display}+{x},{y}"; the output keeps the size of the settings.
std::vector<std::string> capture_arguments(const domain::StudioSettings& settings, const CaptureSource& source,
                                           const std::filesystem::path& output);

// The capture asks for a fragmented MP4 (frag_keyframe+empty_moov): a fragment
// per key frame, each playable once written, so that a capture cut short by
// anything keeps what it wrote. Nothing rewrites the file at its end.

// A stream copy of a finished capture, read from `input` (a path, or
// leading_bytes_input), into a regular MP4 with its index at the front
// (seekable by players that read only the index), written to `destination`;
// its first `frames` video frames only, when given.
std::vector<std::string> index_arguments(const std::string& input, const std::filesystem::path& destination,
                                         std::optional<std::uint64_t> frames = std::nullopt);

// ffmpeg's input of the first `end` bytes of `file` (an absolute path),
// through its subfile protocol, with the file named explicitly as a file so
// that nothing in the path reads as another protocol.
std::string leading_bytes_input(const std::filesystem::path& file, std::uint64_t end);

// ffprobe's description of a video's first video stream and of its length,
// one "key=value" line each (codec_name, width, height, avg_frame_rate,
// duration).
std::vector<std::string> probe_arguments(const std::filesystem::path& video);

// ffmpeg's encoder list.
std::vector<std::string> list_encoders_arguments();

// A one-frame encode of a black picture into the null muxer: exits 0 only
// when the encoder really works on this machine (the list also names
// hardware encoders whose device or driver is absent).
std::vector<std::string> trial_encode_arguments(domain::Encoder encoder);

// "5.000", "12.500": seconds with exactly three decimals, the nearest value.
std::string cut_time(double seconds);

// A stream-copy cut of [start_s, end_s] from `source` into `destination`,
// which ffmpeg overwrites.
std::vector<std::string> cut_arguments(const std::filesystem::path& source, const std::filesystem::path& destination,
                                       double start_s, double end_s);

} // namespace quorvane::infrastructure::ffmpeg
