#pragma once
// The twelve ports through which commands, use cases and background tasks
// reach the outside world. Each is held by std::shared_ptr; adapters in
// src/infrastructure implement them and are replaceable behind them.
// Operations that talk to the network or to a child process are awaitables
// on the runtime; the settings, clip store and overlay operations are
// synchronous.

#include "domain/error.hpp"
#include "json/codec.hpp"
#include "domain/lcu.hpp"
#include "domain/replay.hpp"
#include "domain/studio.hpp"

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::stats {
struct Season;
struct RecentTarget;
struct PlayerProfile;
struct CoPlayer;
struct CoplayerMatch;
struct MatchHistoryEntry;
struct RoleStat;
struct ChampionStat;
struct PerformanceStats;
struct ActivityTimeline;
struct SynergyEntry;
struct MatchDetail;
} // namespace quorvane::stats

namespace quorvane::domain {

template <class T>
using Task = boost::asio::awaitable<Result<T>>;

// Nothing, for operations whose success carries no value.
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

} // namespace quorvane::domain

namespace quorvane::json {
// Nothing is written as null.
template <>
struct Codec<domain::Unit> {
    static bool read(Reader& r, const Event& e, domain::Unit&) {
        if (e.kind != Event::Null) return fail_invalid_type(r, e, "unit");
        return true;
    }
    static void write(Writer& w, domain::Unit) { w.null(); }
    static boost::json::value to_value(domain::Unit) { return nullptr; }
};
} // namespace quorvane::json

namespace quorvane::domain {

// Filters of a match-history request; absent values are not sent.
struct MatchHistoryQuery {
    std::optional<std::string> season_code;
    std::int64_t limit = 50;
    std::optional<std::int64_t> before_ms;
    std::optional<std::int64_t> from_ms;
    std::optional<std::int64_t> to_ms;
    std::optional<std::int64_t> queue_id;
    std::optional<std::string> position;
    std::optional<std::int64_t> champion_id;
};

// 1. The statistics service.
class StatsApiPort {
public:
    virtual ~StatsApiPort() = default;
    virtual Task<std::vector<stats::Season>> get_seasons() = 0;
    virtual Task<std::vector<stats::RecentTarget>> get_recent_targets(std::int64_t limit) = 0;
    virtual Task<stats::PlayerProfile> get_profile(std::string puuid, std::optional<std::string> season_code) = 0;
    virtual Task<stats::PlayerProfile> get_profile_by_riot_id(std::string game_name, std::string tag_line,
                                                              std::optional<std::string> season_code) = 0;
    virtual Task<std::vector<stats::CoPlayer>> get_coplayers(std::string puuid, std::optional<std::string> season_code,
                                                            std::int64_t limit) = 0;
    virtual Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string root_puuid, std::string other_puuid,
                                                                        std::optional<std::string> season_code) = 0;
    virtual Task<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string puuid, MatchHistoryQuery query) = 0;
    virtual Task<std::vector<stats::RoleStat>> get_role_stats(std::string puuid, std::optional<std::string> season_code) = 0;
    virtual Task<std::vector<stats::ChampionStat>> get_champion_stats(std::string puuid, std::optional<std::string> season_code,
                                                                     std::int64_t limit) = 0;
    virtual Task<stats::PerformanceStats> get_performance_stats(std::string puuid, std::optional<std::string> season_code) = 0;
    virtual Task<stats::ActivityTimeline> get_activity_timeline(std::string puuid, std::optional<std::string> season_code) = 0;
    virtual Task<std::vector<stats::SynergyEntry>> get_synergies(std::string puuid, std::optional<std::string> season_code,
                                                                std::int64_t min_games, std::int64_t limit) = 0;
    virtual Task<stats::MatchDetail> get_match_detail(std::string match_id) = 0;
};

// 2. The League client: logged-in player and game phase.
class LcuPort {
public:
    virtual ~LcuPort() = default;
    virtual Task<std::optional<CurrentSummonerInfo>> current_summoner() = 0;
    virtual Task<std::optional<GameflowSession>> gameflow_session() = 0;
};

