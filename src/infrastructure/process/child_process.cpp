#include "infrastructure/process/child_process.hpp"
#include "base/try.hpp"
#include "base/files.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

extern char** environ;

namespace quorvane::infrastructure::process {

namespace asio = boost::asio;
using asio::use_awaitable;

namespace {

// Output still in the pipes after the child has ended belongs to it; a pipe
// kept open longer than this by a grandchild no longer holds the stream up.
constexpr auto kPipeGraceAfterExit = std::chrono::seconds(2);

std::string system_text(int err) { return std::error_code(err, std::generic_category()).message(); }

void ignore_sigpipe_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGPIPE, &sa, nullptr);
    });
}

// The one thread every fork happens on (see the header): never stopped.
asio::thread_pool& spawner_thread() {
    // Allocated without an owner, so no destructor joins the thread at exit. If this thread ended,
    // the kernel would send running children their parent-death signal.
    static auto* pool = new asio::thread_pool(1);
    return *pool;
}

using base::Fd;

// A pipe whose two ends are above 2, so that the child's dup2 onto 0-2
// never meets one of them already in place.
std::expected<std::pair<Fd, Fd>, int> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
    Fd ends[2]{Fd(fds[0]), Fd(fds[1])};
    for (Fd& end : ends) {
        if (end.get() > 2) continue;
        // Takes the lowest free descriptor from 3 up and keeps close-on-exec. For example, if the
        // process runs with descriptor 0 closed, pipe2 may hand out 0 as an end; it is then
        // replaced by a duplicate numbered 3 or more.
        const int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0) return std::unexpected(errno);
        end = Fd(moved);
    }
    return std::pair<Fd, Fd>(std::move(ends[0]), std::move(ends[1]));
}

struct RawChild {
    pid_t pid = -1;
    bool guarded = false;
    Fd pidfd, in, out, err;
};

// Between fork and exec only async-signal-safe calls.
// Closes every descriptor above 2 but `a` and `b` (either may be -1).
void close_all_but(int a, int b) {
    const int low = a > 2 && (b <= 2 || a < b) ? a : b > 2 ? b : -1;
    const int high = a > 2 && a != low ? a : b > 2 && b != low ? b : low;
    if (low < 0) {
        ::close_range(3, ~0U, 0);
        return;
    }
    if (low > 3) ::close_range(3, static_cast<unsigned>(low - 1), 0);
    if (high > low + 1) ::close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
    ::close_range(static_cast<unsigned>(high + 1), ~0U, 0);
}

// The guard between us and a guarded child: when we die it dies at once, so
// that the child gets its one parent-death signal from a process of one
// thread. (Its parent-death signal follows the thread that forked it: a
// child of ours would get one more at every thread of ours that dies on the
// way out, and ffmpeg gives up finishing its file at its fourth.) It then
// waits for the child and ends as the child ended.
[[noreturn]] void guard_child(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) ::_exit(127);
    }
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    ::kill(::getpid(), sig);
    ::_exit(128 + sig);
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* envp, pid_t parent, int in, int out,
                             int err, int report, int keep, bool guarded) {
    // Ignored signals stay ignored across execve, so without this reset the child would inherit
    // the SIGPIPE setting made by ignore_sigpipe_once().
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
    }
    // fork_exec() forks with all signals blocked, and the mask also survives execve. It is cleared
    // only after the dispositions are back to default.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int failure = 0;
    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, guarded ? SIGKILL : SIGINT) != 0) failure = errno;
    // The parent may have died before the parent-death signal was armed.
    if (failure == 0 && ::getppid() != parent) ::_exit(127);
    if (failure == 0 && guarded) {
        const pid_t guard = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            failure = errno;
        } else if (child > 0) {
            // The child has the pipes and the inherited descriptor; the
            // guard keeps none, so that their ends are the child's.
            close_all_but(-1, -1);
            guard_child(child);
        } else {
            if (::prctl(PR_SET_PDEATHSIG, SIGINT) != 0) failure = errno;
            if (failure == 0 && ::getppid() != guard) ::_exit(127);
        }
    }
    if (failure == 0 && (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)) failure = errno;
    if (failure == 0) {
        // Everything above 2 but the report pipe, which closes itself on exec,
        // and the inherited descriptor, which must not.
        close_all_but(report, keep);
        if (keep > 2 && ::fcntl(keep, F_SETFD, 0) != 0) failure = errno;
    }
    if (failure == 0) {
        ::execve(path, argv, envp);
        failure = errno;
    }
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
}

