/*
 * Answers the application's ports with no real peer behind them. The factories at the end hand out
 * the adapters by interface, and the classes hold no fields and ignore their arguments, apart from
 * the clip paths built from an id. Requests that need the missing peer fail with a fixed text,
 * usually through unavailable, while questions about state mostly succeed with an empty optional,
 * an empty list or zero. Callers have to handle both, since an absent peer is not always an error.
 */
#include "infrastructure/empty/empty_adapters.hpp"

#include "stats_model/records.hpp"

namespace quorvane::infrastructure::empty {

namespace {
using namespace domain;

// A coroutine that does no work and ends with an infrastructure error, whatever result type T the
// port method has. It keeps only the pointer to the text, so the text must outlive the task; the
// constants passed here are string literals, which last for the whole run.
template <class T>
Task<T> unavailable(const char* text) {
    co_return infra(text);
}

constexpr const char* kNoStats = "API request failed: statistics client not available";

// All methods fail with the same text instead of returning empty lists or default records, so a
// caller can tell a missing client from a player without data.
class EmptyStats final : public StatsApiPort {
public:
    Task<std::vector<stats::Season>> get_seasons() override { return unavailable<std::vector<stats::Season>>(kNoStats); }
    Task<std::vector<stats::RecentTarget>> get_recent_targets(std::int64_t) override { return unavailable<std::vector<stats::RecentTarget>>(kNoStats); }
    Task<stats::PlayerProfile> get_profile(std::string, std::optional<std::string>) override { return unavailable<stats::PlayerProfile>(kNoStats); }
    Task<stats::PlayerProfile> get_profile_by_riot_id(std::string, std::string, std::optional<std::string>) override { return unavailable<stats::PlayerProfile>(kNoStats); }
    Task<std::vector<stats::CoPlayer>> get_coplayers(std::string, std::optional<std::string>, std::int64_t) override { return unavailable<std::vector<stats::CoPlayer>>(kNoStats); }
    Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string, std::string, std::optional<std::string>) override { return unavailable<std::vector<stats::CoplayerMatch>>(kNoStats); }
    Task<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string, MatchHistoryQuery) override { return unavailable<std::vector<stats::MatchHistoryEntry>>(kNoStats); }
    Task<std::vector<stats::RoleStat>> get_role_stats(std::string, std::optional<std::string>) override { return unavailable<std::vector<stats::RoleStat>>(kNoStats); }
    Task<std::vector<stats::ChampionStat>> get_champion_stats(std::string, std::optional<std::string>, std::int64_t) override { return unavailable<std::vector<stats::ChampionStat>>(kNoStats); }
    Task<stats::PerformanceStats> get_performance_stats(std::string, std::optional<std::string>) override { return unavailable<stats::PerformanceStats>(kNoStats); }
    Task<stats::ActivityTimeline> get_activity_timeline(std::string, std::optional<std::string>) override { return unavailable<stats::ActivityTimeline>(kNoStats); }
    Task<std::vector<stats::SynergyEntry>> get_synergies(std::string, std::optional<std::string>, std::int64_t, std::int64_t) override { return unavailable<std::vector<stats::SynergyEntry>>(kNoStats); }
    Task<stats::MatchDetail> get_match_detail(std::string) override { return unavailable<stats::MatchDetail>(kNoStats); }
};

// No League client: absent, as without a lockfile.
class EmptyLcu final : public LcuPort {
public:
    // Success holding an empty optional, not an error: a caller must test the result first and
    // then the optional. The type is spelled out so that it is the inner optional that is empty.
    Task<std::optional<CurrentSummonerInfo>> current_summoner() override { co_return std::optional<CurrentSummonerInfo>{}; }
    Task<std::optional<GameflowSession>> gameflow_session() override { co_return std::optional<GameflowSession>{}; }
};

constexpr const char* kNoClient = "client LoL non d\u00e9tect\u00e9";

// Every method fails, list_local_replays included: it gives an error and not an empty vector,
// unlike list_clips in EmptyClipStore.
class EmptyReplays final : public ReplayPort {
public:
    Task<ReplayConfig> get_replay_config() override { return unavailable<ReplayConfig>(kNoClient); }
    Task<ReplayMetadata> get_replay_metadata(std::int64_t) override { return unavailable<ReplayMetadata>(kNoClient); }
    Task<Unit> download_replay(std::int64_t) override { return unavailable<Unit>(kNoClient); }
    Task<Unit> watch_replay(std::int64_t) override { return unavailable<Unit>(kNoClient); }
    Task<std::vector<LocalReplay>> list_local_replays() override { return unavailable<std::vector<LocalReplay>>(kNoClient); }
    Task<Unit> delete_replay(std::int64_t) override { return unavailable<Unit>(kNoClient); }
};

