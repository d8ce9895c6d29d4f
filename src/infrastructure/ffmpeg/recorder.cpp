#include "infrastructure/ffmpeg/recorder.hpp"

#include "domain/clip_id.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/clip_store/files.hpp"
#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using domain::Result;
using domain::Unit;

namespace {

constexpr std::string_view kModule = "quorvane_lib::infrastructure::ffmpeg::recorder";
constexpr std::string_view kTarget = "studio.recorder";
// The window through which the shell lists the monitors, as for the overlay.
constexpr const char* kMainWindow = "main";

// Fired once by the exit-watch task when ffmpeg has ended; closed when its
// event stream ended without saying so. Either way the stop stops waiting.
using ExitSignal = asio::experimental::concurrent_channel<void(boost::system::error_code)>;

std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return ms < 0 ? 0 : ms;
}

std::uint64_t file_size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

asio::awaitable<void> watch_exit(std::shared_ptr<process::ChildProcess> child, std::shared_ptr<ExitSignal> signal) {
    while (auto ev = co_await child->next_event()) {
        if (const auto* t = std::get_if<process::Terminated>(&*ev)) {
            log::info_t(kModule, kTarget, "ffmpeg terminated : code={}",
                        t->exit_code ? "Some(" + std::to_string(*t->exit_code) + ")" : std::string("None"));
            signal->try_send(boost::system::error_code{});
            co_return;
        }
    }
    signal->close();
}

// Creates `path` empty unless something is already there.
std::error_code claim_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {errno, std::generic_category()};
    ::close(fd);
    return {};
}

} // namespace

struct FfmpegRecorder::Active {
    std::string match_id;
    fs::path output;
    std::shared_ptr<process::ChildProcess> child;
    std::chrono::system_clock::time_point started_wall;
    std::chrono::steady_clock::time_point started_steady;
    std::shared_ptr<ExitSignal> exit_signal;
    domain::Encoder encoder = domain::Encoder::X264;
    domain::Resolution resolution = domain::Resolution::P1080;
    domain::FrameRate fps = domain::FrameRate::Fps60;
};

FfmpegRecorder::FfmpegRecorder(platform::AppHandle app, RecorderOptions options)
    : app_(std::move(app)), options_(std::move(options)) {}

FfmpegRecorder::~FfmpegRecorder() = default;

