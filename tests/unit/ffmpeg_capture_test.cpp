// The recording commands over Debian's ffmpeg (the link beside the test
// binaries) capturing an Xvfb display of the test's own, stream-copy cuts of
// a generated video, and the adoption at start of captures cut short.

#include "application/use_cases/adopt_interrupted_captures.hpp"
#include "fixtures/media_probe.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "infrastructure/ffmpeg/encoder_detect.hpp"
#include "infrastructure/ffmpeg/extractor.hpp"
#include "infrastructure/ffmpeg/recorder.hpp"
#include "infrastructure/process/child_process.hpp"
#include "infrastructure/settings/settings_store_adapter.hpp"
#include "support/headless_app.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"
#include "presentation/commands/studio.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace ff = quorvane::infrastructure::ffmpeg;
namespace proc = quorvane::infrastructure::process;
namespace cmd = quorvane::presentation::commands;
using namespace quorvane::domain;
using quorvane::base::run_sync;
using namespace std::chrono_literals;

namespace {

// The link /proc/self/exe points at the running test binary, so the tools are found beside it
// whatever directory the tests are started from.
fs::path beside_tests(const char* name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

// Output lines of a short program run to its end.
std::string run_program(const fs::path& program, std::vector<std::string> args) {
    // Both kinds of failure throw, which ends the calling test at once: a program that cannot be
    // spawned gives the spawn's own error, and one that ends with a non-zero code gives its path.
    auto child = run_sync(proc::spawn(program, std::move(args)));
    if (!child) throw std::runtime_error(child.error());
    auto done = run_sync(proc::run_to_end(*child));
    std::string out;
    // Lines from stderr are left out. Each kept line gets a newline back, so a caller comparing
    // the text must expect one at the end.
    for (const auto& l : done.lines)
        if (l.stream == proc::OutputStream::Stdout) out += l.bytes + "\n";
    if (done.exit_code != 0) throw std::runtime_error(program.string() + " failed");
    return out;
}

// The csv form with p=0 drops the section name and prints the bare values with commas between
// them, as in "h264,1920,1080" and a newline. The selection v:0 limits the answer to the first
// video stream.
std::string probe(const fs::path& video, const std::string& entries) {
    return run_program(beside_tests("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", entries,
                                                 "-of", "csv=p=0", video.string()});
}

class FfmpegCapture : public ::testing::Test {
protected:
    // A failed ASSERT returns from here early and leaves the later pointers null, which is why the
    // teardown checks them before killing.
    static void SetUpTestSuite() {
        // An X server of our own; it picks a free display number itself.
        auto x = run_sync(proc::spawn("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten",
                                                        "tcp"}));
        ASSERT_TRUE(x) << x.error();
        xvfb_ = *x;
        // With -displayfd 1 the server prints its display number on stdout once it is ready, so
        // this line both names the display and ends the wait: "99" becomes ":99". Other output is
        // passed over, and an exit before the number fails the suite instead of looping on.
        for (;;) {
            auto ev = run_sync(xvfb_->next_event());
            ASSERT_TRUE(ev && !std::holds_alternative<proc::Terminated>(*ev)) << "Xvfb did not start";
            if (const auto* l = std::get_if<proc::OutputLine>(&*ev); l && l->stream == proc::OutputStream::Stdout) {
                display_ = ":" + l->bytes;
                break;
            }
        }
        // Something moving on the screen, as a game would be: a still screen
        // compresses into fragments too small to leave ffmpeg's output buffer.
        ::setenv("DISPLAY", display_.c_str(), 1);
        // SDL finds its screen through DISPLAY, so the variable has to be set before this spawn.
        // The -re option holds the generated picture to its own 30 frames a second.
        auto picture = run_sync(proc::spawn(beside_tests("ffmpeg"),
                                            {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                             "testsrc2=size=1280x720:rate=30", "-pix_fmt", "yuv420p", "-f", "sdl",
                                             "game"}));
        ASSERT_TRUE(picture) << picture.error();
        picture_ = *picture;
    }
    static void TearDownTestSuite() {
        // The picture goes first because it is a client of the X server. Resetting the pointers
        // here releases both processes before static destruction begins.
        for (auto* child : {&picture_, &xvfb_}) {
            if (*child) (void)(*child)->kill();
            child->reset();
        }
    }

    void SetUp() override {
        ::setenv("DISPLAY", display_.c_str(), 1);
        app_ = std::make_shared<quorvane::testing::HeadlessApp>(dir_ / "data");
        app_->set_sidecar("ffmpeg", beside_tests("ffmpeg"));
        app_->set_sidecar("ffprobe", beside_tests("ffprobe"));
        // The test display as the shell would list it: one monitor, all of it.
        quorvane::platform::Monitor screen;
        screen.width = 1280;
        screen.height = 720;
        app_->set_monitors({screen}, 0);
        auto settings = std::make_shared<quorvane::infrastructure::SettingsStoreAdapter>(app_);
        StudioSettings stored; // the defaults: auto, p1080, medium, fps60
        stored.output_dir = (dir_ / "clips").string();
        ASSERT_TRUE(settings->save_settings(stored));
        state_.studio_settings = settings;
        state_.recorder = std::make_shared<ff::FfmpegRecorder>(app_);
        state_.encoder_detector = std::make_shared<ff::FfmpegEncoderDetector>(app_);
        state_.clip_store = std::make_shared<quorvane::infrastructure::clip_store::ClipStoreAdapter>(settings);
        state_.clip_extractor = std::make_shared<ff::FfmpegExtractor>(app_);
        settings_ = settings;
    }

    static std::shared_ptr<proc::ChildProcess> xvfb_, picture_;
    static std::string display_;
    quorvane::testing::TempDir scratch_{"quorvane-capture-"};
    fs::path dir_ = scratch_.path();
    std::shared_ptr<quorvane::testing::HeadlessApp> app_;
    quorvane::presentation::AppState state_;
    std::shared_ptr<quorvane::infrastructure::SettingsStoreAdapter> settings_;
};

std::shared_ptr<proc::ChildProcess> FfmpegCapture::xvfb_;
std::shared_ptr<proc::ChildProcess> FfmpegCapture::picture_;
std::string FfmpegCapture::display_;

} // namespace

