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
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace quorvane;
using namespace std::chrono_literals;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A recorder whose capture runs until stop() is called; stopping takes a
// while, as finalising a video file does.
class SlowRecorder final : public domain::RecorderPort {
public:
    std::atomic<bool> running{true};
    std::atomic<int> stops{0};
    bool fail_stop = false;
    domain::Task<domain::Unit> start(std::string, domain::StudioSettings) override {
        co_return domain::Unit{};
    }
    domain::Task<std::optional<domain::StoppedRecording>> stop() override {
        ++stops;
        if (fail_stop) co_return domain::infra("ffmpeg did not answer");
        co_await base::blocking([] { std::this_thread::sleep_for(200ms); });
        running = false;
        domain::StoppedRecording s;
        s.match_id = "EUW1_7001";
        s.duration_s = 1200;
        s.size_bytes = 123456;
        s.started_at = 1000;
        s.ended_at = 1201000;
        co_return std::optional<domain::StoppedRecording>(s);
    }
    domain::RecordingState recording_state() override {
        domain::RecordingState st;
        st.running = running;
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

    std::vector<std::string> args = {helper.string(), "--flag", "two words", "", "é"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_all(log);

    const std::string one = "run\t--flag\ttwo words\t\t\xC3\xA9\n";
    for (int i = 0; i < 100 && read_all(log) != one + one; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(read_all(log), one + one);
    fs::remove(log);

    auto missing = infrastructure::process::launch("/nonexistent/quorvane", {"quorvane"});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

TEST(Restart, WaitsForTheRunningCaptureToBeStoppedAndKept) {
    auto recorder = std::make_shared<SlowRecorder>();
    auto clips = std::make_shared<SavedClips>();
    application::CapturePorts ports{recorder, clips};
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
    EXPECT_EQ(clips->saved[0].game_id, 7001);
    EXPECT_EQ(clips->saved[0].duration_s, 1200u);
    EXPECT_EQ(clips->saved[0].source, domain::ClipSource::Recorded);

    // Without a capture: straight to the relaunch, nothing stopped.
    int relaunches = 0;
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
    EXPECT_EQ(relaunches, 1);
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
    EXPECT_GE(waited, 250ms);
    EXPECT_EQ(recorder->stops, 0) << "waiting never stops the capture";
}

TEST(Restart, GameIdOfClipIds) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"EUW1_7001", 7001}, {"EUW1_7001-2", 7001}, {"EUW1_7001-1", std::nullopt}, {"AUTO-1700000000", std::nullopt}, {"MANUAL-1", std::nullopt},
        {"EUW1_", std::nullopt}, {"EUW1_12x", std::nullopt}, {"IMPORT-5", std::nullopt}};
    for (const auto& [id, game] : cases) EXPECT_EQ(application::game_id_of_clip(id), game) << id;
}
