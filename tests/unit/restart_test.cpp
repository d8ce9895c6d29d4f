// Restarting the program: a relaunch runs the same executable with the same
// arguments, and a running capture is stopped and kept before it.

#include "application/use_cases/keep_recording.hpp"
#include "fixtures/saved_clips.hpp"
#include "infrastructure/process/relaunch.hpp"
#include "base/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Drives the restart path with in-memory fakes and the relaunch path with real processes. A fake
// recorder and a clip store are handed to the restart code with a relaunch callback, which notes
// what had been stopped and saved at the moment it was called. The process tests spawn a helper,
// fork this test program or start a foreign one, then judge the result by log text, outcome and
// elapsed time. Time checks leave slack for scheduling, and spawned or forked children are reaped
// by the test that made them.
extern char** environ;

namespace fs = std::filesystem;
using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// A file that does not exist yet reads as an empty string, so the log can be polled before its
// first line is written.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A recorder whose capture runs until stop() is called; stopping takes a
// while, as finalising a video file does.
class SlowRecorder final : public domain::RecorderPort {
public:
    // Atomic because tests clear it from a second thread while the code under test reads it.
    std::atomic<bool> running{true};
    std::atomic<int> stops{0};
    bool fail_stop = false;
    domain::Task<domain::Unit> start(std::string, domain::StudioSettings) override {
        co_return domain::Unit{};
    }
    // Each call is counted, even one that fails. The failing path leaves `running` true, and the
    // normal path clears it only after the 200 ms pause, so a relaunch that did not wait for the
    // stop would still see a running capture.
    domain::Task<std::optional<domain::StoppedRecording>> stop() override {
        ++stops;
        if (fail_stop) co_return domain::infra("ffmpeg did not answer");
        co_await base::blocking([] { std::this_thread::sleep_for(200ms); });
        running = false;
        domain::StoppedRecording s;
        s.match_id = "EUW1_7001";
        s.duration_s = 1200;
        s.size_bytes = 123456;
        // Milliseconds, unlike the duration: 1201000 - 1000 = 1200000 ms, which matches the 1200 s
        // above.
        s.started_at = 1000;
        s.ended_at = 1201000;
        co_return std::optional<domain::StoppedRecording>(s);
    }
    domain::RecordingState recording_state() override {
        domain::RecordingState st;
        st.running = running;
        // The match id is reported only while the capture runs; afterwards the state carries none.
        if (running) st.match_id = "EUW1_7001";
        return st;
    }
    domain::Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::optional<std::uint64_t>{}; }
};

using quorvane::testing::SavedClips;

} // namespace

