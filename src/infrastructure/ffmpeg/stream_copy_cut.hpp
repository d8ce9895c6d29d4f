#pragma once
// Stream-copy cuts behind ClipExtractorPort: one ffmpeg run per cut,
//   ffmpeg -y -ss {start} -to {end} -i {source} -c copy
//          -avoid_negative_ts make_zero {destination}
// with the times written with three decimals and both paths in their
// absolute form, so that neither can read as an option or a protocol name.
// The destination's missing folders are created first ("create event dir:
// {}"); the cut succeeds only when ffmpeg exits with 0, otherwise "ffmpeg
// extract failed for {destination}". ffmpeg is the program the application
// resolves as its "ffmpeg" sidecar. No time limit; the wait for ffmpeg runs
// on the blocking pool, never on the runtime's threads.

#include "domain/ports.hpp"
#include "lib/app_handle.hpp"

#include <string>
#include <vector>

namespace quorvane::infrastructure::ffmpeg {

// The twelve arguments after the program name.
std::vector<std::string> stream_copy_arguments(const std::filesystem::path& source,
                                               const std::filesystem::path& destination, double start_s, double end_s);

class StreamCopyExtractor final : public domain::ClipExtractorPort {
public:
    explicit StreamCopyExtractor(lib::AppHandle app) : app_(std::move(app)) {}

    domain::Task<domain::Unit> extract(const std::filesystem::path& source, const std::filesystem::path& destination,
                                       double start_s, double end_s) override;

private:
    lib::AppHandle app_;
};

} // namespace quorvane::infrastructure::ffmpeg
