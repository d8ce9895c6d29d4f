/*
 * Cuts a span out of a video by running ffmpeg through posix_spawn. extract prepares the folder,
 * the absolute paths and the program, then hands run_to_exit to the blocking pool, because that
 * function blocks its thread until ffmpeg has ended.
 */
#include "infrastructure/ffmpeg/stream_copy_cut.hpp"

#include "lib/runtime.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; the child is given the same environment.
extern char** environ;

namespace quorvane::infrastructure::ffmpeg {

namespace fs = std::filesystem;

namespace {

// Runs `program` with `args`, its standard streams on /dev/null, and waits
// for it. The exit code, or the error text of a spawn that failed; -1 for a
// process that did not exit on its own (a signal).
std::expected<int, std::string> run_to_exit(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text;
    argv_text.push_back(program.string());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once argv_text is complete, since a later push_back could move
    // the strings and leave them dangling.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does no PATH search, and it returns its error number instead of setting errno,
    // so the text below is made from rc.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::unexpected(std::string(std::strerror(rc)));

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal that interrupts the wait is no result, so the wait is repeated; any other
        // failure gives -1.
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::vector<std::string> stream_copy_arguments(const fs::path& source, const fs::path& destination, double start_s,
                                               double end_s) {
    // Both times stand before -i and so are positions in the source: 12.5 and 20 give "-ss 12.500
    // -to 20.000", a span of about 7.5 s. -y lets ffmpeg replace an existing destination without
    // asking.
    return {"-y",   "-ss", fmt::format("{:.3f}", start_s), "-to", fmt::format("{:.3f}", end_s), "-i",
            source.string(), "-c", "copy", "-avoid_negative_ts", "make_zero", destination.string()};
}

domain::Task<domain::Unit> StreamCopyExtractor::extract(const fs::path& source_ref, const fs::path& destination_ref,
                                                        double start_s, double end_s) {
    // Copies: the references may not outlive the first suspension.
    const fs::path source = source_ref;
    const fs::path destination = destination_ref;
    std::error_code ec;
    if (destination.has_parent_path()) {
        fs::create_directories(destination.parent_path(), ec);
        if (ec) co_return domain::infra("create event dir: " + ec.message());
    }
    const fs::path abs_source = fs::absolute(source, ec);
    // Skipped after a first failure, because a success here would clear ec.
    const fs::path abs_destination = ec ? fs::path() : fs::absolute(destination, ec);
    if (ec) co_return domain::infra("ffmpeg extract failed for " + destination.string());

    const auto program = app_->resolve_sidecar("ffmpeg");
    if (!program) co_return domain::infra("ffmpeg sidecar: ffmpeg cannot be found beside the program");
    const auto args = stream_copy_arguments(abs_source, abs_destination, start_s, end_s);
    // The lambda may capture by reference, since program and args live in this coroutine's frame
    // while it is suspended.
    auto exit = co_await lib::blocking([&] { return run_to_exit(*program, args); });
    if (!exit) co_return domain::infra("ffmpeg spawn: " + exit.error());
    // An ffmpeg ended by a signal arrives as -1 and fails here too.
    if (*exit != 0) co_return domain::infra("ffmpeg extract failed for " + destination.string());
    co_return domain::Unit{};
}

} // namespace quorvane::infrastructure::ffmpeg