TEST(Relaunch, TheProgramRunsAgainWithTheSameArguments) {
    const fs::path helper = fs::path(QUORVANE_BINARY_DIR) / "relaunch_recorder";
    ASSERT_TRUE(fs::exists(helper)) << helper;
    const fs::path log = fs::temp_directory_path() / ("quorvane-relaunch-" + std::to_string(::getpid()) + ".log");
    fs::remove(log);
    ::setenv("RELAUNCH_LOG", log.c_str(), 1);
    // Replaced for the relaunched run alone, never added twice.
    ::setenv("RELAUNCH_MARK", "first", 1);

    // The space, the empty string and the non-ASCII letter would be split, dropped or altered if
    // the arguments were rejoined into a command line on the way.
    std::vector<std::string> args = {helper.string(), "--flag", "two words", "", "é"};
    std::vector<char*> argv;
    // The pointers refer to the strings inside `args`, so that vector must stay unchanged until
    // the spawn is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_all(log);

    // The two tabs in a row enclose the empty argument, and \xC3\xA9 is the UTF-8 form of é.
    const std::string run = "run\t--flag\ttwo words\t\t\xC3\xA9\tmark=";
    const std::string expected = run + "first\n" + run + "relaunched\n";
    // Waiting for the first process does not guarantee that the second line is written, so the log
    // is polled for up to 100 x 50 ms = 5 s. Comparing the whole text also rides out a
    // half-written line.
    for (int i = 0; i < 100 && read_all(log) != expected; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(read_all(log), expected);
    fs::remove(log);
    ::unsetenv("RELAUNCH_MARK");

    auto missing = infrastructure::process::launch("/nonexistent/quorvane", {"quorvane"});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

TEST(Restart, WaitsForTheRunningCaptureToBeStoppedAndKept) {
    auto recorder = std::make_shared<SlowRecorder>();
    auto clips = std::make_shared<SavedClips>();
    application::CapturePorts ports{recorder, clips};
    // Both values start as the opposite of what is expected, so a relaunch that is never called
    // fails the checks below.
    bool running_at_relaunch = true;
    std::size_t clips_at_relaunch = 0;
    auto relaunch = [&]() -> std::expected<void, std::string> {
        running_at_relaunch = recorder->running;
        clips_at_relaunch = clips->saved.size();
        return {};
    };
    auto r = base::run_sync(application::restart_keeping_capture(ports, relaunch));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_FALSE(running_at_relaunch);
    ASSERT_EQ(clips_at_relaunch, 1u);
    EXPECT_EQ(clips->saved[0].match_id, "EUW1_7001");
    // No watched match is given here, so the number comes from the clip id: EUW1_7001 gives 7001.
    EXPECT_EQ(clips->saved[0].game_id, 7001);
    EXPECT_EQ(clips->saved[0].duration_s, 1200u);
    EXPECT_EQ(clips->saved[0].source, domain::ClipSource::Recorded);

    // Without a capture: straight to the relaunch, nothing stopped.
    int relaunches = 0;
    // The same ports serve again: the first restart's stop has cleared `running`, so this call
    // finds no capture and the stop count stays at 1.
    auto counted = [&]() -> std::expected<void, std::string> {
        ++relaunches;
        return {};
    };
    ASSERT_TRUE(base::run_sync(application::restart_keeping_capture(ports, counted)));
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(recorder->stops, 1);

    // A capture that cannot be stopped keeps the program running.
    auto stuck = std::make_shared<SlowRecorder>();
    stuck->fail_stop = true;
    application::CapturePorts stuck_ports{stuck, clips};
    auto refused = base::run_sync(application::restart_keeping_capture(stuck_ports, counted));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("restart refused: the running capture could not be stopped"), std::string::npos);
    // Still 1 from the restart before: the refused one never reached the callback.
    EXPECT_EQ(relaunches, 1);
}

// The watcher's match of the capture lends the clip its game id and events.
TEST(Restart, TheWatchedMatchKeepsItsGameIdAndTimeline) {
    auto recorder = std::make_shared<SlowRecorder>();
    auto clips = std::make_shared<SavedClips>();
    auto watched = std::make_shared<domain::WatchedMatchSlot>();
    domain::WatchedMatch match;
    match.clip_id = "EUW1_7001";
    // Deliberately not 7001, so the check below can tell the watched match's id from one parsed
    // out of the clip id.
    match.game_id = 9;
    watched->put(match);
    application::CapturePorts ports{recorder, clips, watched};
    auto r = base::run_sync(application::restart_keeping_capture(ports, [] { return std::expected<void, std::string>{}; }));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(clips->count(), 1u);
    EXPECT_EQ(clips->saved[0].game_id, 9);
    // Keeping the clip also empties the slot, so the match cannot be used for a later capture.
    EXPECT_FALSE(watched->snapshot());
}

TEST(Restart, AnInstallWaitsUntilTheCaptureEnds) {
    auto recorder = std::make_shared<SlowRecorder>();
    std::thread ender([&] {
        std::this_thread::sleep_for(300ms);
        recorder->running = false;
    });
    const auto begin = std::chrono::steady_clock::now();
    base::run_sync(application::wait_for_capture_end(recorder, 20ms));
    const auto waited = std::chrono::steady_clock::now() - begin;
    ender.join();
    EXPECT_FALSE(recorder->running);
    // Less than the 300 ms sleep, because the thread may have begun sleeping before `begin` was
    // taken.
    EXPECT_GE(waited, 250ms);
    EXPECT_EQ(recorder->stops, 0) << "waiting never stops the capture";
}

// A stop under way elsewhere (the watcher's at a match's end) has taken the
// capture, so nothing runs any more, but its clip is not saved yet: the
// restart waits for it, up to its limit.
TEST(Restart, WaitsForAStopUnderWayToSaveItsClip) {
    struct Case {
        const char* name;
        std::chrono::milliseconds stop_takes, limit;
        std::size_t clips_at_relaunch;
    };
    // In the first case the clip is saved after 400 ms, well within 5 s, so the relaunch sees one
    // clip. In the second the limit of 200 ms runs out long before the 3 s stop, so it sees none.
    for (const Case c : {Case{"finished in time", 400ms, 5s, 1}, Case{"past the limit", 3s, 200ms, 0}}) {
        auto recorder = std::make_shared<SlowRecorder>();
        auto clips = std::make_shared<SavedClips>();
        std::promise<void> taken, release;
        std::thread watcher([&] {
            // Made before `running` is cleared, so there is no moment at which the capture looks
            // ended with no stop under way. It lives to the end of the lambda and so covers the
            // saving of the clip too.
            const domain::RecorderPort::StopUnderWay under_way(*recorder);
            recorder->running = false;
            taken.set_value();
            // Ends after `stop_takes` or as soon as `release` is set, so the second case need not
            // sit out its 3 s once the restart has returned.
            release.get_future().wait_for(c.stop_takes);
            domain::ClipMetadata clip;
            clip.match_id = "EUW1_7001";
            (void)clips->save_clip(clip);
        });
        // Without this the restart could find the capture still running and stop it itself.
        taken.get_future().wait();
        // Matches neither expected count, so a callback that was never called shows up.
        std::size_t clips_at_relaunch = 99;
        const auto begin = std::chrono::steady_clock::now();
        auto r = base::run_sync(application::restart_keeping_capture(
            application::CapturePorts{recorder, clips},
            [&]() -> std::expected<void, std::string> {
                clips_at_relaunch = clips->count();
                return {};
            },
            c.limit));
        const auto waited = std::chrono::steady_clock::now() - begin;
        release.set_value();
        watcher.join();
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(clips_at_relaunch, c.clips_at_relaunch) << c.name;
        // For the second case this means under 1.2 s, which a restart that waited out the 3 s stop
        // would miss.
        EXPECT_LT(waited, c.limit + 1s) << c.name;
        EXPECT_EQ(recorder->stops, 0) << c.name;
    }
}

TEST(Restart, GameIdOfClipIds) {
    // A suffix of -2 is accepted and -1 is not. An id without digits after the underscore, or with
    // anything else mixed in, gives no game id.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"EUW1_7001", 7001}, {"EUW1_7001-2", 7001}, {"EUW1_7001-1", std::nullopt}, {"AUTO-1700000000", std::nullopt}, {"MANUAL-1", std::nullopt},
        {"EUW1_", std::nullopt}, {"EUW1_12x", std::nullopt}, {"IMPORT-5", std::nullopt}};
    for (const auto& [id, game] : cases) EXPECT_EQ(application::game_id_of_clip(id), game) << id;
}

