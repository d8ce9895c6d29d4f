#pragma once
// Recording and clip studio records.

#include "domain/lcu.hpp"
#include "json/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::domain {

// What the user asks for, as opposed to Encoder, which is what runs. Only this enum has Auto, so a
// preference has to be resolved to a concrete encoder before it can fill an Encoder field. A new
// encoder needs a value in both enums, a row in both Enum tables and a flag in
// EncoderCapabilities.
enum class EncoderPreference { Auto, Nvenc, Amf, Qsv, X264 };
enum class Resolution { P720, P1080, P1440 };
enum class BitrateProfile { Low, Medium, High };
enum class FrameRate { Fps30, Fps60 };

// The recording and studio settings.
struct StudioSettings {
    EncoderPreference encoder = EncoderPreference::Auto;
    Resolution resolution = Resolution::P1080;
    BitrateProfile bitrate = BitrateProfile::Medium;
    FrameRate fps = FrameRate::Fps60;
    // Empty means no folder was chosen: ClipStoreAdapter::clip_root() then uses the default root
    // in the home directory.
    std::string output_dir;
    std::string hotkey_bookmark = "CmdOrCtrl+Shift+B";
    // Counted in gigabytes, while ClipStoreAdapter::purge_storage() takes its cap in bytes, so the
    // value cannot be passed on unconverted.
    std::uint32_t storage_cap_gb = 50;
    std::uint32_t game_monitor = 0;
    friend bool operator==(const StudioSettings&, const StudioSettings&) = default;
};

// The settings store's values when none are stored.
inline StudioSettings default_studio_settings() { return StudioSettings{}; }

// The encoder that actually runs a capture.
enum class Encoder { Nvenc, Amf, Qsv, X264 };

// Each value has its stored text in the Enum table below. Changing such a text changes what
// existing clip.json files must contain to be read.
enum class ClipEventKind {
    Kill, Death, Assist, DoubleKill, TripleKill, QuadraKill, PentaKill, FirstBlood,
    Ace, Dragon, Baron, Herald, Voidgrubs, Turret, Inhibitor, Bookmark,
};

enum class ClipSource { Recorded, Imported };

struct ClipEvent {
    ClipEventKind kind = ClipEventKind::Bookmark;
    std::string tag;
    std::string label;
    // Seconds into the video as a double, so fractions such as 12.5 are kept, unlike the whole
    // seconds of Bookmark.
    double video_offset_s = 0;
    std::string clip_file;
    bool stolen = false;
    friend bool operator==(const ClipEvent&, const ClipEvent&) = default;
};

struct ClipMetadata {
    // Names the clip's folder when it is saved, so save_clip() refuses a value that is not a valid
    // clip id. In a copied folder the two can differ.
    std::string match_id;
    std::optional<std::int64_t> game_id;
    // Orders the library: list_clips() puts the largest value first, purge_storage() removes the
    // smallest first.
    std::int64_t started_at = 0;
    std::int64_t ended_at = 0;
    std::uint64_t duration_s = 0;
    // The size as recorded in clip.json, not measured again. purge_storage() subtracts it from the
    // measured total, so a wrong value makes the purge stop too early or too late.
    std::uint64_t size_bytes = 0;
    Encoder encoder = Encoder::X264;
    Resolution resolution = Resolution::P1080;
    FrameRate fps = FrameRate::Fps60;
    ClipSource source = ClipSource::Recorded;
    // A favourite is passed over by purge_storage(), even when the library stays above its cap.
    bool favorite = false;
    std::vector<ClipEvent> events;
    friend bool operator==(const ClipMetadata&, const ClipMetadata&) = default;
};

