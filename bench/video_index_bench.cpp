// The cost of making a finished capture whole: a 30-minute 1080p60
// fragmented H.264 capture (synthetic: 20 s of x264 "fast" at the capture's
// 10 Mbit/s, looped by stream copy into one fragmented file) is stream-copied
// into an indexed MP4 and put in its place, as a stop does; beside it, a
// plain copy of the same file with the same flush, measured in the same run
// (the floor of any step that writes the whole file again). Needs the ffmpeg
// link beside this binary; about 2 GB of scratch space.

#include "figures.hpp"

#include "infrastructure/ffmpeg/mp4_layout.hpp"
#include "infrastructure/ffmpeg/video_index.hpp"
#include "infrastructure/process/child_process.hpp"
#include "support/headless_app.hpp"
#include "support/temp_dir.hpp"
#include "base/runtime.hpp"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace proc = quorvane::infrastructure::process;
using quorvane::base::run_sync;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool run(const fs::path& program, std::vector<std::string> args) {
    auto child = run_sync(proc::spawn(program, std::move(args)));
    if (!child) return false;
    auto done = run_sync(proc::run_to_end(*child));
    for (const auto& l : done.lines)
        if (l.stream == proc::OutputStream::Stderr) std::fprintf(stderr, "%s\n", l.bytes.c_str());
    return done.exit_code == 0;
}

bool copy_and_flush(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

int main() {
    const quorvane::testing::TempDir scratch("quorvane-video-index-bench-");
    const fs::path& dir = scratch.path();
    const fs::path ffmpeg = fs::read_symlink("/proc/self/exe").parent_path() / "ffmpeg";
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(dir / "data");
    app->set_sidecar("ffmpeg", ffmpeg);

    const fs::path segment = dir / "segment.mp4";
    const fs::path video = dir / "full.mp4";
    auto t = Clock::now();
    if (!run(ffmpeg, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60", "-t", "20",
                      "-c:v", "libx264", "-preset", "fast", "-threads", "4", "-b:v", "10000k", "-maxrate", "12000k",
                      "-bufsize", "20000k", "-g", "120", "-pix_fmt", "yuv420p", segment.string()}) ||
        !run(ffmpeg, {"-nostdin", "-v", "error", "-stream_loop", "89", "-i", segment.string(), "-c", "copy",
                      "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4", video.string()})) {
        std::fprintf(stderr, "could not make the capture\n");
        return 1;
    }
    fs::remove(segment);
    const auto size = fs::file_size(video);
    std::printf("capture: 30 min 1080p60, fragmented, %.2f GB (made in %.0f s)\n", size / 1e9, seconds_since(t));

    // The plain copy first, so that both read a source the page cache holds.
    t = Clock::now();
    if (!copy_and_flush(video, dir / "copy.mp4")) return 1;
    const double copy_s = seconds_since(t);
    fs::remove(dir / "copy.mp4");

    // A power loss inside the last fragment's data: what the copy keeps of
    // the frames written whole, and what making it whole costs.
    {
        namespace ff = quorvane::infrastructure::ffmpeg;
        const fs::path cut_dir = dir / "cut";
        fs::create_directories(cut_dir);
        const fs::path cut = cut_dir / "full.mp4";
        fs::copy_file(video, cut);
        const auto full = ff::read_mp4_layout(video);
        if (!full) return 1;
        fs::resize_file(cut, full->whole_end - 300'000);
        const auto before = ff::read_mp4_layout(cut);
        if (!before) return 1;
        const std::uint64_t whole_frames = before->frames + before->frames_of_cut_fragment;
        t = Clock::now();
        auto made = run_sync(ff::make_video_whole(app, cut, std::chrono::minutes(30)));
        const double cut_s = seconds_since(t);
        if (!made) {
            std::fprintf(stderr, "making the cut capture whole failed: %s\n", made.error().c_str());
            return 1;
        }
        std::printf("cut by a power loss: %llu of %llu frames written whole kept (%llu in its complete fragments), "
                    "made whole in %.2f s\n",
                    static_cast<unsigned long long>(made->frames), static_cast<unsigned long long>(whole_frames),
                    static_cast<unsigned long long>(before->frames), cut_s);
        fs::remove_all(cut_dir);
    }

    t = Clock::now();
    auto indexed = run_sync(quorvane::infrastructure::ffmpeg::make_video_whole(app, video, std::chrono::minutes(30)));
    const double index_s = seconds_since(t);
    if (!indexed) {
        std::fprintf(stderr, "index failed: %s\n", indexed.error().c_str());
        return 1;
    }
    std::printf("indexed copy put in place: %.2f s, %.2f GB   (reference: plain copy of the same file, flushed: %.2f s)\n",
                index_s, fs::file_size(video) / 1e9, copy_s);
    std::printf("ratio: %.2fx the plain copy, %.0f MB/s\n", index_s / copy_s, size / 1e6 / index_s);
    return 0;
}
