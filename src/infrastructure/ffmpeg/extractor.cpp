/*
 * Cuts a span out of a video with one ffmpeg run. The destination's folder is made first, then
 * both paths become absolute, and the list from cut_arguments goes to spawn_ffmpeg, whose child is
 * awaited to its end.
 */
#include "infrastructure/ffmpeg/extractor.hpp"

#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/try.hpp"

#include <system_error>

namespace quorvane::infrastructure::ffmpeg {

namespace fs = std::filesystem;

domain::Task<domain::Unit> FfmpegExtractor::extract(fs::path source_ref, fs::path destination_ref,
                                                    double start_s, double end_s) {
    const fs::path source = source_ref;
    const fs::path destination = destination_ref;
    std::error_code ec;
    if (destination.has_parent_path()) {
        fs::create_directories(destination.parent_path(), ec);
        if (ec) co_return domain::infra("create event dir: " + ec.message());
    }
    const fs::path abs_source = fs::absolute(source, ec);
    // The second call would clear ec when it succeeds, so it is skipped after a failure of the
    // first; that way one check below covers both paths.
    const fs::path abs_destination = ec ? fs::path() : fs::absolute(destination, ec);
    if (ec) co_return domain::infra("ffmpeg extract failed for " + destination.string());

    QV_CO_TRY(child, co_await spawn_ffmpeg(app_, cut_arguments(abs_source, abs_destination, start_s, end_s)));
    const auto done = co_await process::run_to_end(std::move(*child));
    // A started ffmpeg that ends with any other code than 0 fails the cut.
    if (done.exit_code != 0) co_return domain::infra("ffmpeg extract failed for " + destination.string());
    co_return domain::Unit{};
}

} // namespace quorvane::infrastructure::ffmpeg
