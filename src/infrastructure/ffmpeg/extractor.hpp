#pragma once
// Stream-copy cuts behind ClipExtractorPort (see the port for the contract):
// "ffmpeg -y -ss {start} -to {end} -i {source} -c copy -avoid_negative_ts
// make_zero {destination}", times with three decimals, both paths in their
// absolute form so that neither can read as an option or a protocol.

#include "domain/ports.hpp"
#include "platform/application.hpp"

namespace quorvane::infrastructure::ffmpeg {

class FfmpegExtractor final : public domain::ClipExtractorPort {
public:
    explicit FfmpegExtractor(platform::AppHandle app) : app_(std::move(app)) {}

    domain::Task<domain::Unit> extract(std::filesystem::path source, std::filesystem::path destination,
                                       double start_s, double end_s) override;

private:
    platform::AppHandle app_;
};

} // namespace quorvane::infrastructure::ffmpeg
