/*
 * Rebuilds a fragmented capture as an indexed MP4 and reads a video's properties through ffprobe.
 * The rebuild parses the file's layout, picks what ffmpeg may read, copies the streams to a file
 * beside the video, then parses that copy and compares frame counts before it takes the video's
 * name. Layout parsing, flushing and renaming go through base::blocking, while the child processes
 * are awaited with a time limit. The copy's name is fixed per folder, so two rebuilds in one
 * folder must not overlap.
 */
#include "infrastructure/ffmpeg/video_index.hpp"

#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/mp4_layout.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/files.hpp"
#include "base/runtime.hpp"
#include "base/try.hpp"

#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {

// g++ 12 takes asio's coroutine frame allocation, inlined into the
// coroutines of this file, for a mismatched new and delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// Reads errno at the call, so it has to come before any other system call that could overwrite it.
std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

// The indexed copy on disk, then in the video's place, then the folder's new
// entry on disk: a power loss after this leaves one whole file or the other.
std::expected<void, std::string> flush_and_replace(const fs::path& copy, const fs::path& video) {
    base::Fd fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected("open copy: " + errno_text());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected("stat copy: " + errno_text());
    if (st.st_size <= 0) return std::unexpected("the copy is empty");
    // The flush must come before the rename; otherwise a power loss could leave the video's name
    // on a file whose data never reached the disk.
    if (::fsync(fd.get()) != 0) return std::unexpected("flush copy: " + errno_text());
    fd.reset();
    if (::rename(copy.c_str(), video.c_str()) != 0) return std::unexpected("rename: " + errno_text());
    base::Fd dir(::open(video.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The result is dropped on purpose: the rename has already happened, and an error here would
    // tell the caller that the old video is still in place.
    if (dir.get() >= 0) (void)::fsync(dir.get());
    return {};
}

std::string first_error_line(const process::Completed& done) {
    for (const auto& l : done.lines)
        if (l.stream == process::OutputStream::Stderr && !l.bytes.empty()) return l.bytes;
    return {};
}

} // namespace

asio::awaitable<std::expected<WholeVideo, std::string>> make_video_whole(platform::AppHandle app, fs::path video,
                                                                       std::chrono::milliseconds deadline) {
    // The path is captured by value because the lambda runs outside this coroutine's thread.
    auto read_layout = [video] { return read_mp4_layout(video); };
    const auto layout = co_await base::blocking(std::move(read_layout));
    if (!layout) co_return std::unexpected("not a video: " + layout.error());
    // A regular MP4 ends here with `indexed` false, so a second call on a video already replaced
    // starts no ffmpeg.
    if (!layout->fragmented) co_return WholeVideo{layout->frames, layout->seconds(), false};
    const std::uint64_t frames = layout->frames + layout->frames_of_cut_fragment;
    if (frames == 0) co_return std::unexpected("no frame was written whole");

    // What ffmpeg reads: the whole file when nothing was cut or when the cut
    // fragment's header is whole (its frames after the cut left out by
    // count); otherwise only the complete fragments, since a header cut short
    // makes the demuxer refuse the whole file.
    std::string input = video.string();
    std::optional<std::uint64_t> frame_limit;
    // With 1200 frames in complete fragments and 37 whole ones in the cut fragment, the limit is
    // 1237. With none in the cut fragment, the input instead ends at `whole_end` and needs no
    // limit.
    if (layout->cut && layout->frames_of_cut_fragment > 0) frame_limit = frames;
    else if (layout->cut) input = leading_bytes_input(video, layout->whole_end);

    const fs::path copy = video.parent_path() / kIndexingFileName;
    std::error_code ec;
    fs::remove(copy, ec);
    auto args = index_arguments(input, copy, frame_limit);
    auto child = co_await spawn_ffmpeg(app, std::move(args));
    if (!child) co_return std::unexpected(child.error().display());
    (*child)->close_stdin();

    // Integer division: a 60 MB file adds 2 seconds, one under 25 MB adds none.
    const std::chrono::milliseconds limit = deadline + std::chrono::seconds(layout->file_size / 25'000'000);
    const process::Completed done = co_await process::run_to_end(*child, limit);
    if (done.timed_out) {
        // Reaped by now: nothing writes the copy any more.
        fs::remove(copy, ec);
        co_return std::unexpected("the copy took too long");
    }
    if (done.exit_code != 0) {
        fs::remove(copy, ec);
        const std::string why = first_error_line(done);
        co_return std::unexpected("ffmpeg failed" + (why.empty() ? std::string() : ": " + why));
    }
    // Allows a difference of one largest fragment between the copy's frames and the expected ones.
    // Everything is captured by value, as the work runs on another thread.
    auto check_and_replace = [copy, video, frames, tolerance = layout->largest_fragment]()
        -> std::expected<WholeVideo, std::string> {
        const auto copied = read_mp4_layout(copy);
        if (!copied) return std::unexpected("the copy is no video: " + copied.error());
        if (copied->cut) return std::unexpected("the copy is cut short");
        // The counts are unsigned, so the smaller is subtracted from the larger; the other way
        // round would wrap to a huge difference.
        const std::uint64_t diff = copied->frames > frames ? copied->frames - frames : frames - copied->frames;
        // Zero is refused separately: for a video of 50 frames and a tolerance of 60, an empty
        // copy would differ by only 50 and pass.
        if (copied->frames == 0 || diff > tolerance) {
            return std::unexpected("the copy holds " + std::to_string(copied->frames) + " of the " +
                                   std::to_string(frames) + " whole frames");
        }
        QV_TRY(replaced, flush_and_replace(copy, video));
        return WholeVideo{copied->frames, copied->seconds(), true};
    };
    auto replaced = co_await base::blocking(std::move(check_and_replace));
    // After a success the copy has been renamed and nothing is left under its name; after a
    // failure the video is untouched and only the copy goes.
    if (!replaced) fs::remove(copy, ec);
    co_return replaced;
}

// Collects ffprobe's output and parses its key=value lines in whatever order they come. Codec and
// duration are required; size and frame rate keep their zero defaults when missing or unreadable.
asio::awaitable<std::expected<ProbedVideo, std::string>> probe_video(platform::AppHandle app, fs::path video,
                                                                    std::chrono::milliseconds deadline) {
    auto child = co_await spawn_ffprobe(app, probe_arguments(video));
    if (!child) co_return std::unexpected(child.error().display());
    (*child)->close_stdin();
    const process::Completed done = co_await process::run_to_end(*child, deadline);
    if (done.timed_out) {
        co_return std::unexpected("ffprobe did not end within " + std::to_string(deadline.count()) + " ms, killed");
    }
    if (done.exit_code != 0) {
        const std::string why = first_error_line(done);
        co_return std::unexpected("ffprobe failed" + (why.empty() ? std::string() : ": " + why));
    }
    ProbedVideo probed;
    bool has_duration = false;
    for (const auto& l : done.lines) {
        if (l.stream != process::OutputStream::Stdout) continue;
        const auto eq = l.bytes.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = std::string_view(l.bytes).substr(0, eq);
        const std::string_view value = std::string_view(l.bytes).substr(eq + 1);
        const char* first = value.data();
        const char* last = value.data() + value.size();
        if (key == "codec_name") {
            probed.codec = value;
        } else if (key == "width") {
            // from_chars leaves its target unchanged when nothing parses, so the width stays 0.
            std::from_chars(first, last, probed.width);
        } else if (key == "height") {
            std::from_chars(first, last, probed.height);
        } else if (key == "avg_frame_rate") {
            // The rate comes as a fraction: 30000/1001 gives about 29.97, while 0/0 fails the
            // `den` test and leaves fps at 0.
            double num = 0, den = 0;
            const auto slash = value.find('/');
            if (slash != std::string_view::npos) {
                std::from_chars(first, first + slash, num);
                std::from_chars(first + slash + 1, last, den);
                if (den > 0) probed.fps = num / den;
            }
        } else if (key == "duration") {
            // Text such as N/A does not parse and zero is refused, so both end as "no length"
            // below. If the key appears twice, the last line decides.
            has_duration = std::from_chars(first, last, probed.duration_s).ec == std::errc() && probed.duration_s > 0;
        }
    }
    if (probed.codec.empty()) co_return std::unexpected("no video stream");
    if (!has_duration) co_return std::unexpected("no length");
    co_return probed;
}

} // namespace quorvane::infrastructure::ffmpeg

#pragma GCC diagnostic pop
