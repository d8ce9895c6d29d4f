#include "infrastructure/ffmpeg/video_index.hpp"

#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/files.hpp"
#include "base/runtime.hpp"

#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {

// g++ 12 takes asio's coroutine frame allocation, inlined into the
// coroutines of this file, for a mismatched new and delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

// The indexed copy on disk, then in the video's place, then the folder's new
// entry on disk: a power loss after this leaves one whole file or the other.
std::expected<void, std::string> flush_and_replace(const fs::path& copy, const fs::path& video) {
    base::Fd fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected("open copy: " + errno_text());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected("stat copy: " + errno_text());
    if (st.st_size <= 0) return std::unexpected("the copy is empty");
    if (::fsync(fd.get()) != 0) return std::unexpected("flush copy: " + errno_text());
    fd.reset();
    if (::rename(copy.c_str(), video.c_str()) != 0) return std::unexpected("rename: " + errno_text());
    base::Fd dir(::open(video.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)::fsync(dir.get());
    return {};
}

// Whether the MP4 file holds movie fragments ("moof" boxes at its top
// level): a regular MP4 ends with its media data, a fragmented one that
// ended normally with the fragments' index.
bool has_fragments(const fs::path& file) {
    base::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return false;
    const auto end = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t at = 0;
    while (at + 8 <= end) {
        unsigned char head[16];
        if (::pread(fd.get(), head, 8, static_cast<off_t>(at)) != 8) return false;
        std::uint64_t size = (std::uint64_t(head[0]) << 24) | (std::uint64_t(head[1]) << 16) |
                             (std::uint64_t(head[2]) << 8) | head[3];
        if (std::string_view(reinterpret_cast<const char*>(head + 4), 4) == "moof") return true;
        if (size == 1) {
            if (::pread(fd.get(), head + 8, 8, static_cast<off_t>(at + 8)) != 8) return false;
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | head[i];
        } else if (size == 0) {
            return false; // the last box runs to the end
        }
        if (size < 8) return false;
        at += size;
    }
    return false;
}

std::string first_error_line(const process::Completed& done) {
    for (const auto& l : done.lines)
        if (l.stream == process::OutputStream::Stderr && !l.bytes.empty()) return l.bytes;
    return {};
}

} // namespace

asio::awaitable<std::expected<void, std::string>> index_video(platform::AppHandle app, fs::path video,
                                                               std::chrono::milliseconds deadline,
                                                               std::optional<std::uint64_t> frames) {
    const fs::path copy = video.parent_path() / kIndexingFileName;
    std::error_code ec;
    fs::remove(copy, ec);
    const auto size = fs::file_size(video, ec);
    if (ec) co_return std::unexpected("read video: " + ec.message());

    auto args = index_arguments(video, copy);
    if (frames) args.insert(args.end() - 3, {"-frames:v", std::to_string(*frames)});
    auto child = co_await spawn_ffmpeg(app, std::move(args));
    if (!child) co_return std::unexpected(child.error().display());
    (*child)->close_stdin();

    const std::chrono::milliseconds limit = deadline + std::chrono::seconds(size / 25'000'000);
    const process::Completed done = co_await process::run_to_end(*child, limit);
    if (done.timed_out) {
        // Reaped by now: nothing writes the copy any more.
        fs::remove(copy, ec);
        co_return std::unexpected("the copy took too long");
    }
    if (done.exit_code != 0) {
        fs::remove(copy, ec);
        const std::string why = first_error_line(done);
        co_return std::unexpected("ffmpeg failed" + (why.empty() ? std::string() : ": " + why));
    }
    auto replace = [copy, video] { return flush_and_replace(copy, video); };
    auto replaced = co_await base::blocking(std::move(replace));
    if (!replaced) fs::remove(copy, ec);
    co_return replaced;
}
asio::awaitable<std::optional<std::uint64_t>> whole_frames_of_cut_video(platform::AppHandle app, fs::path video,
                                                                       std::chrono::milliseconds deadline) {
    std::error_code ec;
    const auto size = fs::file_size(video, ec);
    if (ec || !has_fragments(video)) co_return std::nullopt;
    auto child = co_await spawn_ffprobe(app, packet_list_arguments(video));
    if (!child) co_return std::nullopt;
    (*child)->close_stdin();
    const process::Completed done = co_await process::run_to_end(*child, deadline);
    if (done.timed_out) co_return std::nullopt;
    std::uint64_t packets = 0, last_end = 0;
    for (const auto& l : done.lines) {
        if (l.stream != process::OutputStream::Stdout) continue;
        const auto comma = l.bytes.find(',');
        if (comma == std::string::npos) continue;
        std::uint64_t pos = 0, bytes = 0;
        std::from_chars(l.bytes.data(), l.bytes.data() + comma, pos);
        std::from_chars(l.bytes.data() + comma + 1, l.bytes.data() + l.bytes.size(), bytes);
        ++packets;
        last_end = pos + bytes;
    }
    // A fragmented file that ended normally has its fragments' index after
    // its last frame; a frame that reaches the very end was cut short there
    // (the demuxer lists it with the bytes that are there).
    if (packets == 0 || last_end != size) co_return std::nullopt;
    co_return packets - 1;
}

asio::awaitable<std::expected<void, std::string>> index_whole_frames(platform::AppHandle app, fs::path video,
                                                                    std::chrono::milliseconds deadline,
                                                                    std::chrono::milliseconds probe_deadline) {
    const std::optional<std::uint64_t> whole = co_await whole_frames_of_cut_video(app, video, probe_deadline);
    co_return co_await index_video(app, video, deadline, whole);
}

asio::awaitable<std::expected<ProbedVideo, std::string>> probe_video(platform::AppHandle app, fs::path video,
                                                                    std::chrono::milliseconds deadline) {
    auto child = co_await spawn_ffprobe(app, probe_arguments(video));
    if (!child) co_return std::unexpected(child.error().display());
    (*child)->close_stdin();
    const process::Completed done = co_await process::run_to_end(*child, deadline);
    if (done.timed_out) {
        co_return std::unexpected("ffprobe did not end within " + std::to_string(deadline.count()) + " ms, killed");
    }
    if (done.exit_code != 0) {
        const std::string why = first_error_line(done);
        co_return std::unexpected("ffprobe failed" + (why.empty() ? std::string() : ": " + why));
    }
    ProbedVideo probed;
    bool has_duration = false;
    for (const auto& l : done.lines) {
        if (l.stream != process::OutputStream::Stdout) continue;
        const auto eq = l.bytes.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = std::string_view(l.bytes).substr(0, eq);
        const std::string_view value = std::string_view(l.bytes).substr(eq + 1);
        const char* first = value.data();
        const char* last = value.data() + value.size();
        if (key == "codec_name") {
            probed.codec = value;
        } else if (key == "width") {
            std::from_chars(first, last, probed.width);
        } else if (key == "height") {
            std::from_chars(first, last, probed.height);
        } else if (key == "avg_frame_rate") {
            double num = 0, den = 0;
            const auto slash = value.find('/');
            if (slash != std::string_view::npos) {
                std::from_chars(first, first + slash, num);
                std::from_chars(first + slash + 1, last, den);
                if (den > 0) probed.fps = num / den;
            }
        } else if (key == "duration") {
            has_duration = std::from_chars(first, last, probed.duration_s).ec == std::errc() && probed.duration_s > 0;
        }
    }
    if (probed.codec.empty()) co_return std::unexpected("no video stream");
    if (!has_duration) co_return std::unexpected("no length");
    co_return probed;
}

} // namespace quorvane::infrastructure::ffmpeg

#pragma GCC diagnostic pop