std::expected<RawChild, int> fork_exec(const std::filesystem::path& program, const std::vector<std::string>& args,
                                       int keep, bool guarded) {
    QV_TRY(in, make_pipe());
    QV_TRY(out, make_pipe());
    QV_TRY(err, make_pipe());
    QV_TRY(report, make_pipe());

    std::string path = program.string();
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(path);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* const* envp = environ;
    const pid_t parent = ::getpid();

    // No handler of ours may run in the child before its dispositions are reset.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
        exec_child(path.c_str(), argv.data(), envp, parent, in->first.get(), out->second.get(), err->second.get(),
                   report->second.get(), keep, guarded);
    }
    const int fork_errno = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return std::unexpected(fork_errno);

    in->first.reset();
    out->second.reset();
    err->second.reset();
    report->second.reset();
    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(report->first.get(), &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::unexpected(child_errno != 0 ? child_errno : ECHILD);
    }

    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        const int e = errno;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::unexpected(e);
    }
    RawChild child;
    child.pid = pid;
    child.guarded = guarded;
    child.pidfd = Fd(pidfd);
    child.in = std::move(in->second);
    child.out = std::move(out->first);
    child.err = std::move(err->first);
    return child;
}

} // namespace

struct ChildProcess::State {
    // The waiting reader's completion, bound to its own executor: the reader
    // never resumes inside push().
    using Handler = std::function<void(std::optional<ProcessEvent>)>;
    template <class H>
    static Handler bind_reader(H handler) {
        // std::function needs a copyable target and the completion handler may be move-only, so it
        // sits behind a shared_ptr. It is moved from when run, so the result may be called once
        // only.
        auto ex = asio::get_associated_executor(handler);
        auto shared = std::make_shared<H>(std::move(handler));
        return [ex, shared](std::optional<ProcessEvent> ev) {
            asio::post(ex, [shared, ev = std::move(ev)]() mutable { std::move(*shared)(std::move(ev)); });
        };
    }

    State(asio::any_io_executor ex, RawChild raw)
        : strand(asio::make_strand(ex)),
          pid(raw.pid),
          guarded(raw.guarded),
          pidfd(strand, raw.pidfd.release()),
          in(strand, raw.in.release()),
          out(strand, raw.out.release()),
          err(strand, raw.err.release()),
          grace(strand),
          room_out(strand),
          room_err(strand) {}

    asio::strand<asio::any_io_executor> strand;
    const pid_t pid;
    // Run behind a guard (see guard_child), in the guard's process group.
    const bool guarded;
    // Set once the child (the guard) has been reaped: its group may be gone.
    std::atomic<bool> reaped{false};
    asio::posix::stream_descriptor pidfd, in, out, err;
    asio::steady_timer grace;
    // What a pipe reader paused by a full queue waits on (one each: a wait
    // set up on a shared timer would cancel the other's).
    asio::steady_timer room_out, room_err;

    // Strand only.
    int parts_left = 3; // both pipes at their end, and the child reaped
    bool grace_over = false; // the child ended kPipeGraceAfterExit ago
    // Set by reap() before its part_done(), so it is final when the termination is pushed.
    std::optional<int> exit_code;

    // Shared with the reader.
    std::mutex mutex;
    std::deque<ProcessEvent> queue;
    bool ended = false;
    std::optional<Handler> waiter;
    // A pipe reader waits for the queue to empty.
    bool paused = false;
    // Nobody holds the handle any more: nobody will read what comes.
    bool abandoned = false;

    void push(ProcessEvent ev, bool last = false) {
        std::unique_lock lock(mutex);
        if (waiter) {
            Handler h = std::move(*waiter);
            waiter.reset();
            ended = last;
            lock.unlock();
            h(std::move(ev));
            return;
        }
        ended = last;
        if (abandoned && !last) return;
        queue.push_back(std::move(ev));
    }

    // The reader took events from the queue (mutex held): a paused pipe
    // reader goes on once half of it is free.
    static void taken_locked(const std::shared_ptr<State>& self) {
        if (!self->paused || self->queue.size() > kMaxQueuedEvents / 2) return;
        self->paused = false;
        wake_pipe_readers(self);
    }
    static void wake_pipe_readers(const std::shared_ptr<State>& self) {
        asio::post(self->strand, [self] {
            self->room_out.cancel();
            self->room_err.cancel();
        });
    }

