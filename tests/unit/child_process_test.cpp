// The child-process layer: output lines, termination, standard input, kill,
// reaping, inherited descriptors, SIGPIPE, and children behind a guard.

#include "infrastructure/process/child_process.hpp"
#include "base/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace proc = quorvane::infrastructure::process;
using quorvane::base::run_sync;
using namespace std::chrono_literals;

namespace {

// The trailing "sh" becomes $0, so the first of `extra` is $1 in the script. A failed spawn
// throws, which fails the calling test before the missing child is used.
proc::Completed run_sh(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-c", script, "sh"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto child = run_sync(proc::spawn("/bin/sh", std::move(args)));
    if (!child) throw std::runtime_error(child.error());
    return run_sync(proc::run_to_end(*child));
}

std::vector<std::string> texts(const proc::Completed& done, proc::OutputStream which) {
    std::vector<std::string> out;
    for (const auto& l : done.lines)
        if (l.stream == which) out.push_back(l.bytes);
    return out;
}

// A zombie keeps its /proc entry until its parent waits for it, so a missing entry shows that the
// child was reaped, not merely that it ended.
bool process_gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Gone, or a zombie waiting for whoever adopted it.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

} // namespace

TEST(ChildProcess, SplitsLinesOnEveryTerminatorAndBoundsThem) {
    const std::string long_line(proc::kMaxLineBytes + 10, 'x');
    // Covers a lone \r, \r\n as one terminator, and \n\n as the end of "c" plus an empty line. On
    // stderr, "e2" has no terminator and must still come out as a line when the stream ends.
    const auto done = run_sh("printf 'a\\rb\\r\\nc\\n\\nd'; printf 'e1\\ne2' >&2; printf '%s\\n' \"$1\"; exit 3",
                             {long_line});
    EXPECT_TRUE(done.terminated);
    EXPECT_EQ(done.exit_code, 3);
    const auto out = texts(done, proc::OutputStream::Stdout);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4), (std::vector<std::string>{"a", "b", "c", ""}));
    // "d" has no terminator and runs into the long line, which comes in two
    // pieces: the bound, then the 11 bytes left.
    EXPECT_EQ(out[4].substr(0, 2), "dx");
    EXPECT_EQ(out[4].size(), proc::kMaxLineBytes);
    EXPECT_EQ(out[5], std::string(11, 'x'));
    EXPECT_EQ(texts(done, proc::OutputStream::Stderr), (std::vector<std::string>{"e1", "e2"}));
}

TEST(ChildProcess, InheritsOnlyItsThreeStreamsAndArgumentsAreBytes) {
    // The arguments reach the program as they are: no shell sees them.
    const auto done = run_sh("ls /proc/self/fd | sort -n | tr '\\n' ' '; printf '\\n%s\\n' \"$1\"", {"$(id) ; *"});
    const auto out = texts(done, proc::OutputStream::Stdout);
    ASSERT_EQ(out.size(), 2u);
    // 0-2, plus the one ls opens to list the folder.
    EXPECT_EQ(out[0], "0 1 2 3 ");
    EXPECT_EQ(out[1], "$(id) ; *");
}

TEST(ChildProcess, KillGivesNoExitCodeAndTheChildIsReaped) {
    auto child = run_sync(proc::spawn("/bin/sleep", {"30"}));
    ASSERT_TRUE(child);
    // Taken while the child is still unreaped, for the /proc check afterwards.
    const pid_t pid = (*child)->pid();
    ASSERT_TRUE((*child)->kill());
    const auto done = run_sync(proc::run_to_end(*child));
    EXPECT_TRUE(done.terminated);
    EXPECT_EQ(done.exit_code, std::nullopt);
    EXPECT_TRUE(process_gone(pid)) << "a zombie is left";
    // The number may belong to somebody else now: killing again is refused.
    EXPECT_FALSE((*child)->kill());
}

