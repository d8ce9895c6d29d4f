// Lists a library of 1,000 clips (50 events each) and measures list_clips and
// storage_size, beside `du -sb` on the same folder. Prints its figures; it is
// not a test and checks no target.
//
//   clip_store_bench [clips] [rounds]

#include "infrastructure/clip_store/adapter.hpp"
#include "json/json.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvane::domain;
using Clock = std::chrono::steady_clock;

namespace {

// Builds a library of made-up clips in a temporary folder, then times the clip store's listing and
// size query against du on the same files. FixedRoot is the settings source that points the store
// at that folder, so no real settings are read. make_clip derives each clip from its index alone,
// which makes every run work on the same data. main writes the whole library first, then runs the
// three measurements in turn within each round and prints their spread through stats.
class FixedRoot final : public StudioSettingsPort {
public:
    explicit FixedRoot(std::string root) { s_.output_dir = std::move(root); }
    Result<StudioSettings> load_settings() override { return s_; }
    // Reports success but stores nothing, so the root given to the constructor holds for the whole
    // run.
    Result<Unit> save_settings(const StudioSettings&) override { return Unit{}; }

private:
    StudioSettings s_;
};

ClipMetadata make_clip(int i) {
    ClipMetadata c;
    // The id also names the clip's folder in main, so it must differ for each index.
    c.match_id = "EUW1_" + std::to_string(7300000000LL + i);
    c.game_id = 7300000000LL + i;
    // Start times are whole hours that repeat after 977 clips: clip 1000 gets 1000 % 977 = 23
    // hours past the base, the same start as clip 23.
    c.started_at = 1718000000000LL + std::int64_t(i % 977) * 3600000;
    c.ended_at = c.started_at + 1800000;
    c.duration_s = 1800;
    c.size_bytes = 700ull << 20;
    c.encoder = Encoder::Nvenc;
    c.favorite = i % 10 == 0;
    for (int e = 0; e < 50; ++e) {
        ClipEvent ev;
        ev.kind = e % 7 == 0 ? ClipEventKind::Dragon : ClipEventKind::Kill;
        ev.tag = ev.kind == ClipEventKind::Dragon ? "dragon" : "kill";
        ev.label = ev.kind == ClipEventKind::Dragon ? "Dragon abattu" : "\u00c9limination";
        // The last event, e = 49, lands at 30 + 49 * 33.25 = 1659.25 s, inside the 1800 s clip.
        ev.video_offset_s = 30.0 + e * 33.25;
        ev.stolen = e % 13 == 0;
        c.events.push_back(std::move(ev));
    }
    return c;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Stats {
    double min, median, max;
};
// Takes a copy, so the caller's samples keep their order. It needs at least one value. For an even
// count the median is the upper of the two middle values: with 10 samples, v[5], the sixth
// smallest.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int clips = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;

    const quorvane::testing::TempDir scratch("clip_store_bench.");
    const fs::path& root = scratch.path();

    auto t0 = Clock::now();
    std::uint64_t json_bytes = 0;
    for (int i = 0; i < clips; ++i) {
        const ClipMetadata c = make_clip(i);
        const fs::path dir = root / c.match_id;
        fs::create_directories(dir);
        const std::string text = quorvane::json::to_pretty_text(c);
        json_bytes += text.size();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anything is measured.
        std::ofstream(dir / "clip.json", std::ios::binary) << text;
        // The video as a sparse file of its recorded size.
        int fd = ::open((dir / "full.mp4").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // ftruncate sets the length without writing data, so 1,000 videos of 700 MiB show
            // their full size but take almost no disk space.
            if (::ftruncate(fd, static_cast<off_t>(c.size_bytes)) != 0) std::perror("ftruncate");
            ::close(fd);
        }
        std::ofstream(dir / "bookmarks.json", std::ios::binary) << R"({"bookmarks":[{"offsetS":95},{"offsetS":600}]})";
    }
    std::printf("library: %d clips, 50 events each, %.1f MiB of clip.json (%.1f KiB per clip), built in %.0f ms\n",
                clips, json_bytes / 1048576.0, json_bytes / 1024.0 / clips, ms_since(t0));

    quorvane::infrastructure::clip_store::ClipStoreAdapter store(std::make_shared<FixedRoot>(root.string()));

    std::vector<double> list_ms, size_ms, du_ms;
    std::size_t listed = 0;
    std::uint64_t size = 0;
    std::string du_out;
    for (int r = 0; r < rounds; ++r) {
        auto t = Clock::now();
        auto l = store.list_clips();
        // The time is taken while the result is still alive, so freeing the list is not counted.
        list_ms.push_back(ms_since(t));
        // A failed call shows up as 0 in the printed figures; the value kept is that of the last
        // round.
        listed = l ? l->size() : 0;

        t = Clock::now();
        auto s = store.storage_size();
        size_ms.push_back(ms_since(t));
        size = s ? *s : 0;

        const std::string cmd = "du -sb '" + root.string() + "' 2>/dev/null";
        // The clock covers the shell that popen starts, du itself and the wait in pclose.
        t = Clock::now();
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            du_out.clear();
            while (std::fgets(buf, sizeof buf, p)) du_out += buf;
            ::pclose(p);
        }
        du_ms.push_back(ms_since(t));
    }
    // du prints the byte count before the path, and strtoull stops at the first character that is
    // not a digit.
    const unsigned long long du_bytes = std::strtoull(du_out.c_str(), nullptr, 10);

    auto print = [&](const char* what, const Stats& s) {
        std::printf("%-14s min %8.2f ms  median %8.2f ms  max %8.2f ms\n", what, s.min, s.median, s.max);
    };
    std::printf("rounds: %d (first round on a warm page cache: the library was just written)\n", rounds);
    print("list_clips", stats(list_ms));
    print("storage_size", stats(size_ms));
    print("du -sb", stats(du_ms));
    // Milliseconds for the whole list become microseconds per clip: a 5 ms median over 1,000 clips
    // is 5 us.
    std::printf("list_clips: %zu clips, %.1f us per clip (median)\n", listed, stats(list_ms).median * 1000.0 / clips);
    std::printf("storage_size: %llu bytes; du -sb: %llu bytes (du also counts the %d folders themselves, %lld bytes)\n",
                static_cast<unsigned long long>(size), du_bytes, clips + 1,
                static_cast<long long>(du_bytes) - static_cast<long long>(size));

    return 0;
}
