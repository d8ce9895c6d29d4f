// Recording figures on this machine (needs an X display in DISPLAY and the
// ffmpeg link beside this binary):
// - time from studio_start_recording to the first byte of full.mp4, beside
//   the time to start and end "ffmpeg -version" (the floor of any start);
// - the program's own CPU share (not ffmpeg's) while idle and while a
//   capture runs, beside ffmpeg's share in the same capture;
// - the cost of studio_get_recording_state while recording (median us per
//   call), beside one file-size query of the video (the floor of that call).

#include "figures.hpp"

#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/ffmpeg/encoder_detect.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"
#include "infrastructure/process/child_process.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "support/headless_app.hpp"
#include "base/runtime.hpp"
#include "presentation/commands/studio.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
namespace cmd = quorvane::presentation::commands;
using quorvane::base::run_sync;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the program's recording path without its window and sets each figure beside a cheaper
// reference taken in the same run. main builds the application state by hand around a temporary
// folder, times a plain ffmpeg start, measures idle CPU, and then starts a real capture. While the
// capture runs it samples the state query and the CPU use of this process. ffmpeg's own CPU time
// can be read only after the capture has been stopped, so that figure comes last.
double cpu_seconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    // User and system time are added, so 1.25 s of user and 0.5 s of system time give 1.75.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

} // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "recording_bench needs DISPLAY\n");
        return 1;
    }
    const quorvane::testing::TempDir scratch("quorvane-recording-bench-");
    const fs::path& dir = scratch.path();
    const fs::path ffmpeg = fs::read_symlink("/proc/self/exe").parent_path() / "ffmpeg";
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(dir / "data");
    app->set_sidecar("ffmpeg", ffmpeg);
    // No monitor list: the whole screen, as the figures have always measured.
    app->set_monitors({}, std::nullopt);
    auto settings = std::make_shared<quorvane::infrastructure::SettingsStoreAdapter>(app);
    quorvane::domain::StudioSettings stored;
    stored.output_dir = (dir / "clips").string();
    (void)settings->save_settings(stored);
    quorvane::presentation::AppState state;
    state.studio_settings = settings;
    state.recorder = std::make_shared<quorvane::infrastructure::ffmpeg::FfmpegRecorder>(app);
    state.encoder_detector = std::make_shared<quorvane::infrastructure::ffmpeg::FfmpegEncoderDetector>(app);
    state.clip_store = std::make_shared<quorvane::infrastructure::clip_store::ClipStoreAdapter>(settings);

    auto t = Clock::now();
    auto version = run_sync(quorvane::infrastructure::process::spawn(ffmpeg, {"-version"}));
    if (version) run_sync(quorvane::infrastructure::process::run_to_end(*version));
    const double version_ms = ms_since(t);

    const double idle_cpu0 = cpu_seconds(RUSAGE_SELF);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double idle_share = (cpu_seconds(RUSAGE_SELF) - idle_cpu0) / 3.0;

    const fs::path video = dir / "clips" / "MANUAL-1" / "full.mp4";
    t = Clock::now();
    if (!run_sync(cmd::studio_start_recording("MANUAL-1", state))) return 1;
    std::error_code ec;
    while (fs::file_size(video, ec) == 0 || ec) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double first_byte_ms = ms_since(t);

    const double rec_cpu0 = cpu_seconds(RUSAGE_SELF);
    const auto rec_t0 = Clock::now();
    std::vector<double> state_us, size_us;
    for (int i = 0; i < 2000; ++i) {
        auto s0 = Clock::now();
        (void)state.recorder->recording_state();
        state_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count());
        s0 = Clock::now();
        (void)fs::file_size(video, ec);
        size_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count());
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double rec_wall = std::chrono::duration<double>(Clock::now() - rec_t0).count();
    const double rec_share = (cpu_seconds(RUSAGE_SELF) - rec_cpu0) / rec_wall;
    const double children0 = cpu_seconds(RUSAGE_CHILDREN);
    run_sync(cmd::studio_stop_recording(std::nullopt, state));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double ffmpeg_share = (cpu_seconds(RUSAGE_CHILDREN) - children0) / (rec_wall + first_byte_ms / 1000.0);

    using bench::median;
    std::printf("start to first byte of full.mp4: %.1f ms   (reference: ffmpeg -version start to end %.1f ms)\n",
                first_byte_ms, version_ms);
    std::printf("program CPU share: idle %.2f%%, recording %.2f%% of one core   (reference: ffmpeg %.1f%%)\n",
                idle_share * 100, rec_share * 100, ffmpeg_share * 100);
    std::printf("recording_state (the body of studio_get_recording_state) while recording: median %.2f us/call   (reference: file size query %.2f us)\n",
                median(state_us), median(size_us));
    return 0;
}
