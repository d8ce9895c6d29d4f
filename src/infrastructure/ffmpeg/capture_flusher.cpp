#include "infrastructure/ffmpeg/capture_flusher.hpp"

#include "base/files.hpp"
#include "base/runtime.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane::infrastructure::ffmpeg {

// g++ 12 takes asio's coroutine frame allocation, inlined into the
// coroutines of this file, for a mismatched new and delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace asio = boost::asio;
namespace fs = std::filesystem;

// Shared with the flushing task, which may outlive its owner by a period.
struct CaptureFlusher::Shared {
    Syncs syncs;
    std::chrono::milliseconds every;
    std::atomic<bool> stopped{false};
};

namespace {

asio::awaitable<void> flush_while_running(std::shared_ptr<CaptureFlusher::Shared> s) {
    auto folder = [s] {
        if (!s->stopped) s->syncs.folder();
    };
    co_await base::blocking(std::move(folder));
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (!s->stopped) {
        timer.expires_after(s->every);
        (void)co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        auto file = [s] {
            if (!s->stopped) s->syncs.file();
        };
        co_await base::blocking(std::move(file));
    }
}

} // namespace

std::expected<CaptureFlusher::Syncs, std::error_code> CaptureFlusher::of_video(const fs::path& video) {
    auto file = std::make_shared<base::Fd>(::open(video.c_str(), O_RDONLY | O_CLOEXEC));
    if (file->get() < 0) return std::unexpected(base::last_error());
    auto folder = std::make_shared<base::Fd>(::open(video.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->get() < 0) return std::unexpected(base::last_error());
    // A failed flush loses nothing the next one cannot save; the capture
    // goes on either way.
    Syncs syncs;
    syncs.folder = [folder] { (void)::fsync(folder->get()); };
    syncs.file = [file] { (void)::fdatasync(file->get()); };
    return syncs;
}

CaptureFlusher::CaptureFlusher(asio::any_io_executor ex, Syncs syncs, std::chrono::milliseconds every)
    : shared_(std::make_shared<Shared>()) {
    shared_->syncs = std::move(syncs);
    shared_->every = every;
    asio::co_spawn(ex, flush_while_running(shared_), asio::detached);
}

CaptureFlusher::~CaptureFlusher() { shared_->stopped = true; }

#pragma GCC diagnostic pop

} // namespace quorvane::infrastructure::ffmpeg
