// The recorder, the encoder detection and the start and stop use cases over
// a fake ffmpeg (a shell script with one behaviour per test), and the
// recording commands' answers.

#include "application/use_cases/match_recording.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/ffmpeg/capture_flusher.hpp"
#include "infrastructure/ffmpeg/encoder_detect.hpp"
#include "infrastructure/ffmpeg/extractor.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"
#include "json/json.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"
#include "presentation/commands/studio.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace fs = std::filesystem;
namespace ff = quorvane::infrastructure::ffmpeg;
namespace app = quorvane::application;
using namespace quorvane::domain;
using quorvane::base::run_sync;
using namespace std::chrono_literals;

namespace {

// A file that is missing or cannot be opened reads as an empty string, with no error. runs()
// relies on this to count 0 before a fake has run.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every run of a fake appends a line to <dir>/calls; the capture fakes take
// the output path from their last argument.
constexpr const char* kLastArg = "for a; do out=$a; done\n";
// Ends with status 0 both on a line `q` and on the end of its input, so a fake built on it looks
// like an ffmpeg that finished properly, and it cannot outlive the pipe it reads from.
constexpr const char* kWaitForQ = "while read -r l; do [ \"$l\" = q ] && exit 0; done\nexit 0\n";

// A second of fragmented MP4 as the capture writes it, made once by the
// real ffmpeg beside the tests: what the fakes "record", so that the stop's
// indexed copy has a video to make whole.
const fs::path& sample_capture() {
    // The static runs the lambda once, on first use, and a throw leaves it to be tried again at
    // the next call. The folder is static as well, since a local TempDir would take the sample
    // away on return.
    static const fs::path sample = [] {
        static const quorvane::testing::TempDir dir{"quorvane-recorder-sample-"};
        const fs::path file = dir.path() / "sample.mp4";
        // The symbolic link /proc/self/exe gives the test program's own location, so the ffmpeg
        // beside it is taken whatever the working directory or PATH.
        const fs::path ffmpeg = fs::read_symlink("/proc/self/exe").parent_path() / "ffmpeg";
        // One second at 30 fps is 30 frames, and the tests expect a duration of exactly 1 from it.
        // A group of 15 frames puts a keyframe at each half second, and `frag_keyframe` starts a
        // new fragment there, so the sample has more than one.
        const std::string command = "'" + ffmpeg.string() +
                                    "' -nostdin -hide_banner -v error -y -f lavfi -i testsrc2=size=64x36:rate=30 -t 1 "
                                    "-c:v libx264 -g 15 -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov -f mp4 '" +
                                    file.string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make the sample capture");
        return file;
    }();
    return sample;
}

// Gives each test its own scratch folder, clips root and app, and a fake ffmpeg once fake() is
// called. DISPLAY belongs to the whole process, so it is saved before a test and put back after
// it; otherwise one test's value would leak into the next.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_ / "clips";
        app_ = std::make_shared<quorvane::testing::HeadlessApp>(dir_ / "data");
        // Copied into a string at once: the pointer from getenv may become invalid with the setenv
        // that follows.
        if (const char* d = std::getenv("DISPLAY")) saved_display_ = d;
        ::setenv("DISPLAY", ":199", 1); // the fakes never open it
        settings_.output_dir = root_.string();
        settings_.encoder = EncoderPreference::X264;
    }
    void TearDown() override {
        // An unset DISPLAY and an empty one are different states, so a variable that was missing
        // before the test is removed again instead of being set to an empty text.
        if (saved_display_) ::setenv("DISPLAY", saved_display_->c_str(), 1);
        else ::unsetenv("DISPLAY");
    }

    // Installs a fake ffmpeg whose body is `script`.
    void fake(const std::string& script) {
        // The `run` line is written before the script's body, so even a fake that exits at once is
        // counted. Calling this again replaces the program but not the `calls` file, so the count
        // goes on over the whole test.
        const fs::path p = dir_ / "ffmpeg";
        // The stream is a temporary and closes at the end of this statement. That matters because
        // Linux can refuse to execute a file that is still open for writing.
        std::ofstream(p) << "#!/bin/sh\necho run >> '" << (dir_ / "calls").string() << "'\n" << script;
        fs::permissions(p, fs::perms::owner_all);
        app_->set_sidecar("ffmpeg", p);
    }
    std::size_t runs() const {
        const std::string calls = read_file(dir_ / "calls");
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), '\n'));
    }
    std::shared_ptr<ff::FfmpegRecorder> recorder(ff::RecorderOptions options = {}) {
        return std::make_shared<ff::FfmpegRecorder>(app_, std::move(options));
    }
    // Looks for a part of a line and polls for up to 200 times 25 ms, 5 seconds, because a line
    // about a child process may come after the call under test has returned. It gives false on
    // timeout and leaves the assertion to the caller.
    static bool wait_for_line(const quorvane::log::Capture& capture, const std::string& needle) {
        for (int i = 0; i < 200; ++i) {
            for (const auto& l : capture.lines())
                if (l.find(needle) != std::string::npos) return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

    // Declared first because `dir_` is initialised from it. Members are destroyed in reverse
    // order, so the folder is also removed last, after the app that uses it.
    quorvane::testing::TempDir scratch_{"quorvane-recorder-"};
    fs::path dir_ = scratch_.path(), root_;
    std::shared_ptr<quorvane::testing::HeadlessApp> app_;
    StudioSettings settings_;
    std::optional<std::string> saved_display_;
};

// The module name as it stands in the log lines; the tests compare it as text, so a changed log
// format shows up here.
constexpr const char* kRecorderModule = "quorvane_lib::infrastructure::ffmpeg::recorder";

} // namespace

TEST_F(RecorderTest, OneCaptureAtATimeAndItsStopFinalisesTheFile) {
    // The same script serves both runs: the capture copies the sample to full.mp4, and the indexed
    // copy after the stop writes the same sample to its own output. The size and the duration
    // therefore hold before and after the replacement.
    fake(std::string(kLastArg) + "cp '" + sample_capture().string() + "' \"$out\"\n" + kWaitForQ);
    quorvane::log::Capture capture;
    auto rec = recorder();
    settings_.resolution = Resolution::P720;
    settings_.fps = FrameRate::Fps30;
    ASSERT_TRUE(run_sync(rec->start("EUW1_1", settings_)));
    auto second = run_sync(rec->start("EUW1_2", settings_));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().display(), "infrastructure failure: recording already in progress");
    // The refusal has to come before the folder is made, or each rejected start would leave an
    // empty clip folder behind.
    EXPECT_FALSE(fs::exists(root_ / "EUW1_2"));

    const auto state = rec->recording_state();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.match_id, "EUW1_1");
    EXPECT_EQ(state.encoder, Encoder::X264);
    ASSERT_TRUE(state.started_at);

    // Settings changed during the capture do not change what it records.
    auto stopped = run_sync(rec->stop());
    // Two layers are checked: the call succeeded, and it had a capture to stop. Success with an
    // empty optional is the answer when nothing was running.
    ASSERT_TRUE(stopped && *stopped);
    const auto& s = **stopped;
    EXPECT_EQ(s.match_id, "EUW1_1");
    EXPECT_EQ(s.size_bytes, fs::file_size(root_ / "EUW1_1" / "full.mp4"));
    // As long as its video, whatever the clock says.
    EXPECT_EQ(s.duration_s, 1u);
    EXPECT_EQ(s.started_at, *state.started_at);
    EXPECT_GE(s.ended_at, s.started_at);
    EXPECT_EQ(s.resolution, Resolution::P720);
    EXPECT_EQ(s.fps, FrameRate::Fps30);
    // After a stop the state equals a default-constructed one, so no match id, start time or
    // encoder of the last capture shows through.
    EXPECT_EQ(rec->recording_state(), RecordingState{});
    // The capture, then the indexed copy that replaced its video.
    EXPECT_EQ(runs(), 2u);
    EXPECT_FALSE(fs::exists(root_ / "EUW1_1" / "full.indexing.mp4"));
    EXPECT_FALSE(fs::exists(root_ / "EUW1_1" / "capture.lock"));

    const fs::path output = fs::absolute(root_ / "EUW1_1" / "full.mp4");
    EXPECT_TRUE(wait_for_line(capture, "INFO " + std::string(kRecorderModule) +
                                           ": starting ffmpeg sidecar : encoder=X264 \u2192 " + output.string() +
                                           " target=\"studio.recorder\""));
    // `Some(0)` is an ffmpeg that left by itself with status 0; one ended by a signal has no exit
    // code and is logged as `None`.
    EXPECT_TRUE(wait_for_line(capture, "ffmpeg terminated : code=Some(0)"));
}

