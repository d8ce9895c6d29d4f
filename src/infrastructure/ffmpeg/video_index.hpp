#pragma once
// A finished capture made whole for players: the fragmented MP4 that the
// capture writes (playable after any death, but whose length a player such
// as GStreamer takes from its first fragment) is stream-copied into a regular
// MP4 with its index, beside it, flushed to disk and renamed over it. Until
// the rename the fragmented file is untouched, so a failure or a death
// during the copy loses nothing; a copy left behind by a death is removed by
// the next attempt. And what ffprobe says of a video, for captures whose end
// nobody saw.

#include "platform/application.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::ffmpeg {

// The indexed copy while it is being written, beside full.mp4.
inline constexpr std::string_view kIndexingFileName = "full.indexing.mp4";

// Replaces `video` by its indexed copy, of its first `frames` frames when
// given. The copy is given `deadline` plus a second per 25 MB of video; one
// that takes longer is killed and the video stays as it was. The error says
// why nothing was replaced.
boost::asio::awaitable<std::expected<void, std::string>> index_video(platform::AppHandle app,
                                                                    std::filesystem::path video,
                                                                    std::chrono::milliseconds deadline,
                                                                    std::optional<std::uint64_t> frames = {});

// How long ffprobe is given to read a video. A file on a stalled mount or one
// that sends it round in circles must not hold up what waits for the answer
// (the adoption at start, before anything is recorded).
inline constexpr std::chrono::milliseconds kProbeDeadline = std::chrono::seconds(10);

// The frames of a fragmented video cut off in the middle of one (a power
// loss) that are whole: all but that last one. None for a regular MP4, a
// fragmented one that ended normally, or one that ffprobe cannot list within
// `deadline`.
boost::asio::awaitable<std::optional<std::uint64_t>> whole_frames_of_cut_video(
    platform::AppHandle app, std::filesystem::path video, std::chrono::milliseconds deadline = kProbeDeadline);

// A capture's video made whole once its ffmpeg is gone, however it ended
// (a finish, a kill at the stop, a power loss): its whole frames, the one
// cut short at the end left out (as whole_frames_of_cut_video finds them
// within `probe_deadline`), replaced by their indexed copy as index_video
// does within `deadline`.
boost::asio::awaitable<std::expected<void, std::string>> index_whole_frames(
    platform::AppHandle app, std::filesystem::path video, std::chrono::milliseconds deadline,
    std::chrono::milliseconds probe_deadline = kProbeDeadline);

struct ProbedVideo {
    std::string codec;          // "h264"
    std::uint32_t width = 0, height = 0;
    double fps = 0;             // 0 when ffprobe does not say
    double duration_s = 0;      // of the container
};

// ffprobe's reading of `video`; an error for a file it cannot read (within
// `deadline`), one without a video stream or without a length.
boost::asio::awaitable<std::expected<ProbedVideo, std::string>> probe_video(
    platform::AppHandle app, std::filesystem::path video, std::chrono::milliseconds deadline = kProbeDeadline);

} // namespace quorvane::infrastructure::ffmpeg
