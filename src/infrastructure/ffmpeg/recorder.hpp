#pragma once
// The screen recorder behind RecorderPort: one ffmpeg capture at a time of the
// game's monitor (x11grab on $DISPLAY), into full.mp4 in the clip's folder.
// See RecorderPort for the contract; what this adapter adds:
// - the monitor is the settings' `gameMonitor` in the shell's monitor list
//   (the one the overlay and the settings screen use), else the primary
//   one; its own geometry is grabbed and scaled to the chosen resolution.
//   Without monitor information the whole X screen is captured;
// - the clip folder is the `outputDir` setting (used as given) or the
//   default clip root, joined with the match id; the id is checked before any
//   folder is made;
// - full.mp4 is claimed with an exclusive create before ffmpeg starts, so a
//   start never overwrites a video that is already there, not even one that
//   appears between a check and the spawn;
// - ffmpeg gets absolute paths only, so no output name can read as an option
//   or a protocol;
// - ffmpeg writes a fragmented MP4 (a fragment per key frame, no rewrite at
//   its end), playable whenever and however the capture ends;
// - the folder's capture.lock is locked (flock) by the capture and by its
//   ffmpeg, which inherits it, for as long as either runs; it notes the
//   start, encoder, size and rate for a recovery;
// - ffmpeg runs behind a one-thread guard process (see the child-process
//   layer), so that this program's death reaches it as one SIGINT, on which
//   it finishes its last fragment;
// - while it runs its video is flushed to disk once a fragment
//   (capture_flusher.hpp), so that a power loss takes that much at most;
// - the capture's clock starts at its first frame, which ffmpeg reports
//   (a loaded machine grabs it seconds after the spawn): recording_state,
//   bookmarks, video_start and the stopped capture's start all count from
//   it;
// - the stop asks ffmpeg to finish with "q" on its standard input, waits up
//   to `finalize_wait`, then kills it; once ffmpeg is gone the video is
//   replaced by the indexed copy of its whole frames (a killed ffmpeg may
//   leave the last fragment cut short; see video_index.hpp; on failure the
//   fragmented file stays, with a WARN); the duration is the video's own
//   length and the size that file's;
// - recover_interrupted adopts, at start, the folders with a video, no
//   clip.json and no held lock: video made whole, measured with ffprobe;
//   unreadable videos are left as they are, with a WARN. A folder whose
//   lock is still held (the ffmpeg of a program that has just died,
//   finishing its file) is remembered, and recover_released tries its lock
//   again without waiting. A folder that one of this recorder's own
//   captures wrote is never adopted (its lock is held while it runs, and
//   the recorder remembers it besides, for the moment between the stop's
//   release of the lock and its clip.json);
// - write_live_timeline keeps the watcher's live timeline in the running
//   capture's folder (live-events.json, replaced atomically), under the
//   same lock as bookmarks, so nothing is written there once a stop has
//   taken the capture;
// - one FIFO async lock serialises start, the take of stop and bookmarks;
//   recording_state only tries it. A start takes it at its call, before it
//   awaits anything, and holds it while its settings are made ready (encoder
//   detection) and the shell lists the monitors, so a stop asked for
//   meanwhile stops the capture as soon as it exists. The monitors come from
//   the UI thread, which is waited for `monitor_wait` at most (at exit it may
//   no longer answer); without them the whole screen is captured, with a
//   WARN;
// - the clip folder is fixed at the start: the stop reports it, and the
//   video, bookmarks and clip.json of the capture all stay there whatever
//   `outputDir` says later.
// Log lines go to quorvane_lib::infrastructure::ffmpeg::recorder with the
// field target="studio.recorder".

#include "domain/ports.hpp"
#include "infrastructure/ffmpeg/async_mutex.hpp"
#include "infrastructure/ffmpeg/video_index.hpp"
#include "platform/application.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <memory>
#include <mutex>
#include <set>
#include <optional>