// Having nothing to stop or to bookmark is an ordinary answer: success with an empty optional and
// no log line. An error here would make callers report a failure where none happened.
TEST_F(RecorderTest, StopWithNothingRunningIsNoneAndSilent) {
    quorvane::log::Capture capture;
    auto rec = recorder();
    auto stopped = run_sync(rec->stop());
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(*stopped);
    auto bookmark = run_sync(rec->write_bookmark());
    ASSERT_TRUE(bookmark);
    EXPECT_FALSE(*bookmark);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(RecorderTest, AnFfmpegThatIgnoresQIsKilledAfterTheWait) {
    // `exec` turns the shell into the sleep, so killing the one known process leaves no child
    // behind. The sleep does not read its input, so `q` has no effect, and the ignored interrupt
    // signal stays ignored across the exec.
    fake(std::string(kLastArg) + "cp '" + sample_capture().string() + "' \"$out\"\ntrap '' INT\nexec sleep 600\n");
    quorvane::log::Capture capture;
    // Both waits are short because this fake hangs twice, first as the capture and then as the
    // indexed copy. The 300 ms appear as `0.3s` in the warning below.
    auto rec = recorder({.finalize_wait = 300ms, .index_wait = 300ms});
    ASSERT_TRUE(run_sync(rec->start("MANUAL-1", settings_)));
    // Stopped once the fake has written its video (a loaded machine runs
    // its cp late).
    std::error_code ec;
    // While the file is missing, file_size with an error code returns the largest possible value
    // instead of throwing. It cannot equal the sample's size, so the loop goes on, for at most
    // 1000 times 20 ms, 20 seconds.
    for (int i = 0; i < 1000 && fs::file_size(root_ / "MANUAL-1" / "full.mp4", ec) != fs::file_size(sample_capture());
         ++i)
        std::this_thread::sleep_for(20ms);
    auto stopped = run_sync(rec->stop());
    ASSERT_TRUE(stopped && *stopped);
    EXPECT_EQ((*stopped)->size_bytes, fs::file_size(sample_capture()));
    EXPECT_TRUE(wait_for_line(capture, "WARN " + std::string(kRecorderModule) +
                                           ": ffmpeg did not finalize within 0.3s, killing"));
    EXPECT_TRUE(wait_for_line(capture, "ffmpeg terminated : code=None"));
    // The indexed copy hangs as well: killed, and the video is kept as it was.
    EXPECT_TRUE(wait_for_line(capture, "failed: the copy took too long; the fragmented video is kept"));
    // The copy is written to a file of its own, full.indexing.mp4, and takes the video's place
    // only when complete. A copy killed halfway therefore costs nothing: the original is unchanged
    // byte for byte.
    EXPECT_EQ(read_file(root_ / "MANUAL-1" / "full.mp4"), read_file(sample_capture()));
    EXPECT_FALSE(fs::exists(root_ / "MANUAL-1" / "full.indexing.mp4"));
}

TEST_F(RecorderTest, AnFfmpegDeadBeforeTheStopEndsItAtOnce) {
    fake("exit 1\n");
    quorvane::log::Capture capture;
    // The wait is 60 s and the bound below 30 s, so a stop that waits out its timeout for a
    // process already dead cannot pass.
    auto rec = recorder({.finalize_wait = 60s});
    // The start succeeds although ffmpeg fails right after: it answers for the launch, and a later
    // death shows in the log and in the size of the video.
    ASSERT_TRUE(run_sync(rec->start("MANUAL-2", settings_)));
    ASSERT_TRUE(wait_for_line(capture, "ffmpeg terminated : code=Some(1)"));
    // Still the running capture until it is stopped.
    EXPECT_TRUE(rec->recording_state().running);
    const auto before = std::chrono::steady_clock::now();
    auto stopped = run_sync(rec->stop()); // "q" to a dead process: EPIPE, not SIGPIPE
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s) << "waited for the finalise timeout";
    ASSERT_TRUE(stopped && *stopped);
    // This fake writes nothing, so what remains is the empty file claimed at the start. The stop
    // still hands back a recording, of 0 bytes, instead of failing.
    EXPECT_EQ((*stopped)->size_bytes, 0u);
    EXPECT_TRUE(wait_for_line(capture, "WARN " + std::string(kRecorderModule) + ": stdin write failed: Broken pipe"));
}

// The test moves the clock by hand, so offsets are exact. 95.9 s after the start gives 95, cut off
// and not rounded; 2 s later 97.9 gives 97. The fake reports no first frame, so the seconds count
// from the launch.
TEST_F(RecorderTest, BookmarksAreWholeSecondsOnTheRecordersClock) {
    fake(std::string(kWaitForQ));
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    // The lambda holds the shared pointer by value, so the clock stays alive as long as the
    // recorder keeps the function, while the test moves the same time point.
    auto rec = recorder({.finalize_wait = 5s, .steady_now = [now] { return *now; }});
    ASSERT_TRUE(run_sync(rec->start("EUW1_7", settings_)));
    *now += 95900ms;
    auto first = run_sync(rec->write_bookmark());
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(**first, 95u);
    *now += 2s;
    EXPECT_EQ(rec->recording_state().duration_s, 97u);
    ASSERT_TRUE(run_sync(rec->write_bookmark()));
    // The second press was added to the list and did not replace it. The text is compared exactly,
    // which fixes the key `offsetS`, the two-space indent and the missing newline at the end.
    EXPECT_EQ(read_file(root_ / "EUW1_7" / "bookmarks.json"),
              "{\n  \"bookmarks\": [\n    {\n      \"offsetS\": 95\n    },\n    {\n      \"offsetS\": 97\n    }\n  ]\n}");

    // A file that cannot be read as bookmarks is kept as it is.
    std::ofstream(root_ / "EUW1_7" / "bookmarks.json", std::ios::trunc) << "{";
    // A lone brace is JSON cut off in the middle. Treating it as an empty list and writing the new
    // press would destroy whatever bookmarks the file could still yield, so the press fails
    // instead.
    auto bad = run_sync(rec->write_bookmark());
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().display().starts_with("infrastructure failure: bookmark write: ")) << bad.error().display();
    EXPECT_EQ(read_file(root_ / "EUW1_7" / "bookmarks.json"), "{");

    auto stopped = run_sync(rec->stop());
    ASSERT_TRUE(stopped && *stopped);
    // The fake recorded no video whose length could be read, so the duration comes from the clock:
    // 97.9 s gives 97. With a readable video its own length counts, as in the first test.
    EXPECT_EQ((*stopped)->duration_s, 97u);
}

