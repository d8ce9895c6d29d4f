#include "infrastructure/ffmpeg/recorder.hpp"

#include "domain/clip_id.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/clip_store/files.hpp"
#include "infrastructure/ffmpeg/capture_flusher.hpp"
#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/mp4_layout.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "infrastructure/ffmpeg/video_index.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "base/try.hpp"
#include "json/json.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {
// What the lock file of a running capture says of it, for a recovery that
// finds it cut short.
struct CaptureNote {
    std::int64_t started_at = 0;
    domain::Encoder encoder = domain::Encoder::X264;
    domain::Resolution resolution = domain::Resolution::P1080;
    domain::FrameRate fps = domain::FrameRate::Fps60;
};
} // namespace quorvane::infrastructure::ffmpeg

template <>
struct quorvane::json::Record<quorvane::infrastructure::ffmpeg::CaptureNote> {
    using T = quorvane::infrastructure::ffmpeg::CaptureNote;
    static constexpr std::string_view name = "CaptureNote";
    static constexpr auto fields = std::make_tuple(required("startedAt", &T::started_at),
                                                   required("encoder", &T::encoder),
                                                   required("resolution", &T::resolution), required("fps", &T::fps));
};

namespace quorvane::infrastructure::ffmpeg {

// g++ 12 takes asio's coroutine frame allocation, inlined into the
// coroutines of this file, for a mismatched new and delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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

// Whole milliseconds since 1970; a clock set before that gives 0 instead of a negative time.
std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return ms < 0 ? 0 : ms;
}

// A file that is missing or cannot be read counts as 0 bytes, so a size that cannot be had never
// makes a stop or a state query fail.
std::uint64_t file_size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

} // namespace

// When the capture's first frame was grabbed, as ffmpeg reports it: x11grab
// stamps each frame with the wall clock, and ffmpeg prints the first stamp
// of its input ("  Duration: N/A, start: 1799109285.586253, bitrate: ...")
// once it has read it. The video's time 0 is that frame: on a loaded machine
// it comes seconds after ffmpeg was started.
struct FfmpegRecorder::FirstFrame {
    std::chrono::system_clock::time_point spawned;
    std::atomic<std::int64_t> at_us{0};  // 0 while not known
    std::atomic<bool> ended{false};      // ffmpeg's output is over

    // Whether `line` told it (the first time).
    bool read(std::string_view line) {
        if (at_us.load() != 0 || line.find("Duration:") == std::string_view::npos) return false;
        const auto key = line.find("start: ");
        if (key == std::string_view::npos) return false;
        const std::string_view value = line.substr(key + 7);
        double seconds = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), seconds).ec != std::errc()) return false;
        const auto stamp = std::chrono::system_clock::time_point(
            std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
        // A stamp of another clock (a source that counts from 0) says
        // nothing of when the video began.
        if (stamp < spawned - std::chrono::seconds(5) || stamp > spawned + std::chrono::minutes(5)) return false;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(stamp.time_since_epoch()).count();
        at_us.store(std::max<std::int64_t>(us, 1));
        return true;
    }
    std::optional<std::chrono::system_clock::time_point> at() const {
        const std::int64_t us = at_us.load();
        if (us == 0) return std::nullopt;
        return std::chrono::system_clock::time_point(std::chrono::microseconds(us));
    }
};