struct Bookmark {
    // Whole seconds; ClipStoreAdapter::read_bookmarks() widens them to double for its callers.
    std::uint64_t offset_s = 0;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct BookmarksFile {
    std::vector<Bookmark> bookmarks;
    friend bool operator==(const BookmarksFile&, const BookmarksFile&) = default;
};

// What the recording watcher has learned of the match a capture records,
// kept beside the video while it runs (live-events.json) so that a capture
// cut short still gets its timeline when it is adopted.
struct LiveTimeline {
    std::optional<double> game_time_base;
    std::optional<std::string> local_player;
    std::vector<LiveEvent> events;
    friend bool operator==(const LiveTimeline&, const LiveTimeline&) = default;
};

// The optional members separate "nothing to report" from a real value: a default state is not
// running and has no match, start time or encoder, while the counters are simply 0.
struct RecordingState {
    bool running = false;
    std::optional<std::string> match_id;
    std::optional<std::int64_t> started_at;
    std::uint64_t duration_s = 0;
    std::uint64_t size_bytes = 0;
    std::optional<Encoder> encoder;
    friend bool operator==(const RecordingState&, const RecordingState&) = default;
};

// Independent flags, since several encoders can be available at once.
struct EncoderCapabilities {
    bool nvenc = false;
    bool amf = false;
    bool qsv = false;
    bool x264 = false;
    friend bool operator==(const EncoderCapabilities&, const EncoderCapabilities&) = default;
};

// The result of stopping a capture. `resolution` and `fps` are those the
// video was captured with, whatever the settings say by the time it stops;
// `folder` is the clip folder fixed when the capture started (where its
// video and bookmarks are), whatever `outputDir` says by then. Empty when
// the recorder does not know it: the clip is then addressed by its id.
struct StoppedRecording {
    std::string match_id;
    std::uint64_t duration_s = 0;
    std::uint64_t size_bytes = 0;
    std::int64_t started_at = 0;
    std::int64_t ended_at = 0;
    Encoder encoder = Encoder::X264;
    Resolution resolution = Resolution::P1080;
    FrameRate fps = FrameRate::Fps60;
    std::filesystem::path folder;
    friend bool operator==(const StoppedRecording&, const StoppedRecording&) = default;
};

// A capture that ended without a stop (the program or the machine died),
// found in its clip folder when the program starts again: its video made
// whole, measured, and what is known of how it was recorded. The same record
// as a stop's; `folder` is the clip folder it was found in.
using InterruptedCapture = StoppedRecording;

// A retry of the folders that a start found still being written (the
// capture of a program that has just died, its ffmpeg finishing its file):
// those adopted now, and how many are still held.
struct ReleasedCaptures {
    std::vector<InterruptedCapture> adopted;
    std::size_t still_held = 0;
};

} // namespace quorvane::domain

namespace quorvane::json {

template <>
struct Enum<domain::EncoderPreference> {
    using E = domain::EncoderPreference;
    static constexpr std::string_view name = "EncoderPreference";
    // The outer pair of braces is for std::array and the inner one for the C array inside it. The
    // count must match the rows: too many rows fail to compile, but too few leave
    // value-initialised entries, an empty text paired with the first enumerator.
    static constexpr std::array<std::pair<std::string_view, E>, 5> values{{
        {"auto", E::Auto}, {"nvenc", E::Nvenc}, {"amf", E::Amf}, {"qsv", E::Qsv}, {"x264", E::X264}}};
};
template <>
struct Enum<domain::Resolution> {
    using E = domain::Resolution;
    static constexpr std::string_view name = "Resolution";
    static constexpr std::array<std::pair<std::string_view, E>, 3> values{{
        {"p720", E::P720}, {"p1080", E::P1080}, {"p1440", E::P1440}}};
};
template <>
struct Enum<domain::BitrateProfile> {
    using E = domain::BitrateProfile;
    static constexpr std::string_view name = "BitrateProfile";
    static constexpr std::array<std::pair<std::string_view, E>, 3> values{{
        {"low", E::Low}, {"medium", E::Medium}, {"high", E::High}}};
};
template <>
struct Enum<domain::FrameRate> {
    using E = domain::FrameRate;
    static constexpr std::string_view name = "FrameRate";
    static constexpr std::array<std::pair<std::string_view, E>, 2> values{{{"fps30", E::Fps30}, {"fps60", E::Fps60}}};
};

template <>
struct Record<domain::StudioSettings> {
    using T = domain::StudioSettings;
    static constexpr std::string_view name = "StudioSettings";
    // The one key that may be left out is `gameMonitor`, which then reads as the member's default,
    // monitor 0. Settings stored without it still load.
    static constexpr auto fields = std::make_tuple(
        required("encoder", &T::encoder),
        required("resolution", &T::resolution),
        required("bitrate", &T::bitrate),
        required("fps", &T::fps),
        required("outputDir", &T::output_dir),
        required("hotkeyBookmark", &T::hotkey_bookmark),
        required("storageCapGb", &T::storage_cap_gb),
        defaulted("gameMonitor", &T::game_monitor).omittable());
};

} // namespace quorvane::json

// --- clip records -------------------------------------------------------------

