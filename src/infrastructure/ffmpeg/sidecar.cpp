/*
 * Turns a program name into a running child process. Both public starters pass their name and
 * arguments to one coroutine, which resolves the program through the application handle, spawns it
 * and puts that name in front of either failure, so a caller's error text shows which of the two
 * programs could not be run.
 */
#include "infrastructure/ffmpeg/sidecar.hpp"

namespace quorvane::infrastructure::ffmpeg {

namespace {

boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_sidecar(
    platform::AppHandle app, std::string name, std::vector<std::string> args, process::SpawnOptions options) {
    const auto program = app->resolve_sidecar(name);
    if (!program) co_return domain::infra(name + " sidecar: binaries/" + name + " is not installed beside the executable");
    auto child = co_await process::spawn(*program, std::move(args), options);
    if (!child) co_return domain::infra(name + " spawn: " + child.error());
    co_return std::move(*child);
}

} // namespace

boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_ffmpeg(
    platform::AppHandle app, std::vector<std::string> args, process::SpawnOptions options) {
    co_return co_await spawn_sidecar(std::move(app), "ffmpeg", std::move(args), options);
}

boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_ffprobe(
    platform::AppHandle app, std::vector<std::string> args) {
    // Default spawn options: unlike with ffmpeg, callers have no way to pass their own.
    co_return co_await spawn_sidecar(std::move(app), "ffprobe", std::move(args), {});
}

} // namespace quorvane::infrastructure::ffmpeg