// ffmpeg reports when it grabbed its first frame (here 3 s after it was
// started, as on a loaded machine): the capture's clock starts there, for
// the recording state, bookmarks, the video's start and the stopped
// capture's start alike. Before that it counts from the spawn.
TEST_F(RecorderTest, TheCapturesClockStartsAtItsFirstFrame) {
    // The fake holds its start line back until this file exists, which lets the test look at the
    // recorder before and after the first frame without depending on timing.
    const fs::path go = dir_ / "go";
    // Imitates the line ffmpeg prints on its error output about an input: `start:` in seconds
    // since the epoch. Here it is the current whole second plus 3, with a fixed fraction of
    // .250000 that the test can recognise later.
    fake("while [ ! -e '" + go.string() + "' ]; do sleep 0.02; done\n"
         "printf '  Duration: N/A, start: %s.250000, bitrate: 1 kb/s\\n' $(( $(date +%s) + 3 )) >&2\n" +
         std::string(kWaitForQ));
    using State = RecorderPort::VideoStart::State;
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    auto rec = recorder({.finalize_wait = 5s, .steady_now = [now] { return *now; }});
    ASSERT_TRUE(run_sync(rec->start("EUW1_8", settings_)));
    const auto spawned = rec->recording_state().started_at.value();
    // Pending means a capture that exists but has not reported its first frame; Unknown means that
    // no capture has this id. A caller can wait for the first but not for the second.
    EXPECT_EQ(rec->video_start("EUW1_8").state, State::Pending);
    EXPECT_EQ(rec->video_start("EUW1_9").state, State::Unknown) << "no such capture";
    // Not begun as far as anybody knows: no second of video yet.
    *now += 2s;
    EXPECT_EQ(rec->recording_state().duration_s, 0u);

    // A press now waits for the stamp, then lands where it was in the video:
    // before its first frame, at 0. The fake prints the stamp once asked to.
    auto early = std::async(std::launch::async, [&] { return run_sync(rec->write_bookmark()); });
    std::ofstream(go) << "";
    const auto early_offset = early.get();
    ASSERT_TRUE(early_offset && *early_offset);
    // The press came 2 s after the launch, the first frame about 3 s after it. The difference
    // would be negative, and it is held at 0 because offsets are unsigned.
    EXPECT_EQ(**early_offset, 0u);
    RecorderPort::VideoStart video;
    // The stamp comes through a child process's output, so it is polled for, up to 400 times 25
    // ms, 10 seconds.
    for (int i = 0; i < 400 && (video = rec->video_start("EUW1_8")).state != State::Known; ++i)
        std::this_thread::sleep_for(25ms);
    ASSERT_EQ(video.state, State::Known);
    // The stamp's .250000 seconds come back as 250 ms, so the fraction is kept and not cut to
    // whole seconds.
    EXPECT_EQ(video.at_ms % 1000, 250);
    // `date +%s` drops the fraction of the current second, so the stamp can lie up to a second
    // lower than 3.25 s after the launch, and a slow start of the script can push it higher. Hence
    // the wide tolerance.
    EXPECT_NEAR(static_cast<double>(video.at_ms - spawned), 3250.0, 1000.0);
    const auto state = rec->recording_state();
    EXPECT_EQ(state.started_at, video.at_ms);
    // 5.9 s after the spawn on the recorder's clock: 2.x s of video.
    *now += 3900ms;
    // Both clocks meet here: 5900 ms have passed since the launch, and the first frame came at_ms
    // minus spawned after it. With a first frame at 3250 ms, 2650 ms of video remain, which the
    // integer division makes 2.
    const auto expected = static_cast<std::uint64_t>((5900 - (video.at_ms - spawned)) / 1000);
    EXPECT_EQ(rec->recording_state().duration_s, expected);
    auto bookmark = run_sync(rec->write_bookmark());
    ASSERT_TRUE(bookmark && *bookmark);
    EXPECT_EQ(**bookmark, expected);

    auto stopped = run_sync(rec->stop());
    ASSERT_TRUE(stopped && *stopped);
    EXPECT_EQ((*stopped)->started_at, video.at_ms);
}

// The checks come before any side effect: a bad id, no display or an existing clip must be refused
// before a folder is made or ffmpeg is run. Otherwise a refused start would leave traces that look
// like a clip.
TEST_F(RecorderTest, StartsThatMustNotRunCreateAndSpawnNothing) {
    fake(std::string(kWaitForQ));
    auto rec = recorder();
    fs::create_directories(root_ / "EUW1_9");
    // The content is plain text on purpose: the mere existence of full.mp4 has to refuse the
    // start, and the text shows afterwards that the file was not truncated.
    std::ofstream(root_ / "EUW1_9" / "full.mp4") << "a saved match";

    struct Case {
        std::string id;
        std::optional<std::string> display;
        const char* error;
    };
    // An empty id or `.` would mean the clips root itself, `..` its parent, and a separator or a
    // drive prefix would lead elsewhere. The message escapes a backslash, so one in the id shows
    // as two. An unset and an empty DISPLAY count alike.
    const Case cases[] = {
        {"", ":1", "infrastructure failure: invalid clip id: \"\""},
        {".", ":1", "infrastructure failure: invalid clip id: \".\""},
        {"..", ":1", "infrastructure failure: invalid clip id: \"..\""},
        {"a/b", ":1", "infrastructure failure: invalid clip id: \"a/b\""},
        {"a\\b", ":1", "infrastructure failure: invalid clip id: \"a\\\\b\""},
        {"C:x", ":1", "infrastructure failure: invalid clip id: \"C:x\""},
        {"MANUAL-3", std::nullopt, "infrastructure failure: no X display"},
        {"MANUAL-3", "", "infrastructure failure: no X display"},
        // A second start under the id of a saved clip (a reconnect re-entering
        // the game) must not truncate its video.
        {"EUW1_9", ":1", "infrastructure failure: clip already exists"},
    };
    for (const auto& c : cases) {
        if (c.display) ::setenv("DISPLAY", c.display->c_str(), 1);
        else ::unsetenv("DISPLAY");
        auto r = run_sync(rec->start(c.id, settings_));
        ASSERT_FALSE(r) << c.id;
        EXPECT_EQ(r.error().display(), c.error);
    }
    EXPECT_EQ(runs(), 0u);
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(root_)) entries.push_back(e.path().filename().string());
    // The folder made by this test is still the sole entry. MANUAL-3 is missing too, although its
    // id is valid, so the display is checked before the folder is created.
    EXPECT_EQ(entries, std::vector<std::string>{"EUW1_9"});
    EXPECT_EQ(read_file(root_ / "EUW1_9" / "full.mp4"), "a saved match");
    EXPECT_FALSE(rec->recording_state().running);
}