    // Strand only. Returns once the queue has room (or nobody reads any
    // more): a reader that falls behind holds the child's output up in its
    // pipe, where the child waits to write, rather than lose any of it.
    static asio::awaitable<void> wait_for_room(std::shared_ptr<State> self, asio::steady_timer& room) {
        for (;;) {
            {
                const std::lock_guard lock(self->mutex);
                if (self->abandoned || self->queue.size() < kMaxQueuedEvents) co_return;
                self->paused = true;
            }
            // Woken (cancelled) by a post to this strand, which runs only
            // once this wait is set up.
            room.expires_at(asio::steady_timer::time_point::max());
            (void)co_await room.async_wait(asio::as_tuple(use_awaitable));
        }
    }

    // Called once by each of the three coroutines. The last call wakes reap() if it is waiting on
    // the timer, then ends the stream.
    void part_done() {
        if (--parts_left > 0) return;
        grace.cancel();
        push(Terminated{exit_code}, true);
    }

    // Coroutines of the strand; each holds the state for as long as it runs.
    static asio::awaitable<void> read_pipe(std::shared_ptr<State> self, OutputStream which) {
        auto& pipe = which == OutputStream::Stdout ? self->out : self->err;
        auto& room = which == OutputStream::Stdout ? self->room_out : self->room_err;
        std::array<char, 4096> buf;
        std::string line;
        bool after_cr = false;
        auto emit = [&] { self->push(OutputLine{which, std::exchange(line, {})}); };
        for (;;) {
            co_await wait_for_room(self, room);
            boost::system::error_code ec;
            std::size_t n = 0;
            if (self->grace_over) {
                // Past the grace after the child's end (this reader was held
                // up meanwhile): what the pipe holds now, without waiting for
                // a descendant that keeps it open.
                pipe.non_blocking(true, ec);
                if (!ec) n = pipe.read_some(asio::buffer(buf), ec);
                if (ec == asio::error::would_block || ec == asio::error::try_again) ec = asio::error::eof;
            } else {
                std::tie(ec, n) = co_await pipe.async_read_some(asio::buffer(buf), asio::as_tuple(use_awaitable));
            }
            for (std::size_t i = 0; i < n; ++i) {
                const char c = buf[i];
                if (c == '\n' && after_cr) {
                    after_cr = false;
                    continue;
                }
                after_cr = c == '\r';
                if (c == '\n' || c == '\r') {
                    emit();
                } else {
                    line.push_back(c);
                    if (line.size() == kMaxLineBytes) emit();
                }
            }
            if (ec) {
                if (ec != asio::error::eof && ec != asio::error::operation_aborted) self->push(ProcessError{ec.message()});
                break;
            }
        }
        if (!line.empty()) emit();
        boost::system::error_code ignored;
        pipe.close(ignored);
        self->part_done();
    }

    static asio::awaitable<void> reap(std::shared_ptr<State> self) {
        // Readable once the child has ended; any outcome of the wait is followed by
        // the reaping wait.
        (void)co_await self->pidfd.async_wait(asio::posix::stream_descriptor::wait_read,
                                              asio::as_tuple(use_awaitable));
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(self->pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r == self->pid && WIFEXITED(status)) self->exit_code = WEXITSTATUS(status);
        self->reaped = true;
        self->part_done();
        if (self->parts_left > 0) {
            self->grace.expires_after(kPipeGraceAfterExit);
            auto [timer_ec] = co_await self->grace.async_wait(asio::as_tuple(use_awaitable));
            if (!timer_ec) {
                self->grace_over = true;
                boost::system::error_code ignored;
                self->out.cancel(ignored);
                self->err.cancel(ignored);
            }
        }
    }
};

ChildProcess::~ChildProcess() {
    // Its pipes are still drained (see the header); what comes is dropped.
    const std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    state_->queue.clear();
    State::wake_pipe_readers(state_);
}

pid_t ChildProcess::pid() const { return state_->pid; }