TEST_F(FfmpegCapture, DefaultSettingsRecordTheScreenIntoALibraryClip) {
    const std::string id = "MANUAL-1700000000000";
    auto started = run_sync(cmd::studio_start_recording(id, state_));
    ASSERT_TRUE(started) << started.error().text();

    // Running, with a video that grows (a fragment every 2 s of video, which
    // a loaded machine may take much longer to encode).
    std::uint64_t first_size = 0, later_size = 0;
    for (int i = 0; i < 600 && later_size <= first_size; ++i) {
        std::this_thread::sleep_for(100ms);
        auto s = cmd::studio_get_recording_state(state_);
        ASSERT_TRUE(s && s->running);
        EXPECT_EQ(s->match_id, id);
        // No hardware here: the listed nvenc and qsv fail their trial.
        EXPECT_EQ(s->encoder, Encoder::X264);
        if (first_size == 0) first_size = s->size_bytes;
        else later_size = s->size_bytes;
    }
    EXPECT_GT(later_size, first_size);

    std::this_thread::sleep_for(1500ms);
    auto bookmark = run_sync(cmd::studio_write_bookmark(state_));
    ASSERT_TRUE(bookmark && *bookmark);
    auto stopped = run_sync(cmd::studio_stop_recording(std::nullopt, state_));
    ASSERT_TRUE(stopped && *stopped) << (stopped ? "none" : stopped.error().text());
    const ClipMetadata& clip = **stopped;
    EXPECT_EQ(clip.match_id, id);
    EXPECT_EQ(clip.encoder, Encoder::X264);
    EXPECT_EQ(clip.resolution, Resolution::P1080);
    EXPECT_GT(clip.size_bytes, 0u);

    auto listed = run_sync(cmd::studio_list_clips(state_));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front(), clip);

    const fs::path folder = dir_ / "clips" / id;
    EXPECT_EQ(fs::file_size(folder / "full.mp4"), clip.size_bytes);
    EXPECT_EQ(probe(folder / "full.mp4", "stream=codec_name,width,height"), "h264,1920,1080\n");
    std::ifstream bookmarks(folder / "bookmarks.json");
    const std::string text((std::istreambuf_iterator<char>(bookmarks)), {});
    EXPECT_NE(text.find("\"offsetS\": " + std::to_string(**bookmark)), std::string::npos) << text;
}