namespace quorvane::json {

template <>
struct Enum<domain::Encoder> {
    using E = domain::Encoder;
    static constexpr std::string_view name = "Encoder";
    // Has no "auto" row, so that text names a preference but is not the encoder of a clip.
    static constexpr std::array<std::pair<std::string_view, E>, 4> values{{
        {"nvenc", E::Nvenc}, {"amf", E::Amf}, {"qsv", E::Qsv}, {"x264", E::X264}}};
};

template <>
struct Enum<domain::ClipEventKind> {
    using E = domain::ClipEventKind;
    static constexpr std::string_view name = "ClipEventKind";
    // Multi-word kinds are spelled with underscores, as in `double_kill`, while the record keys
    // use camel case. The 16 has to grow with each added kind.
    static constexpr std::array<std::pair<std::string_view, E>, 16> values{{
        {"kill", E::Kill}, {"death", E::Death}, {"assist", E::Assist}, {"double_kill", E::DoubleKill},
        {"triple_kill", E::TripleKill}, {"quadra_kill", E::QuadraKill}, {"penta_kill", E::PentaKill},
        {"first_blood", E::FirstBlood}, {"ace", E::Ace}, {"dragon", E::Dragon}, {"baron", E::Baron},
        {"herald", E::Herald}, {"voidgrubs", E::Voidgrubs}, {"turret", E::Turret}, {"inhibitor", E::Inhibitor},
        {"bookmark", E::Bookmark}}};
};

template <>
struct Enum<domain::ClipSource> {
    using E = domain::ClipSource;
    static constexpr std::string_view name = "ClipSource";
    static constexpr std::array<std::pair<std::string_view, E>, 2> values{{
        {"recorded", E::Recorded}, {"imported", E::Imported}}};
};

template <>
struct Record<domain::ClipEvent> {
    using T = domain::ClipEvent;
    static constexpr std::string_view name = "ClipEvent";
    static constexpr auto fields = std::make_tuple(
        required("kind", &T::kind),
        required("tag", &T::tag),
        required("label", &T::label),
        required("videoOffsetS", &T::video_offset_s),
        required("clipFile", &T::clip_file),
        required("stolen", &T::stolen));
};

// clip.json. `gameId` may be missing or null (absent either way); `events`
// may be missing (empty), and so may the twelfth element of the array form.
template <>
struct Record<domain::ClipMetadata> {
    using T = domain::ClipMetadata;
    static constexpr std::string_view name = "ClipMetadata";
    // The order matters besides the names, because the array form is read by position. `events` is
    // the twelfth and last, which is what lets a shorter array leave it off; inserting a field
    // before it would shift the positions after the insertion.
    static constexpr auto fields = std::make_tuple(
        required("matchId", &T::match_id),
        optional("gameId", &T::game_id),
        required("startedAt", &T::started_at),
        required("endedAt", &T::ended_at),
        required("durationS", &T::duration_s),
        required("sizeBytes", &T::size_bytes),
        required("encoder", &T::encoder),
        required("resolution", &T::resolution),
        required("fps", &T::fps),
        required("source", &T::source),
        required("favorite", &T::favorite),
        defaulted("events", &T::events).omittable());
};

template <>
struct Record<domain::Bookmark> {
    using T = domain::Bookmark;
    static constexpr std::string_view name = "Bookmark";
    static constexpr auto fields = std::make_tuple(
        required("offsetS", &T::offset_s));
};

// One live event as the game's API writes it.
template <>
struct Record<domain::LiveEvent> {
    using T = domain::LiveEvent;
    static constexpr std::string_view name = "LiveEvent";
    static constexpr auto fields = std::make_tuple(
        required("EventID", &T::event_id),
        required("EventName", &T::event_name),
        required("EventTime", &T::event_time),
        optional("KillerName", &T::killer_name),
        optional("VictimName", &T::victim_name),
        optional("Recipient", &T::recipient),
        defaulted("Assisters", &T::assisters),
        optional("DragonType", &T::dragon_type),
        optional("KillStreak", &T::kill_streak),
        defaulted("Stolen", &T::stolen));
};

// live-events.json.
template <>
struct Record<domain::LiveTimeline> {
    using T = domain::LiveTimeline;
    static constexpr std::string_view name = "LiveTimeline";
    static constexpr auto fields = std::make_tuple(
        optional("gameTimeBase", &T::game_time_base),
        optional("localPlayer", &T::local_player),
        defaulted("events", &T::events));
};

// bookmarks.json: `{}` and `[]` both read as no bookmarks.
template <>
struct Record<domain::BookmarksFile> {
    using T = domain::BookmarksFile;
    static constexpr std::string_view name = "BookmarksFile";
    // The single field may be left out, so a file without the key gives an empty vector rather
    // than an error.
    static constexpr auto fields = std::make_tuple(
        defaulted("bookmarks", &T::bookmarks).omittable());
};

// Command results; only ever written.
template <>
struct Record<domain::RecordingState> {
    using T = domain::RecordingState;
    static constexpr std::string_view name = "RecordingState";
    // The three optional members match those of the struct, so an idle state can be written
    // without inventing a match id, start time or encoder.
    static constexpr auto fields = std::make_tuple(
        required("running", &T::running),
        optional("matchId", &T::match_id),
        optional("startedAt", &T::started_at),
        required("durationS", &T::duration_s),
        required("sizeBytes", &T::size_bytes),
        optional("encoder", &T::encoder));
};

template <>
struct Record<domain::EncoderCapabilities> {
    using T = domain::EncoderCapabilities;
    static constexpr std::string_view name = "EncoderCapabilities";
    static constexpr auto fields = std::make_tuple(
        required("nvenc", &T::nvenc),
        required("amf", &T::amf),
        required("qsv", &T::qsv),
        required("x264", &T::x264));
};

} // namespace quorvane::json