asio::awaitable<std::optional<ProcessEvent>> ChildProcess::next_event() {
    auto s = state_;
    // Named, not a temporary of the co_await statement (g++ 12 would destroy
    // its captured handle twice).
    auto initiation = [s](auto handler) {
            std::unique_lock lock(s->mutex);
            if (!s->queue.empty()) {
                ProcessEvent ev = std::move(s->queue.front());
                s->queue.pop_front();
                State::taken_locked(s);
                lock.unlock();
                State::bind_reader(std::move(handler))(std::move(ev));
            } else if (s->ended) {
                lock.unlock();
                State::bind_reader(std::move(handler))(std::nullopt);
            } else {
                s->waiter.emplace(State::bind_reader(std::move(handler)));
            }
        };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::optional<ProcessEvent>)>(
        std::move(initiation), use_awaitable);
}

asio::awaitable<std::expected<void, std::string>> ChildProcess::write_stdin(std::string bytes) {
    auto s = state_;
    // `bytes` lives in the coroutine frame, so the buffer stays valid for the whole write.
    // async_write may take several steps, so await one call before starting the next or their
    // bytes may mix.
    auto [ec, n] = co_await asio::async_write(s->in, asio::buffer(bytes), asio::as_tuple(use_awaitable));
    if (ec) co_return std::unexpected(ec.message());
    co_return std::expected<void, std::string>{};
}

void ChildProcess::close_stdin() {
    auto s = state_;
    asio::post(s->strand, [s] {
        boost::system::error_code ignored;
        s->in.close(ignored);
    });
}

std::expected<void, std::string> ChildProcess::kill() {
    // The guard and the program it guards together; until the guard is
    // reaped its number is that of their group, and of nothing else.
    if (state_->guarded && !state_->reaped && ::kill(-state_->pid, SIGKILL) == 0) return {};
    if (::syscall(SYS_pidfd_send_signal, state_->pidfd.native_handle(), SIGKILL, nullptr, 0) != 0) {
        return std::unexpected(system_text(errno));
    }
    return {};
}

asio::awaitable<std::expected<std::shared_ptr<ChildProcess>, std::string>> spawn(std::filesystem::path program,
                                                                                 std::vector<std::string> args,
                                                                                 SpawnOptions options) {
    ignore_sigpipe_once();
    auto ex = co_await asio::this_coro::executor;
    auto fork_on_spawner = [&]() -> asio::awaitable<std::expected<RawChild, int>> { co_return fork_exec(program, args, options.inherited_fd, options.guarded); };
    auto raw = co_await asio::co_spawn(spawner_thread().get_executor(), fork_on_spawner, use_awaitable);
    if (!raw) co_return std::unexpected(system_text(raw.error()));
    auto state = std::make_shared<ChildProcess::State>(ex, std::move(*raw));
    asio::co_spawn(state->strand, ChildProcess::State::read_pipe(state, OutputStream::Stdout), asio::detached);
    asio::co_spawn(state->strand, ChildProcess::State::read_pipe(state, OutputStream::Stderr), asio::detached);
    asio::co_spawn(state->strand, ChildProcess::State::reap(state), asio::detached);
    co_return std::make_shared<ChildProcess>(std::move(state));
}

// ProcessError events are skipped. `terminated` tells a child killed by a signal (true, no exit
// code) from a stream that ended without a Terminated event (false).
asio::awaitable<Completed> run_to_end(std::shared_ptr<ChildProcess> child) {
    Completed done;
    while (auto ev = co_await child->next_event()) {
        if (auto* line = std::get_if<OutputLine>(&*ev)) {
            done.lines.push_back(std::move(*line));
        } else if (auto* t = std::get_if<Terminated>(&*ev)) {
            done.exit_code = t->exit_code;
            done.terminated = true;
        }
    }
    co_return done;
}

asio::awaitable<Completed> run_to_end(std::shared_ptr<ChildProcess> child, std::chrono::milliseconds deadline) {
    // The timer's handler holds its own references: it may run after this
    // frame has gone, as a cancelled no-op.
    auto passed = std::make_shared<std::atomic<bool>>(false);
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    timer.async_wait([child, passed](boost::system::error_code ec) {
        // A child already reaped ended on its own, just in time.
        if (!ec) *passed = child->kill().has_value();
    });
    Completed done = co_await run_to_end(child);
    timer.cancel();
    done.timed_out = passed->load();
    co_return done;
}

} // namespace quorvane::infrastructure::process
