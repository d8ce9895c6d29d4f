#pragma once
// Which H.264 encoders ffmpeg offers, behind EncoderDetectorPort.
// detect() runs "ffmpeg -hide_banner -encoders" and searches everything it
// prints, standard output and standard error alike, for h264_nvenc,
// h264_amf, h264_qsv and libx264; the exit code is not examined, and an
// ffmpeg that prints nothing offers nothing. trial_encode() runs a one-frame
// encode and reports whether ffmpeg exited with 0.
//
// Each probe has a deadline: a start waits on them (and a capture's stop may
// wait on the start), so an ffmpeg that hangs (a driver that never answers)
// is killed when its time is up, logged at WARN, and counts as offering
// nothing / not working.

#include "domain/ports.hpp"
#include "platform/application.hpp"

#include <chrono>
#include <string_view>

namespace quorvane::infrastructure::ffmpeg {

// The four flags for an encoder list.
domain::EncoderCapabilities capabilities_in(std::string_view encoder_list);

struct EncoderDetectorOptions {
    // How long the encoder list and each trial encode may take.
    std::chrono::milliseconds probe_deadline = std::chrono::seconds(10);
};

class FfmpegEncoderDetector final : public domain::EncoderDetectorPort {
public:
    explicit FfmpegEncoderDetector(platform::AppHandle app, EncoderDetectorOptions options = {})
        : app_(std::move(app)), options_(options) {}

    domain::Task<domain::EncoderCapabilities> detect() override;
    boost::asio::awaitable<bool> trial_encode(domain::Encoder encoder) override;

private:
    platform::AppHandle app_;
    EncoderDetectorOptions options_;
};

} // namespace quorvane::infrastructure::ffmpeg
