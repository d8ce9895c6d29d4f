// The interface's foundation, two figures:
//
//  1. the embedded bundle's size (JS and CSS, raw and gzip -9) from the
//     built interface folder;
//  2. with a display (Xvfb) and the program built: the time from navigation
//     to the first contentful paint of the kit page in the real window,
//     against the fake statistics service and a fake static-data host,
//     beside a reference in the same window and run: the home route of the
//     same bundle (the window only goes to its own scheme, whose one page is
//     the interface).
//
// Rounds alternate the kit page and the reference; each is a full load
// (the query changes, so the document is new and its paint timing fresh).
//
//   ui_foundation_bench [rounds]      (default 7)

#include "figures.hpp"

#ifdef QUORVANE_PROGRAM
#include "interface_peers.hpp"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bytes of `file` once gzip -9 has it; -1 when gzip cannot be run.
long gzip_size(const fs::path& file) {
    const std::string cmd = "gzip -9 -c '" + file.string() + "' | wc -c";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    long n = -1;
    if (std::fscanf(p, "%ld", &n) != 1) n = -1;
    ::pclose(p);
    return n;
}

void print_bundle(const fs::path& dist) {
    struct Total { long raw = 0, gz = 0; int files = 0; };
    Total js, css;
    for (const auto& e : fs::recursive_directory_iterator(dist)) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        Total* t = ext == ".js" ? &js : ext == ".css" ? &css : nullptr;
        if (!t) continue;
        t->raw += static_cast<long>(e.file_size());
        t->gz += gzip_size(e.path());
        ++t->files;
    }
    std::printf("bundle (%s):\n", dist.c_str());
    std::printf("  JS : %d file(s), %.1f kB raw, %.1f kB gzip\n", js.files, js.raw / 1024.0, js.gz / 1024.0);
    std::printf("  CSS: %d file(s), %.1f kB raw, %.1f kB gzip\n", css.files, css.raw / 1024.0, css.gz / 1024.0);
}

using bench::median;

#ifdef QUORVANE_PROGRAM
using namespace e2e;

void write_static_fixtures(const fs::path& dir) {
    write_text(dir / "api/versions.json.json", R"(["15.12.1"])");
    write_text(dir / "cdn/15.12.1/data/fr_FR/runesReforged.json.json", "[]");
    write_text(dir / "cdn/15.12.1/data/fr_FR/champion.json.json", R"({"data":{}})");
    for (const char* p : {"cdn/15.12.1/img/champion/Ahri.png", "images/medals_new/diamond.png"})
        write_text(dir / p, kOnePixelPng);
}

// Navigates the window to `url` (a full load) and gives the first
// contentful paint's time from navigation start in ms, -1 when the page
// reports none within 20 s.
double fcp_of(Session& s, const std::string& url) {
    s.execute("window.__benchLeaving = true; location.href = arguments[0]; return null;", json::array{json::value(url)});
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(50ms);
        try {
            auto r = s.execute("return !window.__benchLeaving && document.readyState !== 'loading';");
            if (r.is_bool() && r.as_bool()) break;
        } catch (...) { // between two documents
        }
    }
    if (s.execute("return location.href;") != json::value(url))
        throw std::runtime_error("the window did not go to " + url);
    auto v = wait_in_page(s, "performance.getEntriesByName('first-contentful-paint').length > 0",
                          "performance.getEntriesByName('first-contentful-paint')[0].startTime");
    return v.is_number() ? v.to_number<double>() : -1;
}

void run_window(int rounds) {
    TempHome home;
    const fs::path static_dir = home.root / "static";
    write_static_fixtures(static_dir);
    FolderPeer stats(fs::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/stats_service", "ui-foundation-bench-stats");
    FolderPeer statics(static_dir, "ui-foundation-bench-static");
    write_installation(home, stats.port, statics.port, "bench-token");
    Session s(home, "ui-foundation-bench", {{"QUORVANE_API_URL", "http://127.0.0.1:" + std::to_string(stats.port)},
                                            {"QUORVANE_LOG", "warn"}});
    const std::string origin(s.execute("return location.origin;").as_string());
    std::printf("app origin: %s\n", origin.c_str());
    // The program's window goes nowhere but its own scheme, whose only page
    // is the interface: the reference is its home route, the same bundle
    // with none of the kit's data.
    const std::string reference = origin + "/";
    std::vector<double> kit, blank;
    for (int i = 0; i < rounds; ++i) {
        kit.push_back(fcp_of(s, origin + "/?round=" + std::to_string(i) +
                                    "#/kit?riotId=Z%C3%A9phyr%23EUW&matchId=EUW1_7212345678"));
        blank.push_back(fcp_of(s, reference + "?round=" + std::to_string(i)));
    }
    if (std::find(kit.begin(), kit.end(), -1.0) != kit.end() || std::find(blank.begin(), blank.end(), -1.0) != blank.end())
        std::printf("  (some loads reported no first-contentful-paint entry)\n");
    const double k = median(kit), b = median(blank);
    std::printf("navigation to first contentful paint, median of %d full loads:\n", rounds);
    std::printf("  kit page (#/kit?riotId=…&matchId=…): %.1f ms   (min %.1f, max %.1f)\n", k,
                *std::min_element(kit.begin(), kit.end()), *std::max_element(kit.begin(), kit.end()));
    std::printf("  reference, the home route of the same bundle and window: %.1f ms   (%.2fx)\n", b, b > 0 ? k / b : 0.0);
}
#endif

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::rounds_argument(argc, argv, 7);
#ifdef QUORVANE_UI_DIST
    print_bundle(QUORVANE_UI_DIST);
#endif
#ifdef QUORVANE_PROGRAM
    return bench::window_figures([&] { run_window(rounds); });
#else
    (void)rounds;
    std::printf("built without the shell: no window figures\n");
    return 0;
#endif
}
