#pragma once
// A running capture's video kept on disk as it grows. ffmpeg writes one
// fragment about every 2 s, but the kernel may hold what it wrote in memory
// for half a minute: a power loss would take all of that with it, not just
// the fragment being written. So while a capture runs its video is flushed
// once a fragment (and its folder once, for the new file's entry), on the
// blocking pool, since a flush may wait for a slow disk.

#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

namespace quorvane::infrastructure::ffmpeg {

inline constexpr std::chrono::milliseconds kCaptureFlushEvery = std::chrono::seconds(2);

class CaptureFlusher {
public:
    // The two flushes; each may block.
    struct Syncs {
        std::function<void()> folder; // once, first
        std::function<void()> file;   // then once every period
    };
    // The flushes of `video` (read-only, its data) and of its folder.
    static std::expected<Syncs, std::error_code> of_video(const std::filesystem::path& video);

    CaptureFlusher(boost::asio::any_io_executor ex, Syncs syncs, std::chrono::milliseconds every = kCaptureFlushEvery);
    // Stops: no flush begins afterwards (one under way may finish).
    ~CaptureFlusher();
    CaptureFlusher(const CaptureFlusher&) = delete;
    CaptureFlusher& operator=(const CaptureFlusher&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace quorvane::infrastructure::ffmpeg
