/*
 * Starts ffmpeg in two steps, finding the sidecar program and then spawning it with the given
 * arguments. Each step has its own error text, so callers can pass the error on unchanged.
 */
#include "infrastructure/ffmpeg/sidecar.hpp"

namespace quorvane::infrastructure::ffmpeg {

boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_ffmpeg(
    platform::AppHandle app, std::vector<std::string> args) {
    const auto program = app->resolve_sidecar("ffmpeg");
    if (!program) co_return domain::infra("ffmpeg sidecar: binaries/ffmpeg is not installed beside the executable");
    auto child = co_await process::spawn(*program, std::move(args));
    if (!child) co_return domain::infra("ffmpeg spawn: " + child.error());
    co_return std::move(*child);
}

} // namespace quorvane::infrastructure::ffmpeg