namespace quorvane::infrastructure::ffmpeg {

// The lock file of a clip folder that a capture writes (see the top).
inline constexpr std::string_view kCaptureLockFileName = "capture.lock";

struct RecorderOptions {
    // How long a stop waits for ffmpeg to finish its file before killing it.
    std::chrono::milliseconds finalize_wait = std::chrono::seconds(10);
    // The indexed copy's time limit, plus a second per 25 MB of video.
    std::chrono::milliseconds index_wait = std::chrono::seconds(30);
    // How long ffprobe is given to read a video being adopted; one it has not
    // read by then counts as unreadable.
    std::chrono::milliseconds probe_wait = kProbeDeadline;
    // How long a start waits for the shell's list of monitors (which the UI
    // thread gives) before it captures the whole screen.
    std::chrono::milliseconds monitor_wait = std::chrono::seconds(5);
    // How long a capture's first frame may take to be reported: until then
    // the video counts as not begun (recording_state says 0 s, a bookmark
    // waits for it); after that, it counts from ffmpeg's start.
    std::chrono::milliseconds first_frame_wait = std::chrono::seconds(10);
    // The clock of durations and bookmark offsets (tests move their own on).
    std::function<std::chrono::steady_clock::time_point()> steady_now = [] { return std::chrono::steady_clock::now(); };
};

class FfmpegRecorder final : public domain::RecorderPort {
public:
    explicit FfmpegRecorder(platform::AppHandle app, RecorderOptions options = {});
    ~FfmpegRecorder() override;

    domain::Task<domain::Unit> start(std::string match_id, domain::StudioSettings settings) override;
    domain::Task<domain::Unit> start_prepared(std::string match_id, PrepareStart prepare) override;
    bool capture_or_start() override;
    domain::Task<std::optional<domain::StoppedRecording>> stop() override;
    domain::Task<std::optional<domain::StoppedRecording>> stop_claiming(OnTake on_take) override;
    domain::RecordingState recording_state() override;
    VideoStart video_start(const std::string& match_id) override;
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override;
    domain::Task<std::vector<domain::InterruptedCapture>> recover_interrupted(domain::StudioSettings settings) override;
    domain::Task<domain::ReleasedCaptures> recover_released() override;
    domain::Task<bool> write_live_timeline(std::string match_id, domain::LiveTimeline timeline) override;

    struct FirstFrame;

private:
    struct Active;
    // The wall time of the capture's first frame, else of its spawn.
    static std::chrono::system_clock::time_point video_began(const Active& active);
    // The shell's monitors, asked by a start with the lock held; none when
    // the UI thread has not answered within `monitor_wait`.
    struct ShellMonitors {
        std::optional<std::vector<platform::Monitor>> list;
        std::optional<platform::Monitor> primary;
    };
    boost::asio::awaitable<ShellMonitors> shell_monitors();
    // Whether the capture's first frame may still be reported at `at`.
    bool first_frame_pending(const FirstFrame& first, std::chrono::steady_clock::time_point started,
                             std::chrono::steady_clock::time_point at) const;
    bool first_frame_pending(const Active& active, std::chrono::steady_clock::time_point at) const;
    // Whole seconds of video at `at`, from the first frame; none while that
    // frame may still be reported (the video may not have begun).
    std::optional<std::uint64_t> video_seconds_at(const Active& active, std::chrono::steady_clock::time_point at) const;
    // The same now, 0 while the first frame may still be reported.
    std::uint64_t elapsed_s(const Active& active) const;
    // The start itself, with the lock held and no capture active.
    domain::Task<domain::Unit> start_locked(std::string match_id, domain::StudioSettings settings);
    // An adoption of one folder: the capture, or none with `held` when its
    // lock is still held (worth trying again).
    struct FolderRecovery {
        std::optional<domain::InterruptedCapture> capture;
        bool held = false;
    };
    boost::asio::awaitable<FolderRecovery> recover_folder(std::filesystem::path folder, std::string match_id);

    platform::AppHandle app_;
    RecorderOptions options_;
    AsyncMutex mutex_;
    std::unique_ptr<Active> active_; // guarded by mutex_
    // The running capture's id and first frame, for video_start, which must
    // not wait for the lock; set and cleared with active_.
    std::mutex running_mutex_;
    std::string running_id_;                         // guarded by running_mutex_
    std::shared_ptr<FirstFrame> running_first_frame_; // guarded by running_mutex_
    std::chrono::steady_clock::time_point running_started_; // guarded by running_mutex_
    // Folders found still being written at start, for recover_released, and
    // the folders of this recorder's own captures, which it never adopts.
    std::mutex held_mutex_;
    std::vector<std::filesystem::path> held_;      // guarded by held_mutex_
    std::set<std::filesystem::path> own_folders_;  // guarded by held_mutex_
};

} // namespace quorvane::infrastructure::ffmpeg
