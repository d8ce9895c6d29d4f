#pragma once
// Which H.264 encoders ffmpeg offers, behind EncoderDetectorPort.
// detect() runs "ffmpeg -hide_banner -encoders" and searches everything it
// prints, standard output and standard error alike, for h264_nvenc,
// h264_amf, h264_qsv and libx264; the exit code is not examined, and an
// ffmpeg that prints nothing offers nothing. trial_encode() runs a one-frame
// encode and reports whether ffmpeg exited with 0. Neither has a time limit
// or logs.

#include "domain/ports.hpp"
#include "platform/application.hpp"

#include <string_view>

namespace quorvane::infrastructure::ffmpeg {

// The four flags for an encoder list.
domain::EncoderCapabilities capabilities_in(std::string_view encoder_list);

class FfmpegEncoderDetector final : public domain::EncoderDetectorPort {
public:
    explicit FfmpegEncoderDetector(platform::AppHandle app) : app_(std::move(app)) {}

    domain::Task<domain::EncoderCapabilities> detect() override;
    boost::asio::awaitable<bool> trial_encode(domain::Encoder encoder) override;

private:
    platform::AppHandle app_;
};

} // namespace quorvane::infrastructure::ffmpeg