TEST_F(FfmpegCapture, CutsAreWithinOneKeyframeIntervalOfTheRequest) {
    const fs::path source = dir_ / "testsrc.mp4";
    // At 30 frames a second, -g 30 puts at most one second between keyframes. The 6 seconds of
    // video leave the cut from 1.0 to 3.5 well inside.
    run_program(beside_tests("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "testsrc2=size=320x240:rate=30", "-t", "6", "-c:v", "libx264", "-g", "30",
                                         "-pix_fmt", "yuv420p", source.string()});
    // Neither parent folder exists yet, so the extractor has to create both.
    const fs::path dest = dir_ / "exports" / "missing" / "cut.mp4";
    auto cut = run_sync(state_.clip_extractor->extract(source, dest, 1.0, 3.5));
    ASSERT_TRUE(cut) << cut.error().display();
    // std::stod stops at the newline that ends the probe's output.
    const double duration = std::stod(probe(dest, "stream=duration"));
    // The request is 3.5 - 1.0 = 2.5 seconds. A stream copy has to start at a keyframe, so the
    // result may be off by up to one interval.
    EXPECT_NEAR(duration, 2.5, 1.0) << "more than one GOP (1 s) away";

    const fs::path bad_dest = dir_ / "exports" / "bad.mp4";
    // Here ffmpeg itself fails on the absent source, and the error names the destination rather
    // than the source.
    auto bad = run_sync(state_.clip_extractor->extract(dir_ / "no-such.mp4", bad_dest, 0, 1));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "infrastructure failure: ffmpeg extract failed for " + bad_dest.string());
}

