#pragma once
// ffmpeg and ffprobe as this program runs them: the programs declared as
// binaries/ffmpeg and binaries/ffprobe, installed beside the executable (never
// looked up on PATH), started through our child-process layer.

#include "domain/error.hpp"
#include "infrastructure/process/child_process.hpp"
#include "platform/application.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quorvane::infrastructure::ffmpeg {

// Fails with Infrastructure "ffmpeg sidecar: {}" when the program cannot be
// resolved and "ffmpeg spawn: {}" when it cannot be started.
boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_ffmpeg(
    platform::AppHandle app, std::vector<std::string> args, process::SpawnOptions options = {});

// ffprobe, declared as binaries/ffprobe beside ffmpeg; the same failures
// with "ffprobe" in their texts.
boost::asio::awaitable<domain::Result<std::shared_ptr<process::ChildProcess>>> spawn_ffprobe(
    platform::AppHandle app, std::vector<std::string> args);

} // namespace quorvane::infrastructure::ffmpeg