// 3. The League client's replays.
class ReplayPort {
public:
    virtual ~ReplayPort() = default;
    virtual Task<ReplayConfig> get_replay_config() = 0;
    virtual Task<ReplayMetadata> get_replay_metadata(std::int64_t game_id) = 0;
    virtual Task<Unit> download_replay(std::int64_t game_id) = 0;
    virtual Task<Unit> watch_replay(std::int64_t game_id) = 0;
    virtual Task<std::vector<LocalReplay>> list_local_replays() = 0;
    virtual Task<Unit> delete_replay(std::int64_t game_id) = 0;
};

// 4. Replay perspectives in the settings file.
class ReplayPerspectivePort {
public:
    virtual ~ReplayPerspectivePort() = default;
    virtual Result<std::map<std::int64_t, std::pair<std::string, std::string>>> get_replay_perspectives() = 0;
    virtual Result<Unit> save_replay_perspective(std::int64_t game_id, const std::string& game_name, const std::string& tag_line) = 0;
};

// 5. The cached summoner in the settings file.
class SummonerCachePort {
public:
    virtual ~SummonerCachePort() = default;
    virtual Result<std::optional<CurrentSummonerInfo>> load_cached_summoner() = 0;
    virtual Result<Unit> save_cached_summoner(const CurrentSummonerInfo& summoner) = 0;
};

// 6. The studio settings in the settings file.
class StudioSettingsPort {
public:
    virtual ~StudioSettingsPort() = default;
    virtual Result<StudioSettings> load_settings() = 0;
    virtual Result<Unit> save_settings(const StudioSettings& settings) = 0;
};

// 7. Which H.264 encoders ffmpeg offers.
class EncoderDetectorPort {
public:
    virtual ~EncoderDetectorPort() = default;
    // The encoders that ffmpeg's list names, which is not the same as the
    // encoders that work here: hardware encoders are listed without their
    // device. An ffmpeg that prints nothing gives four false values.
    virtual Task<EncoderCapabilities> detect() = 0;
    // Whether a one-frame encode with `encoder` succeeds on this machine
    // (about 0.15 s). False as well when ffmpeg cannot be run at all.
    virtual boost::asio::awaitable<bool> trial_encode(Encoder encoder) = 0;
};

// 8. The screen recorder: at most one capture at a time, into full.mp4 in
// the clip's folder (the clip root joined with the match id).
// - start refuses while a capture runs ("recording already in progress"),
//   for a match id that is not one folder name, and when the clip's folder
//   already holds a full.mp4 ("clip already exists"); nothing is created or
//   started then. `settings.encoder` should already be resolved (auto runs
//   x264).
// - stop takes the capture out at once (a new start may follow while ffmpeg
//   is still finishing its file), asks ffmpeg to finish, waits for it a
//   bounded time (10 s by default) and then kills it. Absent when nothing
//   runs. It does not fail. A start already called when the stop is (start
//   or start_prepared, from its call on) is waited for, and what it started
//   is stopped.
// - A capture whose ffmpeg has ended on its own stays the running capture
//   until stop: recording_state still reports it and bookmarks still land.
// - Durations and offsets are measured on the steady clock from the video's
//   first frame (the capture's start while that is not known); start and end
//   times are wall-clock epoch milliseconds. A stopped capture's duration is
//   its video's length.
class RecorderPort {
public:
    // Settings made ready for a start (the automatic encoder resolved).
    using PrepareStart = std::function<Task<StudioSettings>()>;