// The lock file of a clip folder is rewritten with the capture's note: one
// that is another file's name (a symbolic link, a second hard link) refuses
// the start and the adoption, and that file keeps its content.
TEST_F(RecorderTest, ALockFileThatIsAnotherFilesNameIsNeverWritten) {
    fake(std::string(kWaitForQ));
    struct Case {
        const char* name;
        void (*make)(const fs::path& target, const fs::path& lock);
    };
    // A hard link has the type of an ordinary file, so a check for symbolic links alone would let
    // it through. Lambdas without captures convert to the plain function pointer that the table
    // holds.
    const Case cases[] = {
        {"symbolic link", [](const fs::path& t, const fs::path& l) { fs::create_symlink(t, l); }},
        {"hard link", [](const fs::path& t, const fs::path& l) { fs::create_hard_link(t, l); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path target = dir_ / ("precious-" + std::to_string(n));
        std::ofstream(target) << "precious";
        // A start into that folder.
        const std::string id = "MANUAL-" + std::to_string(10 + n);
        fs::create_directories(root_ / id);
        // The lock's name is taken before the start. Opening it for writing would go through the
        // link and overwrite the target's content.
        c.make(target, root_ / id / "capture.lock");
        auto rec = recorder();
        auto r = run_sync(rec->start(id, settings_));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().display(), "infrastructure failure: lock clip dir: \"" +
                                           (root_ / id / "capture.lock").string() + "\" is not a plain file")
            << c.name;
        // The lock is refused before the video is claimed, so the folder does not gain an empty
        // full.mp4 that would make it look like a clip cut short.
        EXPECT_FALSE(fs::exists(root_ / id / "full.mp4")) << c.name;
        EXPECT_FALSE(rec->recording_state().running) << c.name;
        // An adoption of a video cut short there.
        const std::string cut = "EUW1_" + std::to_string(20 + n);
        fs::create_directories(root_ / cut);
        std::ofstream(root_ / cut / "full.mp4") << "video";
        c.make(target, root_ / cut / "capture.lock");
        quorvane::log::Capture capture;
        // One folder that cannot be adopted does not fail the call: it is logged and left out, and
        // the list of adopted clips comes back empty. A single bad folder thus cannot keep the
        // others from being recovered.
        auto found = run_sync(recorder()->recover_interrupted(settings_));
        ASSERT_TRUE(found) << c.name;
        EXPECT_TRUE(found->empty()) << c.name;
        EXPECT_TRUE(wait_for_line(capture, "cannot adopt \"" + (root_ / cut).string() + "\": lock: \"" +
                                               (root_ / cut / "capture.lock").string() + "\" is not a plain file"))
            << c.name;
        EXPECT_EQ(read_file(target), "precious") << c.name;
        EXPECT_EQ(read_file(root_ / cut / "full.mp4"), "video") << c.name;
        // Removed so that the next round's recovery finds only its own folder and not this refused
        // one again.
        fs::remove_all(root_ / cut);
        ++n;
    }
    EXPECT_EQ(runs(), 0u);

    // A video that cannot be adopted is left as it was found: no lock file
    // is left behind.
    fs::create_directories(root_ / "EUW1_30");
    std::ofstream(root_ / "EUW1_30" / "full.mp4") << "not a video";
    auto found = run_sync(recorder()->recover_interrupted(settings_));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(root_ / "EUW1_30")) entries.push_back(e.path().filename().string());
    // Adoption takes a lock before it looks at the video, and a video it cannot read must not
    // leave that lock file behind: the listing shows the folder exactly as it was made.
    EXPECT_EQ(entries, std::vector<std::string>{"full.mp4"});
}

// Three attempts under the same id: ffmpeg cannot be located, then cannot be executed, then works.
// The third shows that the failures before it left nothing in the way.
TEST_F(RecorderTest, FfmpegThatCannotRunLeavesNoClaimedVideo) {
    auto rec = recorder();
    app_->set_sidecar("ffmpeg", std::nullopt);
    auto unresolved = run_sync(rec->start("MANUAL-4", settings_));
    ASSERT_FALSE(unresolved);
    EXPECT_TRUE(unresolved.error().display().starts_with("infrastructure failure: ffmpeg sidecar: "));

    const fs::path not_executable = dir_ / "not-a-program";
    // A file made by a stream has no execute permission, so the launch fails with `Permission
    // denied` after the program was located. The two failures carry different prefixes, `ffmpeg
    // sidecar` and `ffmpeg spawn`.
    std::ofstream(not_executable) << "text";
    app_->set_sidecar("ffmpeg", not_executable);
    auto refused = run_sync(rec->start("MANUAL-4", settings_));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "infrastructure failure: ffmpeg spawn: Permission denied");

    // The folder stays, the empty video claimed for the capture does not:
    // the same id can start once ffmpeg is there.
    EXPECT_TRUE(fs::is_directory(root_ / "MANUAL-4"));
    // If the empty file stayed, the next start with this id would be refused with `clip already
    // exists`, and the user could not retry after ffmpeg was put in place.
    EXPECT_FALSE(fs::exists(root_ / "MANUAL-4" / "full.mp4"));
    fake(std::string(kWaitForQ));
    ASSERT_TRUE(run_sync(rec->start("MANUAL-4", settings_)));
    ASSERT_TRUE(run_sync(rec->stop()));
}

TEST_F(RecorderTest, DetectionSearchesEverythingFfmpegPrints) {
    struct Case {
        const char* script;
        EncoderCapabilities expected;
    };
    // The flags stand for nvenc, amf, qsv and x264, in this order. Output and error output are
    // searched together and the exit status is ignored, as the row ending in `exit 1` shows. The
    // last row has a byte that is not valid UTF-8, a name in capitals and a broken name, and none
    // of them counts.
    const Case cases[] = {
        {"echo ' V....D h264_nvenc  NVIDIA NVENC'; echo ' V....D libx264  libx264 H.264'\n", {true, false, false, true}},
        {"echo ' V..... h264_qsv' >&2; echo ' V..... h264_amf' >&2\n", {false, true, true, false}},
        {"exit 0\n", {false, false, false, false}},
        {"printf ' h264_nvenc\\r libx264'; exit 1\n", {true, false, false, true}},
        {"printf '\\377 H264_QSV h264_am f\\n'\n", {false, false, false, false}},
    };
    // One detector is used for all scripts, so each answer must come from a fresh run; a
    // remembered first result would fail the second row.
    ff::FfmpegEncoderDetector detector(app_);
    for (const auto& c : cases) {
        fake(c.script);
        auto caps = run_sync(detector.detect());
        ASSERT_TRUE(caps) << c.script;
        EXPECT_EQ(*caps, c.expected) << c.script;
    }
    fake("exit 0\n");
    // A trial encode is judged by its exit status alone: 0 means the encoder works.
    EXPECT_TRUE(run_sync(detector.trial_encode(Encoder::Nvenc)));
    fake("exit 1\n");
    EXPECT_FALSE(run_sync(detector.trial_encode(Encoder::Nvenc)));

    app_->set_sidecar("ffmpeg", std::nullopt);
    auto unresolved = run_sync(detector.detect());
    ASSERT_FALSE(unresolved);
    EXPECT_TRUE(unresolved.error().display().starts_with("infrastructure failure: ffmpeg sidecar: "));
    // A missing ffmpeg is an error for the list but simply false for a trial, which has no way to
    // report an error: an encoder that could not be tried counts as not working.
    EXPECT_FALSE(run_sync(detector.trial_encode(Encoder::X264)));
}

TEST_F(RecorderTest, ExtractionSucceedsOnlyOnExitZeroAndGetsAbsolutePaths) {
    // The fake writes its arguments, one per line, beside the destination.
    fake("for a; do echo \"$a\"; done > \"$(dirname \"${12}\")/args\"\n[ \"$7\" != /bad ] \n");
    ff::FfmpegExtractor extractor(app_);
    // Neither `exports` nor `deep` exists yet, so the extractor has to create both before ffmpeg
    // runs. The name `-i.mp4` would look like an option by itself; as part of an absolute path it
    // does not.
    const fs::path dest = dir_ / "exports" / "deep" / "-i.mp4";
    ASSERT_TRUE(run_sync(extractor.extract("/src/full.mp4", dest, 1.25, 30.0004)));
    EXPECT_EQ(read_file(dest.parent_path() / "args"),
              "-y\n-ss\n1.250\n-to\n30.000\n-i\n/src/full.mp4\n-c\ncopy\n-avoid_negative_ts\nmake_zero\n" +
                  dest.string() + "\n");

    auto failed = run_sync(extractor.extract("/bad", dest, 0, 1));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "infrastructure failure: ffmpeg extract failed for " + dest.string());

    // `file` is an ordinary file, so no folder of that name can be made. The failure is reported
    // under a prefix of its own and cannot be confused with an ffmpeg that failed.
    std::ofstream(dir_ / "file") << "x";
    auto no_dir = run_sync(extractor.extract("/src/full.mp4", dir_ / "file" / "out.mp4", 0, 1));
    ASSERT_FALSE(no_dir);
    EXPECT_TRUE(no_dir.error().display().starts_with("infrastructure failure: create event dir: "));
}

