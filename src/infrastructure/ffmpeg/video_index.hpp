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

// How long ffprobe is given to read a video. A file on a stalled mount or one
// that sends it round in circles must not hold up what waits for the answer
// (the adoption at start, before anything is recorded).
inline constexpr std::chrono::milliseconds kProbeDeadline = std::chrono::seconds(10);

// A capture's video once made whole.
struct WholeVideo {
    std::uint64_t frames = 0;
    double seconds = 0;      // the video track's length
    bool indexed = false;    // replaced by its indexed copy (it was fragmented)
};

// A capture's video made whole once its ffmpeg is gone, however it ended (a
// finish, a kill at the stop, a power loss): where it stops being whole is
// read from its own boxes (mp4_layout.hpp), and the indexed copy holds every
// frame written whole: those of its complete fragments and, when only the
// data of the last one was cut, the whole frames before the cut. A file cut
// inside a fragment's header is copied up to the fragment before it. The
// copy replaces the video only once it is on disk and holds as many frames
// as the video did (within one fragment); otherwise the video stays as it
// was and the error says why. The copy is given `deadline` plus a second per
// 25 MB of video. A video that is not fragmented is left as it is.
boost::asio::awaitable<std::expected<WholeVideo, std::string>> make_video_whole(platform::AppHandle app,
                                                                               std::filesystem::path video,
                                                                               std::chrono::milliseconds deadline);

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