    virtual ~RecorderPort() = default;
    virtual Task<Unit> start(std::string match_id, StudioSettings settings) = 0;
    // A start whose settings take time to make ready (encoder detection and
    // trial encodes): the recorder counts as busy from the call on, so that a
    // stop arriving meanwhile waits and stops the capture once it exists.
    // This default, for recorders without concurrent callers, prepares and
    // then starts.
    virtual Task<Unit> start_prepared(std::string match_id, PrepareStart prepare) {
        auto settings = co_await prepare();
        if (!settings) co_return std::unexpected(std::move(settings.error()));
        co_return co_await start(std::move(match_id), std::move(*settings));
    }
    // Whether a capture runs or a start is under way: what an ending of the
    // program must wait for and stop. Never waits.
    virtual bool capture_or_start() { return recording_state().running; }
    virtual Task<std::optional<StoppedRecording>> stop() = 0;
    // Called with the id of the capture a stop takes, at the moment it takes
    // it (before ffmpeg is asked to finish). What belongs to that capture is
    // claimed in the same step: a second stop meanwhile finds neither the
    // capture nor its match, so nothing of it falls between the two.
    using OnTake = std::function<void(const std::string& match_id)>;
    // stop(), with `on_take` called as the capture is taken (never when
    // nothing runs); it may run under the recorder's own lock, so it must not
    // call the recorder. This default, for recorders without concurrent
    // callers, calls it once stop() has given the capture.
    virtual Task<std::optional<StoppedRecording>> stop_claiming(OnTake on_take) {
        auto stopped = co_await stop();
        if (stopped && *stopped && on_take) on_take((*stopped)->match_id);
        co_return stopped;
    }
    // A stop that keeps its capture as a clip, counted from before the stop
    // until the clip is saved: the stop takes the capture at once, and then
    // ffmpeg's finish, the indexed copy and clip.json follow while
    // capture_or_start() already says no. Whoever stops a capture to keep it
    // holds one for the whole of that.
    class StopUnderWay {
    public:
        explicit StopUnderWay(RecorderPort& recorder) : count_(recorder.stops_under_way_) { ++count_; }
        ~StopUnderWay() { --count_; }
        StopUnderWay(const StopUnderWay&) = delete;
        StopUnderWay& operator=(const StopUnderWay&) = delete;

    private:
        std::atomic<int>& count_;
    };
    // Whether such a stop is under way: what an ending of the program waits
    // for besides capture_or_start(). Never waits.
    bool stop_under_way() const { return stops_under_way_.load() > 0; }
    // Never waits, never fails: the idle state while another operation holds
    // the recorder.
    virtual RecordingState recording_state() = 0;
    // When the video of the running capture `match_id` begins: the wall
    // time of its first frame, which a program under load may grab seconds
    // after the capture started. Pending until the first frame is there;
    // Unknown when this recorder cannot tell (or runs no such capture), in
    // which case the start's return stands for it. Never waits.
    struct VideoStart {
        enum class State { Unknown, Pending, Known };
        State state = State::Unknown;
        std::int64_t at_ms = 0; // epoch milliseconds, when Known
    };
    virtual VideoStart video_start(const std::string& match_id) {
        (void)match_id;
        return {};
    }
    // Appends the whole seconds since the capture began to the clip's
    // bookmarks.json and gives them; absent when no capture runs.
    virtual Task<std::optional<std::uint64_t>> write_bookmark() = 0;
    // The captures under the clip root of `settings` whose video holds no
    // clip.json and that no running capture writes, each video made whole
    // and measured. This default, for recorders that leave nothing behind,
    // finds none.
    // A folder found still being written (locked) is not adopted then, but
    // remembered: recover_released tries those folders again, without
    // waiting for a lock, and adopts the ones released meanwhile that still
    // hold a video and no clip.json.
    virtual Task<std::vector<InterruptedCapture>> recover_interrupted(StudioSettings settings) {
        (void)settings;
        co_return std::vector<InterruptedCapture>{};
    }
    virtual Task<ReleasedCaptures> recover_released() { co_return ReleasedCaptures{}; }
    // Keeps `timeline` beside the video of the running capture `match_id`
    // (replacing what was kept before); false, with nothing written, when
    // that capture is not the running one.
    virtual Task<bool> write_live_timeline(std::string match_id, LiveTimeline timeline) {
        (void)match_id;
        (void)timeline;
        co_return false;
    }

private:
    std::atomic<int> stops_under_way_{0};
};

