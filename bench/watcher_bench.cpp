// Recording watcher figures on this machine (needs an X display in DISPLAY
// and the ffmpeg link beside this binary):
// - the delay from the League client's session turning "InProgress" to the
//   first byte of full.mp4, over several simulated matches, with the real
//   watcher loop (2 s period), the real client adapter against a fake client
//   found through its lockfile, the real recorder and the automatic encoder
//   choice; beside, measured in the same run, the start use case alone
//   (detection, spawn, first byte) and the period, whose wait is the rest;
// - the watcher's CPU while idle (no client at all), beside a bare timer loop
//   with the same period.
//
//   watcher_bench [matches (5)] [idle seconds (60)]

#include "figures.hpp"

#include "application/use_cases/match_recording.hpp"
#include "application/use_cases/run_match_recording_watcher.hpp"
#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/ffmpeg/encoder_detect.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"
#include "infrastructure/lcu/adapter.hpp"
#include "infrastructure/live_client/adapter.hpp"
#include "infrastructure/overlay/adapter.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvane;
using Clock = std::chrono::steady_clock;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;

namespace {

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool has_bytes(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return !ec && size > 0;
}

using bench::median;

// A timer loop with the watcher's period and nothing else: the floor of the
// idle watcher.
boost::asio::awaitable<void> bare_loop(std::chrono::milliseconds period) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    for (;;) {
        timer.expires_after(period);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
}

// Runs `task` on the runtime until `stop` is emitted.
void start(boost::asio::awaitable<void> task, boost::asio::cancellation_signal& stop) {
    boost::asio::co_spawn(base::executor(), std::move(task),
                          boost::asio::bind_cancellation_slot(stop.slot(), [](std::exception_ptr) {}));
}
void cancel(boost::asio::cancellation_signal& stop) {
    boost::asio::post(base::executor(), [&] { stop.emit(boost::asio::cancellation_type::terminal); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

double idle_cpu_share(boost::asio::awaitable<void> task, int seconds) {
    boost::asio::cancellation_signal stop;
    const double cpu0 = cpu_seconds();
    const auto t0 = Clock::now();
    start(std::move(task), stop);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double share = (cpu_seconds() - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    cancel(stop);
    return share;
}

} // namespace

int main(int argc, char** argv) {
    const int matches = bench::rounds_argument(argc, argv, 5);
    const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "watcher_bench needs DISPLAY\n");
        return 1;
    }
    // Quiet: only the figures on standard output.
    setenv("QUORVANE_LOG", "off", 1);
    log::init();

    quorvane::testing::TempDir dir("quorvane-watcher-bench-");
    quorvane::testing::ScopedLocalAppData appdata;
    const fs::path ffmpeg = fs::read_symlink("/proc/self/exe").parent_path() / "ffmpeg";
    auto app = std::make_shared<quorvane::testing::HeadlessApp>(dir.path() / "data");
    app->set_sidecar("ffmpeg", ffmpeg);
    // No monitor list: the whole screen, as the figures have always measured.
    app->set_monitors({}, std::nullopt);
    auto settings = std::make_shared<infrastructure::SettingsStoreAdapter>(app);
    domain::StudioSettings stored;
    stored.output_dir = (dir.path() / "clips").string();
    (void)settings->save_settings(stored);

    application::WatcherPorts ports;
    ports.lcu = std::make_shared<infrastructure::lcu::LcuAdapter>();
    ports.settings = settings;
    ports.encoder_detector = std::make_shared<infrastructure::ffmpeg::FfmpegEncoderDetector>(app);
    ports.recorder = std::make_shared<infrastructure::ffmpeg::FfmpegRecorder>(app);
    ports.clip_store = std::make_shared<infrastructure::clip_store::ClipStoreAdapter>(settings);
    // No game API: every live call is refused at once.
    ports.live_client = std::make_shared<infrastructure::live_client::LiveClientAdapter>(
        infrastructure::live_client::LiveClientOptions{1, std::chrono::milliseconds(3000)});
    ports.overlay = std::make_shared<infrastructure::overlay::OverlayAdapter>(app, settings);

    // 1. Idle, no client installed (no lockfile), beside the bare loop.
    const double idle_watcher = idle_cpu_share(application::run_match_recording_watcher(ports), idle_seconds);
    const double idle_bare = idle_cpu_share(bare_loop(std::chrono::milliseconds(2000)), idle_seconds);

    // 2. Simulated matches against the fake client.
    FakePeer client;
    std::mutex mutex;
    std::string phase = R"({"phase":"None","gameData":null})";
    client.on("GET", "/lol-gameflow/v1/session", [&](const quorvane::testing::RecordedRequest&) {
        std::lock_guard lock(mutex);
        return FakeResponse::json(phase);
    });
    client.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json(R"({"puuid":"p","gameName":"Nova"})"));
    appdata.write_lockfile(client);
    auto set_phase = [&](std::string p) {
        std::lock_guard lock(mutex);
        phase = std::move(p);
    };

    boost::asio::cancellation_signal stop;
    start(application::run_match_recording_watcher(ports), stop);
    std::vector<double> delays;
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(1000 + i);
        const fs::path video = dir.path() / "clips" / ("EUW1_" + id) / "full.mp4";
        // Turn at a random point of the watcher's period, as a real game does.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 350 * i % 1700));
        const auto t0 = Clock::now();
        set_phase(R"({"phase":"InProgress","gameData":{"gameId":)" + id + "}}");
        if (!wait_for([&] { return has_bytes(video); }, std::chrono::seconds(30))) {
            std::fprintf(stderr, "match %s: no video after 30 s\n", id.c_str());
            return 1;
        }
        delays.push_back(ms_since(t0));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        set_phase(R"({"phase":"EndOfGame","gameData":{"gameId":)" + id + "}}");
        const fs::path clip = video.parent_path() / "clip.json";
        if (!wait_for([&] { return fs::exists(clip); }, std::chrono::seconds(30))) {
            std::fprintf(stderr, "match %s: no clip.json\n", id.c_str());
            return 1;
        }
    }
    cancel(stop);

    // 3. The start use case alone, with the same ports: the floor of the delay
    // once the watcher has seen the phase.
    std::vector<double> direct;
    for (int i = 0; i < std::min(matches, 3); ++i) {
        const std::string id = "MANUAL-" + std::to_string(i);
        const fs::path video = dir.path() / "clips" / id / "full.mp4";
        const auto t0 = Clock::now();
        if (!base::run_sync(application::start_match_recording(id, ports.settings, ports.encoder_detector, ports.recorder)))
            return 1;
        if (!wait_for([&] { return has_bytes(video); }, std::chrono::seconds(30))) return 1;
        direct.push_back(ms_since(t0));
        (void)base::run_sync(application::stop_match_recording(std::nullopt, ports.recorder, ports.clip_store));
    }

    std::printf("InProgress to first byte of full.mp4 over %d matches: median %.0f ms, min %.0f, max %.0f   "
                "(reference: start use case alone median %.0f ms, plus the watcher's period 2000 ms at most)\n",
                matches, median(delays), *std::min_element(delays.begin(), delays.end()),
                *std::max_element(delays.begin(), delays.end()), median(direct));
    std::printf("watcher CPU while idle (no League client) over %d s: %.3f%% of one core   "
                "(reference: bare 2 s timer loop %.3f%%)\n",
                idle_seconds, idle_watcher * 100, idle_bare * 100);
    return 0;
}