TEST_F(FfmpegCapture, StartAdoptsCutShortCapturesButNotARunningOneNorAnUnreadableVideo) {
    const fs::path root = dir_ / "clips";
    // A capture cut short by a power loss long ago: a fragmented 1280x720
    // 30 fps video with a bookmark, no clip.json, no lock left.
    const fs::path cut = root / "EUW1_8";
    fs::create_directories(cut);
    run_program(beside_tests("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "testsrc2=size=1280x720:rate=30", "-t", "3", "-c:v", "libx264", "-g", "30",
                                         "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
                                         (cut / "full.mp4").string()});
    std::ofstream(cut / "bookmarks.json") << R"({"bookmarks":[{"offsetS":1}]})";
    // What the watcher had kept of its match: the game clock stood at 100 s
    // at the video's first frame; the baron fell after the video's end.
    std::ofstream(cut / "live-events.json")
        << R"({"gameTimeBase":100.0,"localPlayer":"Nova","events":[)"
           R"({"EventID":1,"EventName":"ChampionKill","EventTime":101.5,"KillerName":"Nova","Assisters":[]},)"
           R"({"EventID":2,"EventName":"DragonKill","EventTime":102.0,"DragonType":"Fire","Stolen":false},)"
           R"({"EventID":3,"EventName":"BaronKill","EventTime":200.0}]})";
    // Something that is no video.
    const fs::path junk = root / "EUW1_9";
    fs::create_directories(junk);
    std::ofstream(junk / "full.mp4") << "not a video";
    // A capture that runs.
    const std::string running = "MANUAL-1700000000001";
    ASSERT_TRUE(run_sync(cmd::studio_start_recording(running, state_)));
    const fs::path running_video = root / running / "full.mp4";
    std::error_code ec;
    for (int i = 0; i < 100 && (fs::file_size(running_video, ec) == 0 || ec); ++i) std::this_thread::sleep_for(100ms);

    quorvane::log::Capture capture;
    // Another recorder over the same library, as a second start of the program.
    auto other = std::make_shared<ff::FfmpegRecorder>(app_);
    const auto adopted =
        run_sync(quorvane::application::adopt_interrupted_captures(settings_, other, state_.clip_store));
    EXPECT_EQ(adopted, std::vector<std::string>{"EUW1_8"});

    auto clip = state_.clip_store->get_clip("EUW1_8");
    ASSERT_TRUE(clip && *clip);
    EXPECT_EQ((*clip)->game_id, 8);
    EXPECT_EQ((*clip)->duration_s, 3u);
    EXPECT_EQ((*clip)->size_bytes, fs::file_size(cut / "full.mp4"));
    EXPECT_EQ((*clip)->resolution, Resolution::P720);
    EXPECT_EQ((*clip)->fps, FrameRate::Fps30);
    EXPECT_EQ((*clip)->source, ClipSource::Recorded);
    std::vector<std::pair<ClipEventKind, double>> events;
    for (const auto& e : (*clip)->events) events.emplace_back(e.kind, e.video_offset_s);
    EXPECT_EQ(events, (std::vector<std::pair<ClipEventKind, double>>{
                          {ClipEventKind::Bookmark, 1.0}, {ClipEventKind::Kill, 1.5}, {ClipEventKind::Dragon, 2.0}}));
    EXPECT_FALSE(fs::exists(cut / "live-events.json")) << "the clip.json holds the timeline";
    EXPECT_FALSE(quorvane::testing::is_fragmented(cut / "full.mp4"));

    std::ifstream junk_in(junk / "full.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(junk_in), {}), "not a video");
    EXPECT_FALSE(fs::exists(junk / "clip.json"));
    EXPECT_FALSE(fs::exists(root / running / "clip.json"));
    const auto lines = capture.lines();
    const auto logged = [&](const std::string& needle) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(needle) != std::string::npos; });
    };
    EXPECT_TRUE(logged("WARN quorvane_lib::infrastructure::ffmpeg::recorder: cannot adopt \"" +
                       (junk / "full.mp4").string() + "\": unreadable video"));
    EXPECT_TRUE(logged("\"" + (root / running).string() + "\" is still being written; adopted once it is released"));
    EXPECT_TRUE(logged("INFO quorvane_lib::application::use_cases::adopt_interrupted_captures: adopted interrupted "
                       "capture EUW1_8 (3s"));

    // The retry leaves it be for as long as it runs, and gives up in time.
    const auto later = run_sync(quorvane::application::adopt_released_captures(
        other, state_.clip_store, quorvane::application::AdoptRetry{100ms, 500ms}));
    EXPECT_TRUE(later.empty());
    EXPECT_FALSE(fs::exists(root / running / "clip.json"));

    // The running capture still ends as a clip of its own.
    auto stopped = run_sync(cmd::studio_stop_recording(std::nullopt, state_));
    ASSERT_TRUE(stopped && *stopped);
    EXPECT_FALSE(quorvane::testing::is_fragmented(running_video));
}