std::uint64_t FfmpegRecorder::elapsed_s(const Active& active) const {
    const auto elapsed = options_.steady_now() - active.started_steady;
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

domain::Task<Unit> FfmpegRecorder::start(std::string match_id_ref, domain::StudioSettings settings_ref) {
    const std::string match_id = match_id_ref;
    const domain::StudioSettings settings = settings_ref;
    // Asked of the shell before the lock: the answer comes from its UI
    // thread, and a start waiting for it must not hold up a stop.
    const auto monitors = app_->available_monitors(kMainWindow);
    const auto primary = app_->primary_monitor(kMainWindow);
    auto guard = co_await mutex_.lock();
    if (active_) co_return domain::infra("recording already in progress");
    if (!domain::is_valid_clip_id(match_id)) {
        co_return domain::infra("invalid clip id: " + clip_store::quoted_path(fs::path(match_id)));
    }

    fs::path root;
    if (!settings.output_dir.empty()) {
        root = settings.output_dir;
    } else if (auto def = clip_store::default_clip_root()) {
        root = *def;
    } else {
        co_return domain::infra("no home directory");
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) co_return domain::infra("no X display");

    std::error_code ec;
    const fs::path folder = fs::absolute(root / match_id, ec);
    if (!ec) fs::create_directories(folder, ec);
    if (ec) co_return domain::infra("create clip dir: " + ec.message());
    const fs::path output = folder / clip_store::kVideoFileName;
    if (auto claimed = claim_file(output)) {
        if (claimed == std::errc::file_exists) co_return domain::infra("clip already exists");
        co_return domain::infra("create clip file: " + claimed.message());
    }

    const EncoderChoice choice = encoder_choice(settings.encoder);
    const auto region = game_monitor_region(monitors.value_or(std::vector<platform::Monitor>{}), primary,
                                            settings.game_monitor);
    auto args = capture_arguments(settings, X11Display{display, region}, output);
    log::info_t(kModule, kTarget, "starting ffmpeg sidecar : encoder={} → {}", encoder_log_name(choice.encoder),
                output.string());
    auto child = co_await spawn_ffmpeg(app_, std::move(args));
    if (!child) {
        fs::remove(output, ec); // the empty file claimed above, nothing else
        co_return std::unexpected(child.error());
    }

    auto ex = co_await asio::this_coro::executor;
    auto signal = std::make_shared<ExitSignal>(ex, 1);
    base::spawn(watch_exit(*child, signal), kModule);

    auto active = std::make_unique<Active>();
    active->match_id = match_id;
    active->output = output;
    active->child = std::move(*child);
    active->started_wall = std::chrono::system_clock::now();
    active->started_steady = options_.steady_now();
    active->exit_signal = std::move(signal);
    active->encoder = choice.encoder;
    active->resolution = settings.resolution;
    active->fps = settings.fps;
    active_ = std::move(active);
    co_return Unit{};
}

domain::Task<std::optional<domain::StoppedRecording>> FfmpegRecorder::stop() {
    std::unique_ptr<Active> taken;
    {
        auto guard = co_await mutex_.lock();
        taken = std::move(active_);
    }
    if (!taken) co_return std::optional<domain::StoppedRecording>{};

    if (auto written = co_await taken->child->write_stdin("q\n"); !written) {
        log::warn_t(kModule, kTarget, "stdin write failed: {}", written.error());
    }

    using namespace asio::experimental::awaitable_operators;
    auto ex = co_await asio::this_coro::executor;
    asio::steady_timer timer(ex, options_.finalize_wait);
    auto exited = taken->exit_signal->async_receive(asio::as_tuple(asio::use_awaitable));
    auto timed_out = timer.async_wait(asio::as_tuple(asio::use_awaitable));
    const auto first = co_await (std::move(exited) || std::move(timed_out));
    if (first.index() == 1) {
        log::warn_t(kModule, kTarget, "ffmpeg did not finalize within {}s, killing",
                    static_cast<double>(options_.finalize_wait.count()) / 1000.0);
        (void)taken->child->kill();
    }

    domain::StoppedRecording stopped;
    stopped.match_id = taken->match_id;
    stopped.duration_s = elapsed_s(*taken);
    stopped.size_bytes = file_size_or_zero(taken->output);
    stopped.started_at = epoch_ms(taken->started_wall);
    stopped.ended_at = epoch_ms(std::chrono::system_clock::now());
    stopped.encoder = taken->encoder;
    stopped.resolution = taken->resolution;
    stopped.fps = taken->fps;
    co_return std::optional<domain::StoppedRecording>(std::move(stopped));
}

domain::RecordingState FfmpegRecorder::recording_state() {
    auto guard = mutex_.try_lock();
    if (!guard || !active_) return domain::RecordingState{};
    domain::RecordingState state;
    state.running = true;
    state.match_id = active_->match_id;
    state.started_at = epoch_ms(active_->started_wall);
    state.duration_s = elapsed_s(*active_);
    state.size_bytes = file_size_or_zero(active_->output);
    state.encoder = active_->encoder;
    return state;
}

domain::Task<std::optional<std::uint64_t>> FfmpegRecorder::write_bookmark() {
    auto guard = co_await mutex_.lock();
    if (!active_) co_return std::optional<std::uint64_t>{};
    const std::uint64_t offset = elapsed_s(*active_);
    const fs::path file = active_->output.parent_path() / clip_store::kBookmarksFileName;
    auto append = [file, offset] { return clip_store::append_bookmark(file, offset); };
    auto written = co_await base::blocking(std::move(append));
    if (!written) co_return domain::infra("bookmark write: " + written.error());
    co_return std::optional<std::uint64_t>(offset);
}

} // namespace quorvane::infrastructure::ffmpeg