// --- the use cases over fake ports ----------------------------------------------------------------------

namespace {

// Returns `result` as it stands, value or error. Tests keep the shared pointer and change `result`
// to decide what the next load gives.
class FakeSettings final : public StudioSettingsPort {
public:
    Result<StudioSettings> result = StudioSettings{};
    int loads = 0;
    Result<StudioSettings> load_settings() override {
        ++loads;
        return result;
    }
    Result<Unit> save_settings(const StudioSettings&) override { return Unit{}; }
};

// `offered` is what the list claims and `working` is what a trial confirms; the two are separate
// because an encoder can be listed on a machine that cannot run it. `tried` keeps the order of the
// trials.
class FakeDetector final : public EncoderDetectorPort {
public:
    Result<EncoderCapabilities> offered = EncoderCapabilities{};
    std::vector<Encoder> working;
    std::vector<Encoder> tried;
    Task<EncoderCapabilities> detect() override { co_return offered; }
    boost::asio::awaitable<bool> trial_encode(Encoder e) override {
        tried.push_back(e);
        co_return std::find(working.begin(), working.end(), e) != working.end();
    }
};

// `started_with` stays empty until start() is reached, so a test can tell that a failure came
// before it, and otherwise shows the settings that the use case passed on.
class FakeRecorder final : public RecorderPort {
public:
    std::optional<StudioSettings> started_with;
    std::optional<StoppedRecording> stopped;
    Task<Unit> start(std::string, StudioSettings s) override {
        started_with = s;
        co_return Unit{};
    }
    // The exchange hands the recording out once and leaves nothing, as a real capture can be
    // stopped only once.
    Task<std::optional<StoppedRecording>> stop() override { co_return std::exchange(stopped, std::nullopt); }
    RecordingState recording_state() override { return {}; }
    Task<std::optional<std::uint64_t>> write_bookmark() override { co_return std::optional<std::uint64_t>{}; }
};

// Keeps saved clips in memory. With `save_error` set a save fails and stores nothing; the calls
// these tests do not look at give harmless empty answers.
class FakeStore final : public ClipStorePort {
public:
    std::vector<ClipMetadata> saved;
    std::optional<DomainError> save_error;
    Result<std::vector<ClipMetadata>> list_clips() override { return saved; }
    Result<std::optional<ClipMetadata>> get_clip(const std::string&) override { return std::optional<ClipMetadata>{}; }
    Result<Unit> save_clip(const ClipMetadata& c) override {
        if (save_error) return std::unexpected(*save_error);
        saved.push_back(c);
        return Unit{};
    }
    Result<Unit> delete_clip(const std::string&) override { return Unit{}; }
    Result<Unit> set_favorite(const std::string&, bool) override { return Unit{}; }
    fs::path clip_dir(const std::string& id) override { return id; }
    fs::path video_path(const std::string& id) override { return fs::path(id) / "full.mp4"; }
    Result<std::uint64_t> storage_size() override { return std::uint64_t{0}; }
    Result<std::vector<std::string>> purge_storage(std::uint64_t) override { return std::vector<std::string>{}; }
    Result<std::vector<double>> read_bookmarks(const std::string&) override { return std::vector<double>{}; }
};

} // namespace

// Auto goes through the offered encoders in the order nvenc, amf, qsv, and stops at the first
// whose trial works. With amf and qsv both working, `tried` holds amf alone. x264 is the last
// resort and is taken without a trial.
TEST(MatchRecordingUseCases, AutoTakesTheFirstListedEncoderThatWorks) {
    struct Case {
        EncoderPreference setting;
        EncoderCapabilities offered;
        std::vector<Encoder> working;
        EncoderPreference expected;
        std::vector<Encoder> tried;
    };
    const Case cases[] = {
        // Debian's list names nvenc and qsv on a machine without either.
        {EncoderPreference::Auto, {true, false, true, true}, {}, EncoderPreference::X264, {Encoder::Nvenc, Encoder::Qsv}},
        {EncoderPreference::Auto, {true, false, true, true}, {Encoder::Qsv}, EncoderPreference::Qsv,
         {Encoder::Nvenc, Encoder::Qsv}},
        {EncoderPreference::Auto, {false, true, true, false}, {Encoder::Amf, Encoder::Qsv}, EncoderPreference::Amf,
         {Encoder::Amf}},
        {EncoderPreference::Auto, {true, true, true, true}, {Encoder::Nvenc}, EncoderPreference::Nvenc, {Encoder::Nvenc}},
        // Nothing listed, libx264 not even listed: x264 all the same, no trial.
        {EncoderPreference::Auto, {false, false, false, false}, {}, EncoderPreference::X264, {}},
        // A chosen encoder is passed on unchecked.
        {EncoderPreference::Nvenc, {false, false, false, true}, {}, EncoderPreference::Nvenc, {}},
    };
    for (const auto& c : cases) {
        // The fakes are new for each row, because `tried` and `started_with` would otherwise carry
        // over from the row before.
        auto settings = std::make_shared<FakeSettings>();
        settings->result->encoder = c.setting;
        auto detector = std::make_shared<FakeDetector>();
        detector->offered = c.offered;
        detector->working = c.working;
        auto recorder = std::make_shared<FakeRecorder>();
        ASSERT_TRUE(run_sync(app::start_match_recording("EUW1_1", settings, detector, recorder)));
        ASSERT_TRUE(recorder->started_with);
        EXPECT_EQ(recorder->started_with->encoder, c.expected) << static_cast<int>(c.expected);
        EXPECT_EQ(detector->tried, c.tried);
    }
}

TEST(MatchRecordingUseCases, FailuresComeBackUnchangedAndNothingStarts) {
    auto settings = std::make_shared<FakeSettings>();
    auto detector = std::make_shared<FakeDetector>();
    auto recorder = std::make_shared<FakeRecorder>();
    detector->offered = std::unexpected(DomainError::infrastructure("ffmpeg spawn: boom"));
    auto r = run_sync(app::start_match_recording("EUW1_1", settings, detector, recorder));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "infrastructure failure: ffmpeg spawn: boom");
    // The detector is still set to fail. That the settings error comes back shows the settings are
    // loaded first; the detector's error would otherwise hide it.
    settings->result = std::unexpected(DomainError::infrastructure("settings.json: bad"));
    r = run_sync(app::start_match_recording("EUW1_1", settings, detector, recorder));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "infrastructure failure: settings.json: bad");
    EXPECT_FALSE(recorder->started_with);
}