// 9. The clip library on disk.
class ClipStorePort {
public:
    virtual ~ClipStorePort() = default;
    virtual Result<std::vector<ClipMetadata>> list_clips() = 0;
    virtual Result<std::optional<ClipMetadata>> get_clip(const std::string& clip_id) = 0;
    virtual Result<Unit> save_clip(const ClipMetadata& clip) = 0;
    virtual Result<Unit> delete_clip(const std::string& clip_id) = 0;
    virtual Result<Unit> set_favorite(const std::string& clip_id, bool favorite) = 0;
    virtual std::filesystem::path clip_dir(const std::string& clip_id) = 0;
    virtual std::filesystem::path video_path(const std::string& clip_id) = 0;
    virtual Result<std::uint64_t> storage_size() = 0;
    virtual Result<std::vector<std::string>> purge_storage(std::uint64_t cap_bytes) = 0;
    virtual Result<std::vector<double>> read_bookmarks(const std::string& clip_id) = 0;

    // Reads the clip's clip.json, lets `change` edit it and writes it back.
    // False, with nothing written and `change` not called, when the clip has
    // no clip.json. The library's adapter runs the whole sequence under the
    // lock that its other writes of a clip take, so that a favourite mark and
    // a timeline written at the same moment both survive; `change` must
    // therefore not write to the store itself. This default, for stores that
    // have no concurrent writers, is the plain read and save.
    virtual Result<bool> update_clip(const std::string& clip_id, const std::function<void(ClipMetadata&)>& change) {
        auto clip = get_clip(clip_id);
        if (!clip) return std::unexpected(std::move(clip.error()));
        if (!*clip) return false;
        change(**clip);
        auto saved = save_clip(**clip);
        if (!saved) return std::unexpected(std::move(saved.error()));
        return true;
    }

    // The same three operations on a clip whose folder was fixed elsewhere
    // (a capture keeps the folder it started in, whatever the clip root is
    // by the time it stops). `folder` is a clip folder: its last component is
    // the clip id. These defaults, for stores with a single root, address
    // the clip by its id.
    virtual Result<Unit> save_clip_in(const std::filesystem::path& folder, const ClipMetadata& clip) {
        (void)folder;
        return save_clip(clip);
    }
    virtual Result<bool> update_clip_in(const std::filesystem::path& folder, const std::string& clip_id,
                                        const std::function<void(ClipMetadata&)>& change) {
        (void)folder;
        return update_clip(clip_id, change);
    }
    virtual Result<std::vector<double>> read_bookmarks_in(const std::filesystem::path& folder,
                                                          const std::string& clip_id) {
        (void)folder;
        return read_bookmarks(clip_id);
    }

    // The live timeline that the recorder kept beside a capture's video
    // (none when there is none), and its removal once the clip.json holds
    // the timeline. These defaults, for stores where no recorder keeps one,
    // find none and remove nothing.
    virtual Result<std::optional<LiveTimeline>> read_live_timeline_in(const std::filesystem::path& folder,
                                                                      const std::string& clip_id) {
        (void)folder;
        (void)clip_id;
        return std::optional<LiveTimeline>{};
    }
    virtual Result<Unit> remove_live_timeline_in(const std::filesystem::path& folder, const std::string& clip_id) {
        (void)folder;
        (void)clip_id;
        return Unit{};
    }
};

// 10. The running game's Live Client Data API.
class LiveClientPort {
public:
    virtual ~LiveClientPort() = default;
    virtual Task<std::optional<std::vector<LiveEvent>>> events_since(std::int64_t last_id) = 0;
    virtual Task<std::optional<double>> game_time() = 0;
    virtual Task<std::optional<std::string>> active_player_name() = 0;
};

// 11. Stream-copy cuts out of a clip's video: [start_s, end_s] of `source`
// into `destination`, which is overwritten; its missing parent folders are
// created (and stay when the cut fails). The caller clamps the range to the
// clip; cuts start at the keyframe before start_s, so a cut is as precise as
// the video's keyframe interval. Fails with "ffmpeg extract failed for
// {destination}" unless ffmpeg exits with 0. No time limit; cuts may run in
// parallel, also during a capture.
class ClipExtractorPort {
public:
    virtual ~ClipExtractorPort() = default;
    virtual Task<Unit> extract(std::filesystem::path source, std::filesystem::path destination,
                               double start_s, double end_s) = 0;
};

// 12. The overlay toast.
class OverlayPort {
public:
    virtual ~OverlayPort() = default;
    // false: the recording started; true: it stopped. Never fails.
    virtual void notify_recording(bool stopped) = 0;
};

} // namespace quorvane::domain