TEST(ChildProcess, ADeadlineKillsAChildThatOutlivesItAndSparesOneThatEndsInTime) {
    auto hung = run_sync(proc::spawn("/bin/sh", {"-c", "echo started; exec sleep 30"}));
    ASSERT_TRUE(hung);
    const pid_t pid = (*hung)->pid();
    const auto begin = std::chrono::steady_clock::now();
    const auto late = run_sync(proc::run_to_end(*hung, 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_TRUE(late.timed_out);
    EXPECT_TRUE(late.terminated);
    EXPECT_EQ(late.exit_code, std::nullopt);
    EXPECT_EQ(texts(late, proc::OutputStream::Stdout), std::vector<std::string>{"started"});
    EXPECT_TRUE(process_gone(pid)) << "the child outlived its deadline";

    auto quick = run_sync(proc::spawn("/bin/sh", {"-c", "echo done; exit 4"}));
    ASSERT_TRUE(quick);
    const auto in_time = run_sync(proc::run_to_end(*quick, 10s));
    EXPECT_FALSE(in_time.timed_out);
    EXPECT_EQ(in_time.exit_code, 4);
    EXPECT_EQ(texts(in_time, proc::OutputStream::Stdout), std::vector<std::string>{"done"});
}

// A reader that falls far behind (here: one that reads nothing until the
// child can write no more) still gets every line once, in order: the child
// waits on its full pipe instead of having lines dropped, and a handle that
// is let go drains it again.
TEST(ChildProcess, AReaderThatFallsBehindLosesNoLine) {
    const auto blocked_or_ended = [](pid_t pid) {
        return [pid] {
            std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
            std::string where;
            std::getline(wchan, where);
            return where.find("pipe_write") != std::string::npos || ended(pid);
        };
    };
    // Once seen, the state counts: a blocked writer runs again for a moment
    // each time the pipe is read.
    const auto wait_for = [](auto condition) {
        for (int i = 0; i < 3000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    auto child = run_sync(proc::spawn("/bin/sh", {"-c", "exec seq 1 100000"}));
    ASSERT_TRUE(child);
    ASSERT_TRUE(wait_for(blocked_or_ended((*child)->pid())));
    const auto done = run_sync(proc::run_to_end(*child));
    EXPECT_EQ(done.exit_code, 0);
    const auto out = texts(done, proc::OutputStream::Stdout);
    ASSERT_EQ(out.size(), 100000u);
    EXPECT_EQ(out.front(), "1");
    EXPECT_EQ(out[4096], "4097");
    EXPECT_EQ(out.back(), "100000");

    // Nobody holds this one: it writes to its end and is reaped.
    auto dropped = run_sync(proc::spawn("/bin/sh", {"-c", "exec seq 1 100000"}));
    ASSERT_TRUE(dropped);
    const pid_t pid = (*dropped)->pid();
    ASSERT_TRUE(wait_for(blocked_or_ended(pid)));
    dropped->reset();
    EXPECT_TRUE(wait_for([pid] { return process_gone(pid); })) << "an abandoned child was left blocked";
}

TEST(ChildProcess, StdinReachesTheChildAndAWriteToADeadOneIsAnError) {
    // `read` returns at the newline, so the script goes on without needing its input closed.
    auto cat = run_sync(proc::spawn("/bin/sh", {"-c", "read line; echo \"got $line\""}));
    ASSERT_TRUE(cat);
    ASSERT_TRUE(run_sync((*cat)->write_stdin("q\n")));
    const auto done = run_sync(proc::run_to_end(*cat));
    EXPECT_EQ(texts(done, proc::OutputStream::Stdout), std::vector<std::string>{"got q"});

    auto gone = run_sync(proc::spawn("/bin/true", {}));
    ASSERT_TRUE(gone);
    run_sync(proc::run_to_end(*gone));
    // Without SIGPIPE ignored this would end the test program.
    const auto written = run_sync((*gone)->write_stdin(std::string(1 << 17, 'q')));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Broken pipe");
}

TEST(ChildProcess, AProgramThatCannotStartIsAnErrorAndLeavesNothing) {
    auto missing = run_sync(proc::spawn("/nonexistent/ffmpeg", {}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    // The path exists but is a folder, which can't be executed, so this takes a different failure
    // from the missing file above.
    auto folder = run_sync(proc::spawn("/tmp", {}));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Permission denied");
}

TEST(ChildProcess, AGrandchildHoldingThePipesDoesNotHoldTheTermination) {
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the output pipes and keeps them open for 30 seconds. Waiting
    // for end of file would take that long, so the 20-second limit below tells that apart from
    // ending with the shell itself.
    const auto done = run_sh("sleep 30 & echo started");
    EXPECT_TRUE(done.terminated);
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_EQ(texts(done, proc::OutputStream::Stdout), std::vector<std::string>{"started"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(ChildProcess, AGuardedChildEndsAsItsProgramEndsKeepsItsDescriptorAndDiesWithItsGuard) {
    // The guarded program's exit code, output and one inherited descriptor
    // (at its own number) are what an unguarded one would have.
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fd = ::fcntl(opened, F_DUPFD_CLOEXEC, 10);
    ::close(opened);
    ASSERT_GE(fd, 10);
    auto child = run_sync(proc::spawn("/bin/sh", {"-c", "ls /proc/self/fd | sort -n | tr '\\n' ' '; exit 5"},
                                      proc::SpawnOptions{.inherited_fd = fd, .guarded = true}));
    ::close(fd);
    ASSERT_TRUE(child) << child.error();
    auto done = run_sync(proc::run_to_end(*child));
    EXPECT_EQ(done.exit_code, 5);
    const auto out = texts(done, proc::OutputStream::Stdout);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "0 1 2 3 " + std::to_string(fd) + " ") << "ls's own, and the inherited one";

    // The program runs as the guard's child; a kill ends both.
    auto sleeper = run_sync(proc::spawn("/bin/sh", {"-c", "echo $$; exec sleep 600"}, proc::SpawnOptions{.guarded = true}));
    ASSERT_TRUE(sleeper);
    auto first = run_sync((*sleeper)->next_event());
    ASSERT_TRUE(first && std::holds_alternative<proc::OutputLine>(*first));
    const pid_t program = std::stoi(std::get<proc::OutputLine>(*first).bytes);
    EXPECT_NE(program, (*sleeper)->pid());
    ASSERT_TRUE((*sleeper)->kill());
    done = run_sync(proc::run_to_end(*sleeper));
    EXPECT_EQ(done.exit_code, std::nullopt);
    for (int i = 0; i < 100 && !ended(program); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ended(program)) << "the guarded program outlived the kill";
}