namespace {

namespace proc = quorvane::infrastructure::process;

// A copy of this very program (the test) that ends after `life`; it stays
// our zombie until reaped, which counts as ended.
pid_t copy_of_ourselves(std::chrono::milliseconds life) {
    // The child runs the same executable, which is what makes it count as a copy. It leaves
    // through _exit, so it neither runs the test program's exit handlers nor flushes its copied
    // output buffers. A failed fork returns -1 to the caller.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::usleep(static_cast<useconds_t>(life.count() * 1000));
        ::_exit(0);
    }
    return pid;
}

// Passes the id the way a relaunched program receives it, through the environment, and checks on
// every call that the variable is gone afterwards, whatever the outcome.
std::optional<proc::PreviousCopy> wait_with(const std::string& value, std::chrono::milliseconds limit) {
    ::setenv(proc::kReplacesVariable, value.c_str(), 1);
    auto out = proc::wait_for_previous_copy(limit);
    EXPECT_EQ(std::getenv(proc::kReplacesVariable), nullptr) << "the variable must not reach children";
    return out;
}

} // namespace

TEST(PreviousCopy, TheNewCopyWaitsForTheOldOneAndOnlyForIt) {
    ::unsetenv(proc::kReplacesVariable);
    EXPECT_FALSE(proc::wait_for_previous_copy(1s)) << "not started by a restart";

    // The old copy ends 300 ms later.
    const pid_t old_copy = copy_of_ourselves(300ms);
    // Stops here on a failed fork, before -1 could be used as a process id.
    ASSERT_GT(old_copy, 0);
    auto ended = wait_with(std::to_string(old_copy), 10s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, proc::PreviousCopy::Outcome::Ended);
    EXPECT_EQ(ended->pid, old_copy);
    EXPECT_GE(ended->waited, 250ms);
    EXPECT_LT(ended->waited, 5s);
    ::waitpid(old_copy, nullptr, 0);

    // The wait is bounded.
    const pid_t stuck = copy_of_ourselves(3s);
    auto bounded = wait_with(std::to_string(stuck), 200ms);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->outcome, proc::PreviousCopy::Outcome::StillRuns);
    EXPECT_GE(bounded->waited, 200ms);
    ::kill(stuck, SIGKILL);
    ::waitpid(stuck, nullptr, 0);

    // A process of another program is not waited for (a reused id).
    pid_t other = 0;
    // Writable arrays, since posix_spawn takes its arguments as non-const char pointers.
    char sleep_path[] = "/bin/sleep";
    char seconds[] = "5";
    char* argv[] = {sleep_path, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&other, sleep_path, nullptr, nullptr, argv, environ), 0);
    auto foreign = wait_with(std::to_string(other), 10s);
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->outcome, proc::PreviousCopy::Outcome::Ended);
    // The sleep lasts 5 s and the limit is 10 s, so returning within 1 s shows that the process
    // was told apart by its program, not merely found alive.
    EXPECT_LT(foreign->waited, 1s);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    // Only a process id of another process.
    for (const std::string& bad : std::vector<std::string>{"", "abc", "0", "1", "-5", "+42", "042", "12x", "99999999999", " 42",
                                  std::to_string(::getpid())}) {
        // The id must be plain decimal without sign, space, leading zero or trailing text, must
        // fit a process id, and must be greater than 1. Our own id is refused as well, since
        // waiting for ourselves could only run into the limit.
        auto invalid = wait_with(bad, 10s);
        ASSERT_TRUE(invalid) << bad;
        EXPECT_EQ(invalid->outcome, proc::PreviousCopy::Outcome::Invalid) << bad;
    }
}