TEST(MatchRecordingUseCases, StopSavesWhatWasCaptured) {
    auto recorder = std::make_shared<FakeRecorder>();
    auto store = std::make_shared<FakeStore>();
    // Stopping with no capture succeeds with an empty answer and saves nothing, even though a game
    // id was given.
    auto none = run_sync(app::stop_match_recording(42, recorder, store));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_TRUE(store->saved.empty());

    // The times agree with the duration: 62000 minus 1000 ms is 61 s. No game id is passed, which
    // has to appear as null in the JSON and not be left out.
    recorder->stopped = StoppedRecording{"EUW1_5", 61, 4096, 1000, 62000, Encoder::Qsv, Resolution::P1080, FrameRate::Fps30, {}};
    auto saved = run_sync(app::stop_match_recording(std::nullopt, recorder, store));
    ASSERT_TRUE(saved && *saved);
    ASSERT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(store->saved[0], **saved);
    // The recorder's answer has no source, favourite mark or game id of its own kind in the text;
    // this string fixes how the saved clip carries them, along with the key names and the
    // lower-case names of the enum values.
    EXPECT_EQ(quorvane::json::to_text(**saved),
              R"({"matchId":"EUW1_5","gameId":null,"startedAt":1000,"endedAt":62000,"durationS":61,"sizeBytes":4096,)"
              R"("encoder":"qsv","resolution":"p1080","fps":"fps30","source":"recorded","favorite":false,"events":[]})");

    recorder->stopped = StoppedRecording{"EUW1_6", 1, 1, 1, 2, Encoder::X264, Resolution::P720, FrameRate::Fps60, {}};
    // The recorder has already given up the capture when the save fails, so the error must reach
    // the caller unchanged: a stop that answered with a clip would claim something that is not on
    // disk.
    store->save_error = DomainError::infrastructure("write clip.json: No space left on device");
    auto failed = run_sync(app::stop_match_recording(7, recorder, store));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "infrastructure failure: write clip.json: No space left on device");
}

// Uses the real recorder and detector behind the commands. When idle, the unknown fields are
// written as null and the counters as 0, so the receiver finds the same keys as during a capture.
TEST(RecordingCommands, IdleStateAndCapabilitiesAnswers) {
    quorvane::presentation::AppState state;
    const quorvane::testing::TempDir scratch("quorvane-commands-");
    const fs::path& templ = scratch.path();
    auto headless = std::make_shared<quorvane::testing::HeadlessApp>(templ);
    state.recorder = std::make_shared<ff::FfmpegRecorder>(headless);
    state.encoder_detector = std::make_shared<ff::FfmpegEncoderDetector>(headless);
    namespace cmd = quorvane::presentation::commands;
    auto idle = cmd::studio_get_recording_state(state);
    ASSERT_TRUE(idle);
    EXPECT_EQ(quorvane::json::to_text(*idle),
              R"({"running":false,"matchId":null,"startedAt":null,"durationS":0,"sizeBytes":0,"encoder":null})");

    // A path is set but nothing lies there, so locating the program succeeds and launching it
    // fails. The message is therefore `ffmpeg spawn`, not the `ffmpeg sidecar` of an ffmpeg that
    // could not be located.
    headless->set_sidecar("ffmpeg", templ / "missing");
    auto caps = run_sync(cmd::studio_get_capabilities(state));
    ASSERT_FALSE(caps);
    EXPECT_EQ(caps.error().text(), "infrastructure failure: ffmpeg spawn: No such file or directory");
}

// --- a capture's life against what happens around it ------------------------------------------------

namespace {

namespace cmd = quorvane::presentation::commands;

// Reads a process id written by a fake and waits up to 5 seconds (200 times 25 ms) for that
// process to disappear. A missing or unreadable id gives false, so a fake that did not run cannot
// pass as one that ended.
bool process_gone(const fs::path& pid_file) {
    std::ifstream in(pid_file);
    pid_t pid = 0;
    // Zero and negative numbers address whole process groups in kill(), so they are rejected
    // before the call.
    if (!(in >> pid) || pid <= 0) return false;
    for (int i = 0; i < 200; ++i) {
        // Signal 0 sends nothing and only asks whether the process exists. A child that has ended
        // but was not yet waited for still exists, so this passes only once it has also been
        // reaped.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

} // namespace

// The encoder list takes 1.5 s; a stop sent meanwhile waits for the capture
// and stops it: the start answers null, the stop the saved clip, and no
// ffmpeg is left running.
TEST_F(RecorderTest, AStopDuringASlowStartStopsTheCaptureOnceItExists) {
    const fs::path pid_file = dir_ / "capture.pid";
    // The second argument tells the encoder list from a capture. The list is slow and answers just
    // libx264, so the start needs no trial encode; a capture leaves its process id and a video of
    // 10 bytes.
    fake("if [ \"$2\" = -encoders ]; then sleep 1.5; echo ' V..... libx264'; exit 0; fi\n" + std::string(kLastArg) +
         "echo $$ > '" + pid_file.string() + "'\nprintf 'fake video' > \"$out\"\n" + kWaitForQ);
    auto settings = std::make_shared<FakeSettings>();
    settings->result = settings_;
    // The fixture chooses X264, which needs no detection. With Auto the start has to ask for the
    // encoder list first, and that opens the 1.5 s window this test is about.
    settings->result->encoder = EncoderPreference::Auto;
    quorvane::presentation::AppState state;
    auto rec = recorder();
    state.recorder = rec;
    state.studio_settings = settings;
    state.encoder_detector = std::make_shared<ff::FfmpegEncoderDetector>(app_);
    state.clip_store = std::make_shared<quorvane::infrastructure::clip_store::ClipStoreAdapter>(settings);

    std::thread starter;
    std::optional<bool> start_ok;
    // run_sync blocks until the start has answered, so it runs in a thread and the test thread is
    // free to send the stop meanwhile.
    starter = std::thread([&] { start_ok = run_sync(cmd::studio_start_recording("MANUAL-7", state)).has_value(); });
    // Waits until the fake has logged its first run, the encoder list, so the stop below surely
    // arrives during the detection and not before the start has begun.
    for (int i = 0; i < 200 && runs() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(runs(), 1u) << "the detection runs";
    // A start still choosing its encoder counts here although no capture exists yet. This is what
    // tells the stop that there is something worth waiting for.
    EXPECT_TRUE(rec->capture_or_start());

    auto stopped = run_sync(cmd::studio_stop_recording(std::nullopt, state));
    starter.join();
    EXPECT_EQ(start_ok, true);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(*stopped) << "the capture that began meanwhile was stopped";
    EXPECT_EQ((*stopped)->match_id, "MANUAL-7");
    // The 10 bytes are the text `fake video` written by the capture.
    EXPECT_EQ((*stopped)->size_bytes, 10u);
    EXPECT_TRUE(fs::exists(root_ / "MANUAL-7" / "clip.json"));
    EXPECT_TRUE(process_gone(pid_file)) << "no capture left running";
    EXPECT_FALSE(rec->capture_or_start());
    auto again = run_sync(cmd::studio_stop_recording(std::nullopt, state));
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
}

// A stop called while a start waits for the shell's monitors (the UI thread
// lists them) is not answered before that start: it waits, then stops what
// the start began. A UI thread that never answers (at exit its loop is gone)
// holds the start up for `monitor_wait` only, and the capture then takes the
// whole screen.
TEST_F(RecorderTest, AStopCalledWhileAStartAsksForTheMonitorsStopsWhatItStarted) {
    const fs::path args_file = dir_ / "capture.args";
    // Only a command line with x11grab is noted, so another run of the same program, such as the
    // indexed copy after the stop, cannot overwrite the capture's arguments.
    fake("case \"$*\" in *x11grab*) echo \"$*\" > '" + args_file.string() + "';; esac\n" + kLastArg +
         "printf 'fake video' > \"$out\"\n" + kWaitForQ);
    struct Case {
        const char* name;
        bool ui_answers;
        const char* input; // what x11grab is given to read
    };
    // The trailing space matters: `:199 ` matches the whole display, while `:199+0,0 ` is one
    // monitor's corner. In the second row `-i` directly follows the frame rate, so there is no
    // `-video_size` either.
    const Case cases[] = {{"the UI thread answers", true, "-video_size 1920x1080 -i :199+0,0 "},
                          {"the UI thread never answers", false, "-framerate 60 -i :199 "}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorvane::log::Capture capture;
        auto rec = recorder({.monitor_wait = 300ms});
        const std::string id = "EUW1_" + std::to_string(++n);
        // The stop gets an event loop of its own that the test turns by hand, so it advances
        // exactly when poll() or run() is called.
        boost::asio::io_context stopper;
        std::optional<Result<std::optional<StoppedRecording>>> stopped;
        std::promise<void> answer;
        // Whatever fails below, the UI thread that the query holds goes free.
        struct Release {
            std::promise<void>& answer;
            ~Release() { answer.set_value(); }
        } release{answer};
        std::shared_future<void> answered = answer.get_future().share();
        bool asked = false;
        app_->on_monitor_query([&] {
            // The exchange lets the first query launch the stop and makes later ones return at
            // once, so a second query cannot begin a second stop.
            if (std::exchange(asked, true)) return;
            // The stop, called now, runs as far as it can before the start
            // has its monitors.
            boost::asio::co_spawn(stopper, rec->stop(),
                                  [&](std::exception_ptr, Result<std::optional<StoppedRecording>> r) {
                                      stopped = std::move(r);
                                  });
            // poll() runs what is ready and returns without waiting. It takes the stop as far as
            // the point where it has to wait for the start; run() here would block the query that
            // the start depends on.
            stopper.poll();
            if (!c.ui_answers) answered.wait();
        });

        auto started = run_sync(rec->start(id, settings_));
        ASSERT_TRUE(started) << started.error().display();
        ASSERT_TRUE(asked);
        EXPECT_FALSE(stopped) << "the stop was answered before the start it was called during";
        // A loop that ran out of work in poll() is marked as stopped, and run() would then return
        // at once. restart() clears the mark so the waiting stop can finish.
        stopper.restart();
        stopper.run();
        ASSERT_TRUE(stopped && *stopped);
        // The first two layers say that the coroutine ended and that it gave no error; this one
        // says that it found a capture.
        ASSERT_TRUE(**stopped) << "the stop found nothing; the capture runs on unseen";
        EXPECT_EQ((**stopped)->match_id, id);
        EXPECT_FALSE(rec->capture_or_start());
        EXPECT_NE(read_file(args_file).find(c.input), std::string::npos) << read_file(args_file);
        // Logged by the start itself, before it answered.
        const std::string warning = "WARN " + std::string(kRecorderModule) +
                                    ": the shell did not list the monitors within 0.3s; the whole screen is captured";
        // Read without polling, since the warning belongs to the start that has already answered.
        // Counting lines also shows that it is logged once, and not at all when the monitors
        // arrive in time.
        const auto lines = capture.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(warning); }),
                  c.ui_answers ? 0 : 1);
        // The callback refers to variables of this round, so it is taken off before they go out of
        // scope.
        app_->on_monitor_query({});
    }
}