constexpr const char* kNoFfmpeg = "ffmpeg sidecar: not available";

class EmptyDetector final : public EncoderDetectorPort {
public:
    Task<EncoderCapabilities> detect() override { return unavailable<EncoderCapabilities>(kNoFfmpeg); }
    // The return type is a bare bool with no room for an error, so absence is reported as an
    // encoder that does not work.
    boost::asio::awaitable<bool> trial_encode(Encoder) override { co_return false; }
};

// No capture ever runs.
class EmptyRecorder final : public RecorderPort {
public:
    // Only start fails. stop and write_bookmark succeed with an empty optional, so a stop without
    // a running capture is not an error.
    Task<Unit> start(std::string, StudioSettings) override { return unavailable<Unit>(kNoFfmpeg); }
    Task<std::optional<StoppedRecording>> stop() override { co_return std::optional<StoppedRecording>{}; }
    RecordingState recording_state() override { return RecordingState{}; }
    Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::optional<std::uint64_t>{}; }
};

// An empty library.
class EmptyClipStore final : public ClipStorePort {
public:
    Result<std::vector<ClipMetadata>> list_clips() override { return std::vector<ClipMetadata>{}; }
    Result<std::optional<ClipMetadata>> get_clip(const std::string&) override { return std::optional<ClipMetadata>{}; }
    // Saving has to fail, because a success would let the caller believe the clip was kept.
    Result<Unit> save_clip(const ClipMetadata&) override { return infra("clip library not available"); }
    // Deleting succeeds for any id, since the clip is absent either way; remove_plain_subfolder
    // likewise treats a missing folder as a success. set_favorite needs an existing clip and so
    // reports not found.
    Result<Unit> delete_clip(const std::string&) override { return Unit{}; }
    Result<Unit> set_favorite(const std::string&, bool) override { return not_found(); }
    // The id alone becomes the path, with no library root before it: id "abc" gives abc here and
    // abc/full.mp4 in video_path. Neither checks that anything exists there.
    std::filesystem::path clip_dir(const std::string& id) override { return std::filesystem::path(id); }
    std::filesystem::path video_path(const std::string& id) override { return std::filesystem::path(id) / "full.mp4"; }
    Result<std::uint64_t> storage_size() override { return std::uint64_t{0}; }
    Result<std::vector<std::string>> purge_storage(std::uint64_t) override { return std::vector<std::string>{}; }
    Result<std::vector<double>> read_bookmarks(const std::string&) override { return std::vector<double>{}; }
};

// No game running.
class EmptyLiveClient final : public LiveClientPort {
public:
    // An empty optional differs from an optional holding an empty vector: the first says there is
    // no game to ask, the second would say that a game has no new events.
    Task<std::optional<std::vector<LiveEvent>>> events_since(std::int64_t) override { co_return std::optional<std::vector<LiveEvent>>{}; }
    Task<std::optional<double>> game_time() override { co_return std::optional<double>{}; }
    Task<std::optional<std::string>> active_player_name() override { co_return std::optional<std::string>{}; }
};

class EmptyExtractor final : public ClipExtractorPort {
public:
    Task<Unit> extract(std::filesystem::path, std::filesystem::path, double, double) override {
        // Neither path is touched, so no destination file appears.
        return unavailable<Unit>(kNoFfmpeg);
    }
};

class EmptyOverlay final : public OverlayPort {
public:
    void notify_recording(bool) override {}
};

} // namespace

// Each call creates a new adapter. As these classes keep no fields, separate instances behave
// alike and callers need not share one.
std::shared_ptr<StatsApiPort> stats_api() { return std::make_shared<EmptyStats>(); }
std::shared_ptr<LcuPort> lcu() { return std::make_shared<EmptyLcu>(); }
std::shared_ptr<ReplayPort> replays() { return std::make_shared<EmptyReplays>(); }
std::shared_ptr<EncoderDetectorPort> encoder_detector() { return std::make_shared<EmptyDetector>(); }
std::shared_ptr<RecorderPort> recorder() { return std::make_shared<EmptyRecorder>(); }
std::shared_ptr<ClipStorePort> clip_store() { return std::make_shared<EmptyClipStore>(); }
std::shared_ptr<LiveClientPort> live_client() { return std::make_shared<EmptyLiveClient>(); }
std::shared_ptr<ClipExtractorPort> clip_extractor() { return std::make_shared<EmptyExtractor>(); }
std::shared_ptr<OverlayPort> overlay() { return std::make_shared<EmptyOverlay>(); }

} // namespace quorvane::infrastructure::empty