// An ffmpeg that does not finish within the stop's wait is killed, and may
// leave its last frame cut short: the clip is the indexed copy of the whole
// frames, which decodes without an error.
TEST_F(FfmpegCapture, AKilledCaptureKeepsItsWholeFramesIndexed) {
    const fs::path source = dir_ / "source.mp4";
    run_program(beside_tests("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "testsrc2=size=320x240:rate=30", "-t", "2", "-c:v", "libx264", "-g", "30",
                                         "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
                                         source.string()});
    // Cut inside the last frame, as a kill in the middle of its write does.
    const std::string packets = probe(source, "packet=pos,size");
    const std::string last = packets.substr(packets.rfind('\n', packets.size() - 2) + 1);
    const auto comma = last.find(',');
    const std::uintmax_t cut_at = std::stoull(last.substr(0, comma)) + std::stoull(last.substr(comma + 1)) - 5;
    const fs::path cut = dir_ / "cut.mp4";
    fs::copy_file(source, cut);
    fs::resize_file(cut, cut_at);
    const auto frames = static_cast<std::size_t>(std::count(packets.begin(), packets.end(), '\n'));

    // The capture writes that file and then ignores the request to finish;
    // every other run is the real ffmpeg.
    const fs::path fake = dir_ / "ffmpeg";
    std::ofstream(fake) << "#!/bin/sh\ncase \" $* \" in *\" x11grab \"*) ;; *) exec '" << beside_tests("ffmpeg").string()
                        << "' \"$@\" ;; esac\nfor a; do out=$a; done\ncp '" << cut.string()
                        << "' \"$out\"\ntrap '' INT\nexec sleep 600\n";
    fs::permissions(fake, fs::perms::owner_all);
    app_->set_sidecar("ffmpeg", fake);
    auto recorder = std::make_shared<ff::FfmpegRecorder>(app_, ff::RecorderOptions{.finalize_wait = 500ms});
    StudioSettings settings = settings_->load_settings().value();
    settings.encoder = EncoderPreference::X264;
    ASSERT_TRUE(run_sync(recorder->start("MANUAL-1700000000003", settings)));
    const fs::path video = dir_ / "clips" / "MANUAL-1700000000003" / "full.mp4";
    std::error_code ec;
    for (int i = 0; i < 100 && fs::file_size(video, ec) != cut_at; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(fs::file_size(video), cut_at);

    auto stopped = run_sync(recorder->stop());
    ASSERT_TRUE(stopped && *stopped);
    EXPECT_FALSE(quorvane::testing::is_fragmented(video));
    EXPECT_EQ((*stopped)->size_bytes, fs::file_size(video));
    EXPECT_EQ(probe(video, "stream=nb_frames"), std::to_string(frames - 1) + "\n");
    EXPECT_EQ(quorvane::testing::decode_errors(video), "");
}

// The program that recorded it has just died and its ffmpeg still finishes
// the file (it holds the folder's lock): the start passes it over, and the
// retry adopts it once the lock is let go, not before.
TEST_F(FfmpegCapture, ACaptureStillBeingFinishedAtStartIsAdoptedOnceReleased) {
    const fs::path folder = dir_ / "clips" / "EUW1_11";
    fs::create_directories(folder);
    run_program(beside_tests("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "testsrc2=size=320x240:rate=30", "-t", "2", "-c:v", "libx264", "-g", "30",
                                         "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4",
                                         (folder / "full.mp4").string()});
    const int held = ::open((folder / "capture.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    auto recorder = std::make_shared<ff::FfmpegRecorder>(app_);
    EXPECT_TRUE(run_sync(quorvane::application::adopt_interrupted_captures(settings_, recorder, state_.clip_store))
                    .empty());
    std::atomic<bool> listed_while_held{true};
    std::thread finisher([&] {
        std::this_thread::sleep_for(1500ms);
        listed_while_held = fs::exists(folder / "clip.json");
        ::close(held);
    });
    const auto adopted = run_sync(quorvane::application::adopt_released_captures(
        recorder, state_.clip_store, quorvane::application::AdoptRetry{200ms, 20s}));
    finisher.join();
    EXPECT_FALSE(listed_while_held);
    EXPECT_EQ(adopted, std::vector<std::string>{"EUW1_11"});
    auto clip = state_.clip_store->get_clip("EUW1_11");
    ASSERT_TRUE(clip && *clip);
    EXPECT_EQ((*clip)->duration_s, 2u);
    EXPECT_EQ((*clip)->game_id, 11);
}

// A capture stopped without its clip.json yet (the moment between the stop
// and the save): the recorder that made it never adopts it; another start of
// the program would.
TEST_F(FfmpegCapture, ARecorderNeverAdoptsAFolderOfItsOwnCapture) {
    const std::string id = "MANUAL-1700000000002";
    ASSERT_TRUE(run_sync(cmd::studio_start_recording(id, state_)));
    const fs::path video = dir_ / "clips" / id / "full.mp4";
    std::error_code ec;
    for (int i = 0; i < 100 && (fs::file_size(video, ec) == 0 || ec); ++i) std::this_thread::sleep_for(100ms);
    auto stopped = run_sync(state_.recorder->stop());
    ASSERT_TRUE(stopped && *stopped);
    ASSERT_FALSE(fs::exists(video.parent_path() / "clip.json"));

    const StudioSettings settings = settings_->load_settings().value();
    auto own = run_sync(state_.recorder->recover_interrupted(settings));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->empty());
    EXPECT_FALSE(fs::exists(video.parent_path() / "clip.json"));
    auto other = std::make_shared<ff::FfmpegRecorder>(app_);
    EXPECT_EQ(run_sync(quorvane::application::adopt_interrupted_captures(settings_, other, state_.clip_store)),
              std::vector<std::string>{id});
}