// A stop's claim on its capture comes as the capture is taken, before ffmpeg
// is asked to finish; a stop that takes nothing claims nothing.
TEST_F(RecorderTest, AStopClaimsItsCaptureAsItTakesIt) {
    const fs::path finished = dir_ / "capture.finished";
    // The fake creates the file when it reads `q`, so the existence of that file tells whether the
    // capture had been asked to finish at a given moment.
    fake(std::string(kLastArg) + "printf 'fake video' > \"$out\"\n" +
         "while read -r l; do [ \"$l\" = q ] && { : > '" + finished.string() + "'; exit 0; }; done\nexit 0\n");
    auto rec = recorder();
    ASSERT_TRUE(run_sync(rec->start("EUW1_3", settings_)));
    std::vector<std::string> claims;
    // Starts as true, the failing value: a claim that is not called at all cannot pass the check
    // below.
    bool asked_to_finish = true;
    // Runs inside the stop, between taking the capture and asking ffmpeg to end. It looks for the
    // fake's file at that moment, since afterwards the order could no longer be told.
    RecorderPort::OnTake claim = [&](const std::string& id) {
        claims.push_back(id);
        asked_to_finish = fs::exists(finished);
    };
    auto stopped = run_sync(rec->stop_claiming(claim));
    ASSERT_TRUE(stopped && *stopped);
    EXPECT_EQ((*stopped)->match_id, "EUW1_3");
    EXPECT_EQ(claims, std::vector<std::string>{"EUW1_3"});
    EXPECT_FALSE(asked_to_finish) << "claimed only once ffmpeg had been asked to finish";
    EXPECT_TRUE(fs::exists(finished)) << "the capture got its q after the claim";
    auto again = run_sync(rec->stop_claiming(claim));
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    // The second stop found no capture, so the callback did not run again and the list still holds
    // one id.
    EXPECT_EQ(claims.size(), 1u);
}

// A probe that never ends is killed at its deadline, logged, and counts as
// nothing offered / not working; the start goes on with x264.
TEST_F(RecorderTest, AHungProbeIsKilledAtItsDeadlineAndTheStartGoesOnWithX264) {
    const fs::path probe_pid = dir_ / "probe.pid";
    // The shell writes its process id and then becomes the sleep under the same id, so the file
    // names the process that has to be killed.
    const std::string hang = "echo $$ > '" + probe_pid.string() + "'; exec sleep 30";
    const std::string capture = "for a; do echo \"$a\"; done > '" + (dir_ / "capture.args").string() + "'\n" +
                                kLastArg + "printf 'fake video' > \"$out\"\n" + kWaitForQ;
    struct Case {
        const char* what;
        std::string probes;
        const char* warning;
    };
    // The list is known by its second argument and the trial by its first, `-hide_banner`. A
    // capture starts with `-y`, so it passes both tests and reaches the working part of the
    // script. In the second row the list offers nvenc, so that a trial takes place at all.
    const Case cases[] = {
        {"list", "if [ \"$2\" = -encoders ]; then " + hang + "; fi\n",
         "WARN quorvane_lib::infrastructure::ffmpeg::encoder_detect: ffmpeg encoder list did not end within 2s, "
         "killed; no encoder counts as offered target=\"studio.encoders\""},
        {"trial",
         "if [ \"$2\" = -encoders ]; then echo ' V..... h264_nvenc'; exit 0; fi\n"
         "if [ \"$1\" = -hide_banner ]; then " + hang + "; fi\n",
         "WARN quorvane_lib::infrastructure::ffmpeg::encoder_detect: trial encode with Nvenc did not end within 2s, "
         "killed; counted as not working target=\"studio.encoders\""},
    };
    for (const auto& c : cases) {
        // The id of the round before would name a process that is already gone, and the check for
        // a killed probe would pass without looking at this one.
        fs::remove(probe_pid);
        fake(c.probes + capture);
        quorvane::log::Capture logs;
        auto settings = std::make_shared<FakeSettings>();
        settings->result = settings_;
        settings->result->encoder = EncoderPreference::Auto;
        // Long enough for the probe that answers to answer on a loaded
        // machine, short beside the start's bound below.
        auto detector = std::make_shared<ff::FfmpegEncoderDetector>(app_, ff::EncoderDetectorOptions{2s});
        auto rec = recorder();
        const auto begin = std::chrono::steady_clock::now();
        const std::string id = std::string("MANUAL-hung-") + c.what;
        ASSERT_TRUE(run_sync(app::start_match_recording(id, settings, detector, rec))) << c.what;
        // The hung probe sleeps for 30 s and its deadline is 2 s, so 10 s leaves room for a slow
        // machine and still shows that the start did not wait for the sleep to end.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s) << c.what;
        EXPECT_TRUE(process_gone(probe_pid)) << c.what;
        EXPECT_EQ(rec->recording_state().encoder, Encoder::X264) << c.what;
        // The start answers once ffmpeg is launched, and the script may not have written its
        // arguments by then; they are waited for, up to 200 times 10 ms.
        for (int i = 0; i < 200 && read_file(dir_ / "capture.args").find("libx264") == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        // The arguments stand one to a line, so the newlines on both sides match the codec as a
        // whole argument and not as part of another.
        EXPECT_NE(read_file(dir_ / "capture.args").find("\nlibx264\n"), std::string::npos) << c.what;
        const auto lines = logs.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.warning), lines.end()) << c.what;
        ASSERT_TRUE(run_sync(rec->stop()));
    }
}