namespace {

asio::awaitable<void> watch_exit(std::shared_ptr<process::ChildProcess> child, std::shared_ptr<ExitSignal> signal,
                                 std::shared_ptr<FfmpegRecorder::FirstFrame> first_frame) {
    struct Ended {
        FfmpegRecorder::FirstFrame& first;
        ~Ended() { first.ended = true; }
    } ended{*first_frame};
    while (auto ev = co_await child->next_event()) {
        if (const auto* line = std::get_if<process::OutputLine>(&*ev)) {
            if (line->stream == process::OutputStream::Stderr && first_frame->read(line->bytes)) {
                const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(*first_frame->at() -
                                                                                        first_frame->spawned);
                log::info_t(kModule, kTarget, "first frame {} ms after ffmpeg was started", late.count());
            }
            continue;
        }
        if (const auto* t = std::get_if<process::Terminated>(&*ev)) {
            log::info_t(kModule, kTarget, "ffmpeg terminated : code={}",
                        t->exit_code ? "Some(" + std::to_string(*t->exit_code) + ")" : std::string("None"));
            signal->try_send(boost::system::error_code{});
            co_return;
        }
    }
    signal->close();
}

// A clip folder's lock, and whether taking it created its file.
struct FolderLock {
    base::Fd fd;
    bool created = false;
};
// Why a folder's lock was not taken; `held` when another holder (a running
// capture, its ffmpeg, another recovery) has it.
struct LockRefused {
    bool held = false;
    std::string text;
};

// Takes the lock of a clip folder without waiting. The lock file is
// rewritten with the capture's note, so it is only ever a plain file of its
// own: never followed through a symbolic link, never a second name of
// another file, whose content would be lost.
std::expected<FolderLock, LockRefused> try_lock_folder(const fs::path& folder) {
    const std::string name(kCaptureLockFileName);
    const auto refused = [&] { return std::unexpected(LockRefused{false, base::last_error().message()}); };
    base::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return refused();
    FolderLock lock;
    lock.fd.assign(::openat(dir.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (lock.fd.get() < 0 && errno == ENOENT) {
        lock.fd.assign(::openat(dir.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        lock.created = lock.fd.get() >= 0;
    }
    const auto not_plain = [&] {
        return std::unexpected(
            LockRefused{false, clip_store::quoted_path(folder / kCaptureLockFileName) + " is not a plain file"});
    };
    // O_NOFOLLOW refuses a symbolic link with ELOOP.
    if (lock.fd.get() < 0) return errno == ELOOP ? not_plain() : refused();
    struct stat st {};
    if (::fstat(lock.fd.get(), &st) != 0) return refused();
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return not_plain();
    if (::flock(lock.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const std::error_code ec = base::last_error();
        return std::unexpected(LockRefused{ec == std::errc::resource_unavailable_try_again ||
                                               ec == std::errc::operation_would_block,
                                           ec.message()});
    }
    return lock;
}

// What a lock file says, read through the lock's own descriptor.
std::string read_lock_file(const base::Fd& lock) {
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(lock.get(), buf, sizeof buf, at);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

// The folder's lock released and its file gone; the clip no longer needs it.
void unlock_folder(const fs::path& folder, base::Fd& lock) {
    if (lock.get() < 0) return;
    std::error_code ec;
    fs::remove(folder / kCaptureLockFileName, ec);
    lock.reset();
}

std::chrono::system_clock::time_point file_time(const struct timespec& ts) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

// Creates `path` empty unless something is already there.
std::error_code claim_file(const fs::path& path) {
    // O_EXCL makes the check and the creation one step: of two callers claiming the same path, one
    // gets the file and the other EEXIST.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // errno goes into the generic category, which lets start compare the result with
    // std::errc::file_exists.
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
    std::shared_ptr<FirstFrame> first_frame;
    domain::Encoder encoder = domain::Encoder::X264;
    domain::Resolution resolution = domain::Resolution::P1080;
    domain::FrameRate fps = domain::FrameRate::Fps60;
    // The folder's lock; ffmpeg holds it too, for as long as it runs.
    base::Fd lock;    // Keeps the video on disk while it grows; stops with the capture.
    std::unique_ptr<CaptureFlusher> flusher;
};

FfmpegRecorder::FfmpegRecorder(platform::AppHandle app, RecorderOptions options)
    : app_(std::move(app)), options_(std::move(options)) {}

// Defined here because the header only declares Active, and destroying the unique_ptr needs the
// complete type.
FfmpegRecorder::~FfmpegRecorder() = default;

// Asked of the UI thread without holding up a runtime thread, and waited for
// a bounded time: the start that asks holds the lock, so a stop queued behind
// it waits as long, and at exit the UI thread may no longer answer at all.
// Without an answer the capture takes the whole screen rather than not
// starting.
asio::awaitable<FfmpegRecorder::ShellMonitors> FfmpegRecorder::shell_monitors() {
    using Answer = asio::experimental::concurrent_channel<void(boost::system::error_code, ShellMonitors)>;
    auto ex = co_await asio::this_coro::executor;
    // Shared with the UI thread, which may answer after the wait has ended.
    auto answer = std::make_shared<Answer>(ex, 1);
    std::function<void()> ask = [app = app_, answer] {
        ShellMonitors monitors;
        monitors.list = app->available_monitors(kMainWindow);
        monitors.primary = app->primary_monitor(kMainWindow);
        answer->try_send(boost::system::error_code{}, std::move(monitors));
    };
    base::post_ui(std::move(ask));
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(ex, options_.monitor_wait);
    auto answered = answer->async_receive(asio::as_tuple(asio::use_awaitable));
    auto late = timer.async_wait(asio::as_tuple(asio::use_awaitable));
    auto first = co_await (std::move(answered) || std::move(late));
    if (first.index() == 0) co_return std::get<1>(std::get<0>(std::move(first)));
    log::warn_t(kModule, kTarget, "the shell did not list the monitors within {}s; the whole screen is captured",
                static_cast<double>(options_.monitor_wait.count()) / 1000.0);
    co_return ShellMonitors{};
}

std::chrono::system_clock::time_point FfmpegRecorder::video_began(const Active& active) {
    return active.first_frame->at().value_or(active.started_wall);
}

bool FfmpegRecorder::first_frame_pending(const FirstFrame& first, std::chrono::steady_clock::time_point started,
                                         std::chrono::steady_clock::time_point at) const {
    return !first.at() && !first.ended && at - started < options_.first_frame_wait;
}

bool FfmpegRecorder::first_frame_pending(const Active& active, std::chrono::steady_clock::time_point at) const {
    return first_frame_pending(*active.first_frame, active.started_steady, at);
}

std::optional<std::uint64_t> FfmpegRecorder::video_seconds_at(const Active& active,
                                                              std::chrono::steady_clock::time_point at) const {
    if (first_frame_pending(active, at)) return std::nullopt;
    // From the first frame: the steady clock's start moved on by as much as
    // the frame came after the spawn (none when it never said).
    const auto late = video_began(active) - active.started_wall;
    const auto elapsed =
        at - active.started_steady - std::chrono::duration_cast<std::chrono::steady_clock::duration>(late);
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

std::uint64_t FfmpegRecorder::elapsed_s(const Active& active) const {
    return video_seconds_at(active, options_.steady_now()).value_or(0);
}

domain::RecorderPort::VideoStart FfmpegRecorder::video_start(const std::string& match_id) {
    // Not through the recorder's lock, which a bookmark or a start may hold.
    std::shared_ptr<FirstFrame> first;
    std::chrono::steady_clock::time_point started;
    {
        const std::lock_guard lock(running_mutex_);
        if (running_id_ != match_id) return {};
        first = running_first_frame_;
        started = running_started_;
    }
    if (!first) return {};
    if (const auto at = first->at()) return {VideoStart::State::Known, epoch_ms(*at)};
    // An ffmpeg whose output is over without the stamp will not give it, nor
    // one that has not given it by the end of the wait.
    if (!first_frame_pending(*first, started, options_.steady_now())) return {};
    return {VideoStart::State::Pending, 0};
}

// A start takes the lock first thing, before anything it awaits: the lock
// queues in arrival order, so a stop called after the start waits for it and
// stops what it started, and no capture begins unseen by a stop asked for
// meanwhile.
domain::Task<Unit> FfmpegRecorder::start(std::string match_id_ref, domain::StudioSettings settings_ref) {
    const std::string match_id = match_id_ref;
    const domain::StudioSettings settings = settings_ref;
    auto guard = co_await mutex_.lock();
    if (active_) co_return domain::infra("recording already in progress");
    co_return co_await start_locked(match_id, settings);
}

// The lock is held while the settings are made ready as well: a stop, a
// bookmark or another start queue behind it and find the capture once it
// exists (or the start's failure).
domain::Task<Unit> FfmpegRecorder::start_prepared(std::string match_id_ref, PrepareStart prepare_ref) {
    const std::string match_id = match_id_ref;
    const PrepareStart prepare = prepare_ref;
    auto guard = co_await mutex_.lock();
    if (active_) co_return domain::infra("recording already in progress");
    auto settings = co_await prepare();
    if (!settings) co_return std::unexpected(std::move(settings.error()));
    const domain::StudioSettings ready = *settings;
    co_return co_await start_locked(match_id, ready);
}

bool FfmpegRecorder::capture_or_start() {
    auto guard = mutex_.try_lock();
    // Held by a start (from its call on), a stop's take or a bookmark: the
    // others leave the capture as it was, and a held lock is the safe answer.
    if (!guard) return true;
    return active_ != nullptr;
}

domain::Task<Unit> FfmpegRecorder::start_locked(std::string match_id, domain::StudioSettings settings) {
    if (!domain::is_valid_clip_id(match_id)) {
        co_return domain::infra("invalid clip id: " + clip_store::quoted_path(fs::path(match_id)));
    }

    const auto clip_root = clip_store::clip_root_of(settings);
    if (!clip_root) co_return domain::infra("no home directory");
    const fs::path root = *clip_root;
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
    {
        // Its video is this recorder's from now on: never one to adopt, not
        // even between the stop's release of the lock and its clip.json.
        const std::lock_guard own(held_mutex_);
        own_folders_.insert(folder.lexically_normal());
    }

    const EncoderChoice choice = encoder_choice(settings.encoder);
    // The folder is locked for as long as this capture or its ffmpeg runs, so
    // that a recovery never adopts it (not even after this program is gone,
    // while ffmpeg finishes its file); the note says how it records.
    auto lock = try_lock_folder(folder);
    if (!lock) {
        fs::remove(output, ec);
        co_return domain::infra("lock clip dir: " + lock.error().text);
    }
    CaptureNote note;
    note.started_at = epoch_ms(std::chrono::system_clock::now());
    note.encoder = choice.encoder;
    note.resolution = settings.resolution;
    note.fps = settings.fps;
    const std::string note_text = json::to_text(note);
    if (::ftruncate(lock->fd.get(), 0) != 0 || ::pwrite(lock->fd.get(), note_text.data(), note_text.size(), 0) < 0) {
        log::warn_t(kModule, kTarget, "capture note: {}", base::last_error().message());
    }

    const ShellMonitors monitors = co_await shell_monitors();
    const auto region = game_monitor_region(monitors.list.value_or(std::vector<platform::Monitor>{}), monitors.primary,
                                            settings.game_monitor);
    auto args = capture_arguments(settings, X11Display{display, region}, output);
    log::info_t(kModule, kTarget, "starting ffmpeg sidecar : encoder={} → {}", encoder_log_name(choice.encoder),
                output.string());
    auto child = co_await spawn_ffmpeg(app_, std::move(args), process::SpawnOptions{.inherited_fd = lock->fd.get(), .guarded = true});
    if (!child) {
        fs::remove(output, ec); // the empty file claimed above, nothing else
        unlock_folder(folder, lock->fd);
        co_return std::unexpected(child.error());
    }

    auto ex = co_await asio::this_coro::executor;
    auto signal = std::make_shared<ExitSignal>(ex, 1);
    auto first_frame = std::make_shared<FirstFrame>();
    first_frame->spawned = std::chrono::system_clock::now();
    base::spawn(watch_exit(*child, signal, first_frame), kModule);

    auto active = std::make_unique<Active>();
    active->match_id = match_id;
    active->output = output;
    active->child = std::move(*child);
    active->started_wall = first_frame->spawned;
    active->started_steady = options_.steady_now();
    active->exit_signal = std::move(signal);
    active->first_frame = std::move(first_frame);
    active->encoder = choice.encoder;
    active->resolution = settings.resolution;
    active->fps = settings.fps;
    active->lock = std::move(lock->fd);
    if (auto syncs = CaptureFlusher::of_video(output)) {
        active->flusher = std::make_unique<CaptureFlusher>(ex, std::move(*syncs));
    } else {
        log::warn_t(kModule, kTarget, "{} is not flushed while it records: {}", clip_store::quoted_path(output),
                    syncs.error().message());
    }
    {
        const std::lock_guard lock(running_mutex_);
        running_id_ = active->match_id;
        running_first_frame_ = active->first_frame;
        running_started_ = active->started_steady;
    }
    active_ = std::move(active);
    co_return Unit{};
}

domain::Task<std::optional<domain::StoppedRecording>> FfmpegRecorder::stop() {
    co_return co_await stop_claiming(OnTake{});
}

domain::Task<std::optional<domain::StoppedRecording>> FfmpegRecorder::stop_claiming(OnTake on_take_ref) {
    const OnTake on_take = on_take_ref;
    std::unique_ptr<Active> taken;
    {
        auto guard = co_await mutex_.lock();
        taken = std::move(active_);
        if (taken && on_take) on_take(taken->match_id);
        if (taken) {
            const std::lock_guard lock(running_mutex_);
            running_id_.clear();
            running_first_frame_.reset();
        }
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
    bool ended = first.index() == 0;
    if (!ended) {
        log::warn_t(kModule, kTarget, "ffmpeg did not finalize within {}s, killing",
                    static_cast<double>(options_.finalize_wait.count()) / 1000.0);
        (void)taken->child->kill();
    }

    domain::StoppedRecording stopped;
    stopped.match_id = taken->match_id;
    stopped.duration_s = elapsed_s(*taken);
    stopped.started_at = epoch_ms(video_began(*taken));
    stopped.ended_at = epoch_ms(std::chrono::system_clock::now());
    if (!ended) {
        // A killed ffmpeg is gone within moments; until then it may still write.
        asio::steady_timer reaped(ex, std::chrono::seconds(5));
        auto exited_now = taken->exit_signal->async_receive(asio::as_tuple(asio::use_awaitable));
        auto gave_up = reaped.async_wait(asio::as_tuple(asio::use_awaitable));
        ended = (co_await (std::move(exited_now) || std::move(gave_up))).index() == 0;
    }
    if (ended && file_size_or_zero(taken->output) > 0) {
        // A killed ffmpeg may have left its last fragment cut short.
        auto whole = co_await make_video_whole(app_, taken->output, options_.index_wait);
        if (!whole) {
            log::warn_t(kModule, kTarget, "index of {} failed: {}; the fragmented video is kept",
                        clip_store::quoted_path(taken->output), whole.error());
            auto measure = [video = taken->output]() -> std::expected<WholeVideo, std::string> {
                QV_TRY(layout, read_mp4_layout(video));
                return WholeVideo{layout->frames, layout->seconds(), false};
            };
            whole = co_await base::blocking(std::move(measure));
        }
        // The clip is as long as its video, whatever the clock said: a
        // loaded machine starts ffmpeg late and may end it early.
        if (whole && whole->frames > 0) stopped.duration_s = static_cast<std::uint64_t>(std::floor(whole->seconds));
    }
    stopped.size_bytes = file_size_or_zero(taken->output);
    if (ended) unlock_folder(taken->output.parent_path(), taken->lock);
    stopped.encoder = taken->encoder;
    stopped.resolution = taken->resolution;
    stopped.fps = taken->fps;
    stopped.folder = taken->output.parent_path();
    co_return std::optional<domain::StoppedRecording>(std::move(stopped));
}

domain::RecordingState FfmpegRecorder::recording_state() {
    auto guard = mutex_.try_lock();
    if (!guard || !active_) return domain::RecordingState{};
    domain::RecordingState state;
    state.running = true;
    state.match_id = active_->match_id;
    state.started_at = epoch_ms(video_began(*active_));
    state.duration_s = elapsed_s(*active_);
    state.size_bytes = file_size_or_zero(active_->output);
    state.encoder = active_->encoder;
    return state;
}

domain::Task<std::optional<std::uint64_t>> FfmpegRecorder::write_bookmark() {
    // The moment of the press, in the video: a press before ffmpeg has said
    // when its first frame came waits for that (without the lock), a
    // bounded time.
    const auto pressed = options_.steady_now();
    std::shared_ptr<FirstFrame> first;
    {
        auto guard = co_await mutex_.lock();
        if (!active_) co_return std::optional<std::uint64_t>{};
        if (first_frame_pending(*active_, pressed)) first = active_->first_frame;
    }
    if (first) {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        const auto until = std::chrono::steady_clock::now() + options_.first_frame_wait;
        while (!first->at() && !first->ended && std::chrono::steady_clock::now() < until) {
            timer.expires_after(std::chrono::milliseconds(20));
            (void)co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        }
    }
    auto guard = co_await mutex_.lock();
    // Stopped meanwhile: the press came after nothing that a clip keeps.
    if (!active_ || (first && active_->first_frame != first)) co_return std::optional<std::uint64_t>{};
    // A first frame that never said when it came: from the spawn.
    const auto since_spawn = std::chrono::duration_cast<std::chrono::seconds>(pressed - active_->started_steady);
    const std::uint64_t offset = video_seconds_at(*active_, pressed)
                                     .value_or(static_cast<std::uint64_t>(std::max<std::int64_t>(0, since_spawn.count())));
    const fs::path file = active_->output.parent_path() / clip_store::kBookmarksFileName;
    auto append = [file, offset] { return clip_store::append_bookmark(file, offset); };
    auto written = co_await base::blocking(std::move(append));
    if (!written) co_return domain::infra("bookmark write: " + written.error());
    co_return std::optional<std::uint64_t>(offset);
}

namespace {

domain::Resolution resolution_of_height(std::uint32_t height) {
    if (height == 720) return domain::Resolution::P720;
    if (height == 1440) return domain::Resolution::P1440;
    return domain::Resolution::P1080;
}

} // namespace

domain::Task<std::vector<domain::InterruptedCapture>> FfmpegRecorder::recover_interrupted(
    domain::StudioSettings settings_ref) {
    const domain::StudioSettings settings = settings_ref;
    std::vector<domain::InterruptedCapture> found;
    const auto clip_root = clip_store::clip_root_of(settings);
    if (!clip_root) co_return found;
    const fs::path root = *clip_root;
    auto names = clip_store::list_plain_subfolders(root);
    if (!names) co_return found; // no library yet
    std::error_code ec;
    const fs::path absolute_root = fs::absolute(root, ec);
    if (ec) co_return found;
    std::vector<fs::path> held;
    for (const std::string& name : *names) {
        if (!domain::is_valid_clip_id(name)) continue;
        const fs::path folder = absolute_root / name;
        if (fs::exists(folder / clip_store::kClipFileName, ec) || ec) continue;
        if (!fs::is_regular_file(folder / clip_store::kVideoFileName, ec)) continue;
        auto adopted = co_await recover_folder(folder, name);
        if (adopted.capture) found.push_back(std::move(*adopted.capture));
        else if (adopted.held) {
            log::info_t(kModule, kTarget, "{} is still being written; adopted once it is released",
                        clip_store::quoted_path(folder));
            held.push_back(folder);
        }
    }
    {
        const std::lock_guard lock(held_mutex_);
        held_ = std::move(held);
    }
    co_return found;
}

domain::Task<domain::ReleasedCaptures> FfmpegRecorder::recover_released() {
    std::vector<fs::path> folders;
    {
        const std::lock_guard lock(held_mutex_);
        folders = held_;
    }
    domain::ReleasedCaptures out;
    std::vector<fs::path> still;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        // Made a clip meanwhile, or taken away: nothing is left to adopt.
        if (fs::exists(folder / clip_store::kClipFileName, ec) || ec) continue;
        if (!fs::is_regular_file(folder / clip_store::kVideoFileName, ec)) continue;
        auto adopted = co_await recover_folder(folder, folder.filename().string());
        if (adopted.capture) out.adopted.push_back(std::move(*adopted.capture));
        else if (adopted.held) still.push_back(folder);
    }
    out.still_held = still.size();
    {
        const std::lock_guard lock(held_mutex_);
        held_ = std::move(still);
    }
    co_return out;
}

domain::Task<bool> FfmpegRecorder::write_live_timeline(std::string match_id_ref, domain::LiveTimeline timeline_ref) {
    const std::string match_id = match_id_ref;
    auto guard = co_await mutex_.lock();
    if (!active_ || active_->match_id != match_id) co_return false;
    const fs::path file = active_->output.parent_path() / clip_store::kLiveTimelineFileName;
    auto write = [file, timeline = std::move(timeline_ref)] { return clip_store::write_live_timeline_file(file, timeline); };
    auto written = co_await base::blocking(std::move(write));
    if (!written) co_return domain::infra("live timeline write: " + written.error());
    co_return true;
}

boost::asio::awaitable<FfmpegRecorder::FolderRecovery> FfmpegRecorder::recover_folder(fs::path folder,
                                                                                     std::string match_id) {
    const fs::path video = folder / clip_store::kVideoFileName;
    FolderRecovery none;
    FolderRecovery held;
    held.held = true;
    std::expected<FolderLock, LockRefused> lock = std::unexpected(LockRefused{});
    {
        // Never while a start of this recorder is under way (it may stand
        // between its claim of the video and its lock), never a folder that
        // one of its own captures wrote.
        auto busy = mutex_.try_lock();
        if (!busy) co_return held;
        {
            const std::lock_guard own(held_mutex_);
            if (own_folders_.contains(folder.lexically_normal())) co_return none;
        }
        lock = try_lock_folder(folder);
    }
    if (!lock) {
        if (lock.error().held) co_return held;
        log::warn_t(kModule, kTarget, "cannot adopt {}: lock: {}", clip_store::quoted_path(folder), lock.error().text);
        co_return none;
    }
    // How it was recorded, when its capture said so.
    std::optional<CaptureNote> note;
    if (const std::string text = read_lock_file(lock->fd); !text.empty()) {
        if (auto read = json::from_text<CaptureNote>(text)) note = std::move(*read);
    }
    struct stat st {};
    const bool stated = ::stat(video.c_str(), &st) == 0;

    // A power loss may have cut the last fragment short, even inside its
    // header, which makes ffprobe refuse the whole file: made whole first,
    // then measured. Something that is no video of ours is only measured.
    auto whole = co_await make_video_whole(app_, video, options_.index_wait);
    if (!whole) {
        log::warn_t(kModule, kTarget, "index of {} failed: {}; the video is kept as it is",
                    clip_store::quoted_path(video), whole.error());
    }
    auto probed = co_await probe_video(app_, video, options_.probe_wait);
    if (!probed) {
        log::warn_t(kModule, kTarget, "cannot adopt {}: unreadable video: {}; left as it is",
                    clip_store::quoted_path(video), probed.error());
        // As it is: without a lock file that only this attempt made.
        if (lock->created) unlock_folder(folder, lock->fd);
        co_return none;
    }

    domain::InterruptedCapture capture;
    capture.match_id = match_id;
    capture.duration_s = static_cast<std::uint64_t>(std::floor(probed->duration_s));
    capture.size_bytes = file_size_or_zero(video);
    // The video's last write is when the capture ended.
    const std::int64_t last_write = stated ? epoch_ms(file_time(st.st_mtim)) : epoch_ms(std::chrono::system_clock::now());
    const std::int64_t length_ms = static_cast<std::int64_t>(probed->duration_s * 1000);
    capture.started_at = note && note->started_at > 0 ? note->started_at : std::max<std::int64_t>(0, last_write - length_ms);
    capture.ended_at = std::max(capture.started_at, last_write);
    capture.encoder = note ? note->encoder : domain::Encoder::X264;
    capture.resolution = note ? note->resolution : resolution_of_height(probed->height);
    capture.fps = note ? note->fps : probed->fps > 0 && probed->fps <= 45 ? domain::FrameRate::Fps30
                                                                           : domain::FrameRate::Fps60;
    capture.folder = folder;
    unlock_folder(folder, lock->fd);
    FolderRecovery adopted;
    adopted.capture = std::move(capture);
    co_return adopted;
}

} // namespace quorvane::infrastructure::ffmpeg

#pragma GCC diagnostic pop
