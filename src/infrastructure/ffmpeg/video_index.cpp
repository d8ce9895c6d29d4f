#include "infrastructure/ffmpeg/video_index.hpp"

#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/files.hpp"
#include "base/runtime.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModule = "quorvane_lib::infrastructure::ffmpeg::recorder";

// The end of a child, handed over once; a wait for it can be cancelled.
using Ended = asio::experimental::concurrent_channel<void(boost::system::error_code, process::Completed)>;

asio::awaitable<void> read_to_end(std::shared_ptr<process::ChildProcess> child, std::shared_ptr<Ended> ended) {
    auto done = co_await process::run_to_end(child);
    ended->try_send(boost::system::error_code{}, std::move(done));
}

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

std::string first_error_line(const process::Completed& done) {
    for (const auto& l : done.lines)
        if (l.stream == process::OutputStream::Stderr && !l.bytes.empty()) return l.bytes;
    return {};
}

} // namespace

// g++ 12 takes asio's coroutine frame allocation, inlined here, for a
// mismatched new and delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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

    using namespace asio::experimental::awaitable_operators;
    auto ex = co_await asio::this_coro::executor;
    auto ended = std::make_shared<Ended>(ex, 1);
    base::spawn(read_to_end(*child, ended), kModule);
    asio::steady_timer timer(ex, deadline + std::chrono::seconds(size / 25'000'000));
    auto received = ended->async_receive(asio::as_tuple(asio::use_awaitable));
    auto late = timer.async_wait(asio::as_tuple(asio::use_awaitable));
    auto first = co_await (std::move(received) || std::move(late));
    if (first.index() == 1) {
        (void)(*child)->kill();
        // Reaped before the copy goes.
        (void)co_await ended->async_receive(asio::as_tuple(asio::use_awaitable));
        fs::remove(copy, ec);
        co_return std::unexpected("the copy took too long");
    }
    const process::Completed done = std::get<1>(std::get<0>(first));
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
#pragma GCC diagnostic pop

asio::awaitable<std::optional<std::uint64_t>> whole_frames_of_cut_video(platform::AppHandle app, fs::path video) {
    std::error_code ec;
    const auto size = fs::file_size(video, ec);
    if (ec) co_return std::nullopt;
    auto child = co_await spawn_ffprobe(app, packet_list_arguments(video));
    if (!child) co_return std::nullopt;
    (*child)->close_stdin();
    const process::Completed done = co_await process::run_to_end(*child);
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
    // A finished file has its index or a fragment's header after its last
    // frame; a frame that reaches the very end was cut short there (the
    // demuxer lists it with the bytes that are there).
    if (packets == 0 || last_end != size) co_return std::nullopt;
    co_return packets - 1;
}

asio::awaitable<std::expected<ProbedVideo, std::string>> probe_video(platform::AppHandle app, fs::path video) {
    auto child = co_await spawn_ffprobe(app, probe_arguments(video));
    if (!child) co_return std::unexpected(child.error().display());
    (*child)->close_stdin();
    const process::Completed done = co_await process::run_to_end(*child);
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