// outputDir changes while a capture runs: its video, bookmarks, clip.json
// and timeline all stay in the folder it started in; the new folder gets
// nothing, and the clip is listed from its own root.
TEST_F(RecorderTest, TheClipFolderIsFixedWhenTheCaptureStarts) {
    fake(std::string(kLastArg) + "printf 'fake video' > \"$out\"\n" + kWaitForQ);
    auto settings = std::make_shared<FakeSettings>();
    settings->result = settings_;
    auto store = std::make_shared<quorvane::infrastructure::clip_store::ClipStoreAdapter>(settings);
    auto rec = recorder();
    ASSERT_TRUE(run_sync(rec->start("EUW1_77", settings_)));
    const fs::path moved = dir_ / "elsewhere";
    // The recorder got its settings by value at the start, but the store reads these on each call.
    // From here on the two would disagree about the folder unless the capture's own folder is
    // passed along.
    settings->result->output_dir = moved.string();
    ASSERT_TRUE(run_sync(rec->write_bookmark()));

    // The slot holds the match being followed, with its game id and live events. The clip id
    // equals the capture's, which lets the stop join the two.
    auto watched = std::make_shared<quorvane::domain::WatchedMatchSlot>();
    quorvane::domain::WatchedMatch match;
    match.clip_id = "EUW1_77";
    match.game_id = 77;
    match.game_time_base = 5.0;
    LiveEvent dragon;
    dragon.event_id = 1;
    dragon.event_name = "DragonKill";
    dragon.event_time = 5.0;
    match.events.push_back(dragon);
    watched->put(match);
    // Stops the capture, turns the match's live events and the bookmark file into the clip's
    // timeline, and saves it. The saving is where a folder looked up anew would lead to the wrong
    // place.
    auto kept = run_sync(app::stop_keeping_match(watched, rec, store));
    ASSERT_TRUE(kept && *kept);

    const fs::path folder = root_ / "EUW1_77";
    for (const char* f : {"full.mp4", "bookmarks.json", "clip.json"}) EXPECT_TRUE(fs::exists(folder / f)) << f;
    EXPECT_FALSE(fs::exists(moved / "EUW1_77"));
    auto clip = quorvane::json::from_text<ClipMetadata>(read_file(folder / "clip.json"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->game_id, 77);
    EXPECT_EQ(clip->size_bytes, 10u);
    // One event comes from the live match and one from bookmarks.json in the original folder. A
    // bookmark file looked for under the new root would have left only the dragon.
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].tag, "dragon");
    EXPECT_EQ(clip->events[1].tag, "bookmark");
    EXPECT_FALSE(watched->snapshot()) << "the match went with its clip";

    // Listing reads the current output folder, so it is set back to find the clip. The listed
    // entry has to equal the one parsed from clip.json field by field.
    settings->result->output_dir = root_.string();
    auto listed = store->list_clips();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front(), *clip);
}

// An ffprobe that never answers (a stalled mount, a damaged file) must not
// hold up the adoption at start, which everything recorded waits for: it is
// killed at its deadline, the video counts as unreadable and its folder is
// left as it is.
TEST_F(RecorderTest, AHungFfprobeAtAdoptionIsKilledAndTheVideoLeftAsUnreadable) {
    const fs::path probe_pid = dir_ / "ffprobe.pid";
    const fs::path ffprobe = dir_ / "ffprobe";
    // Written by hand because fake() installs ffmpeg. `exec` keeps the noted process id for the
    // sleep, so the kill and the check below concern the same process.
    std::ofstream(ffprobe) << "#!/bin/sh\necho $$ > '" << probe_pid.string() << "'\nexec sleep 30\n";
    fs::permissions(ffprobe, fs::perms::owner_all);
    app_->set_sidecar("ffprobe", ffprobe);
    const fs::path folder = root_ / "MANUAL-1700000000000";
    fs::create_directories(folder);
    // A video without clip.json, as a recording cut short leaves it. Its content plays no part,
    // because the probe hangs before it can say anything about it.
    std::ofstream(folder / "full.mp4") << "cut short";

    quorvane::log::Capture logs;
    ff::RecorderOptions options;
    options.probe_wait = 300ms;
    auto rec = recorder(std::move(options));
    const auto begin = std::chrono::steady_clock::now();
    const auto adopted = run_sync(rec->recover_interrupted(settings_));
    // The deadline is 300 ms and the sleep 30 s; a recovery that waited for ffprobe to end could
    // not stay under 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    ASSERT_TRUE(adopted.has_value());
    EXPECT_TRUE(adopted->empty());
    EXPECT_TRUE(process_gone(probe_pid)) << "ffprobe outlived its deadline";
    EXPECT_TRUE(wait_for_line(logs, "unreadable video: ffprobe did not end within 300 ms, killed; left as it is"));
    EXPECT_EQ(read_file(folder / "full.mp4"), "cut short");
    // Without clip.json the folder is not a saved clip, so the video remains on disk and has not
    // been listed with made-up details.
    EXPECT_FALSE(fs::exists(folder / "clip.json"));
}

// While a capture runs its folder is flushed once and its video once a
// period; once the capture is gone nothing more.
TEST(CaptureFlusher, FlushesTheFolderOnceThenTheVideoEachPeriodUntilTheCaptureEnds) {
    // The flushes run on the executor's threads while the test reads the numbers, so they are
    // atomic.
    struct Counts {
        std::atomic<int> folder{0}, file{0}, before_folder{0};
    };
    // Each callback shares ownership, so a flush still under way when the test ends finds the
    // counters alive.
    auto counts = std::make_shared<Counts>();
    ff::CaptureFlusher::Syncs syncs;
    syncs.folder = [counts] { ++counts->folder; };
    syncs.file = [counts] {
        // The file is flushed only after its folder.
        if (counts->folder == 0) ++counts->before_folder;
        ++counts->file;
    };
    auto flusher = std::make_unique<ff::CaptureFlusher>(quorvane::base::executor(), std::move(syncs), 10ms);
    // Waits for five flushes instead of for a fixed time: they need about 50 ms at a period of 10
    // ms, but a loaded machine gets up to 5 seconds.
    for (int i = 0; i < 500 && counts->file < 5; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(counts->file, 5) << "the video is flushed once a period";
    EXPECT_EQ(counts->folder, 1);
    EXPECT_EQ(counts->before_folder, 0);
    // Destroying the flusher is what ends the flushing, just as it goes away with the capture.
    flusher.reset();
    const int at_stop = counts->file;
    std::this_thread::sleep_for(200ms); // twenty periods
    // One flush may already have been running when the flusher was destroyed, so one more is
    // allowed. Flushing that went on would add about twenty in the 200 ms.
    EXPECT_LE(counts->file, at_stop + 1) << "flushes went on after the capture ended";

    // The real flushes need the video to be there.
    EXPECT_FALSE(ff::CaptureFlusher::of_video("/nonexistent/full.mp4").has_value());
}
