#pragma once
// Child processes of our own: a program started with its three standard
// streams piped, its output delivered as a stream of events, its standard
// input writable, and SIGKILL.
//
// What every child gets, whoever starts it:
// - the program is run directly with execve: the arguments are passed as
//   bytes, one per argv slot, never through a shell;
// - it inherits descriptors 0-2 only (its pipes, and one more when asked), an
//   empty signal mask and
//   default signal dispositions, and the process's environment;
// - it runs in a process group of its own, so a Ctrl-C in the terminal
//   reaches only this program, which then stops its children in order;
// - it receives SIGINT when this program dies (PR_SET_PDEATHSIG; ffmpeg
//   finalises its file on SIGINT). The parent-death signal follows the thread
//   that forked, so every fork happens on one spawner thread that lives as
//   long as the process. When the process dies, the kernel hands the child
//   to each of our other threads in turn and sends the signal again at each
//   one; a child that must see it once is started guarded (SpawnOptions);
// - both output pipes are read for its whole life, as fast as the holder of
//   its handle takes the events (a reader that falls behind holds the child
//   up, see kMaxQueuedEvents), and drained once nobody holds the handle; it
//   is reaped once it ends, also after a kill.
//
// SIGPIPE is ignored for the whole process from the first spawn on: writing
// to a child that has gone away gives EPIPE, never the end of the program.

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace quorvane::infrastructure::process {

enum class OutputStream { Stdout, Stderr };

// One line of output, without its terminator. Lines end at "\n", "\r" or
// "\r\n" (progress lines of ffmpeg end in "\r"); a line longer than
// kMaxLineBytes is delivered in pieces of that size. The bytes are as the
// child wrote them (not necessarily UTF-8).
struct OutputLine {
    OutputStream stream = OutputStream::Stdout;
    std::string bytes;
};
// A pipe that failed while being read; the stream goes on with the others.
struct ProcessError {
    std::string message;
};
// The last event: the exit code, or none when a signal ended the child.
struct Terminated {
    std::optional<int> exit_code;
};
using ProcessEvent = std::variant<OutputLine, ProcessError, Terminated>;

inline constexpr std::size_t kMaxLineBytes = 16 * 1024;
// Events kept for a reader that does not keep up. Beyond this the pipes are
// not read until the reader has taken half of them: the child then waits to
// write, and no line is ever lost (a probe's long listing, the output that
// tells when a capture began). Once nobody holds the handle, what the child
// writes is drained and dropped.
inline constexpr std::size_t kMaxQueuedEvents = 4096;

class ChildProcess {
public:
    struct State;
    explicit ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Dropping the handle neither signals nor waits: the child keeps running,
    // its pipes are still drained and it is still reaped.
    ~ChildProcess();

    pid_t pid() const;

    // The next event in arrival order; none once the stream has ended, which
    // it does right after Terminated. One reader at a time.
    boost::asio::awaitable<std::optional<ProcessEvent>> next_event();

    // Writes all of `bytes` to the child's standard input. The error is the
    // system's text ("Broken pipe" when the child is gone).
    boost::asio::awaitable<std::expected<void, std::string>> write_stdin(std::string bytes);

    // Closes the child's standard input: it reads the end of its input.
    void close_stdin();

    // Sends SIGKILL. Safe at any time: a child that has already been reaped
    // is never confused with another process that got its number.
    std::expected<void, std::string> kill();

private:
    std::shared_ptr<State> state_;
};

struct SpawnOptions {
    // A descriptor of ours that the child inherits under the same number (a
    // lock it holds for as long as it runs, even once we are gone); -1: none.
    int inherited_fd = -1;
    // Started behind a guard process of one thread, which dies with us, so
    // that the child gets its SIGINT once when this program dies (see the
    // top) rather than once per thread of ours. Its exit is the child's;
    // kill() ends both.
    bool guarded = false;
};

// Starts `program` (an absolute path) with `args` after it. The error is the
// system's text for a program that cannot be started (missing, not
// executable, no memory); nothing is left running then. The events are
// produced on a strand of the awaiting coroutine's executor.
boost::asio::awaitable<std::expected<std::shared_ptr<ChildProcess>, std::string>> spawn(
    std::filesystem::path program, std::vector<std::string> args, SpawnOptions options = {});

// Runs a child to its end and collects what the callers of short-lived
// programs need: its exit code (none when killed by a signal, or when the
// stream ended without a termination) and its output lines of both streams
// in arrival order. Used by the tests and the benchmarks as well.
struct Completed {
    std::optional<int> exit_code;
    std::vector<OutputLine> lines;
    bool terminated = false;
    // Killed because it had not ended within its deadline (below).
    bool timed_out = false;
};
boost::asio::awaitable<Completed> run_to_end(std::shared_ptr<ChildProcess> child);

// The same, for a program that may hang (a stalled mount, a damaged file, a
// driver that never answers): once `deadline` has passed the child is
// killed, and what it wrote until then comes back with `timed_out` set.
boost::asio::awaitable<Completed> run_to_end(std::shared_ptr<ChildProcess> child,
                                             std::chrono::milliseconds deadline);

} // namespace quorvane::infrastructure::process
