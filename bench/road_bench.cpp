// The main road's two figures in the real window (Xvfb, the program built),
// against a statistics service stand-in in this process:
//
//  1. the time from an in-page navigation to a profile whose history holds
//     10,000 entries on the service until its first 50 rows are drawn (the
//     frame after they are in the document), beside the same navigation to
//     the same profile with an empty history (until its empty state is
//     drawn);
//  2. the page's memory after loading and scrolling through 500 rows, beside
//     the same page with the empty history. WebKit has no
//     performance.memory, so the figure is the proportional set size (PSS)
//     of the program's web processes, summed from /proc/<pid>/smaps_rollup
//     (what the page's JS heap, DOM and images cost the machine), printed
//     with performance.memory when the engine does give it.
//
// Each round starts from a full load of the home page (no cached queries);
// the 10,000-entry and empty rounds alternate and medians are printed.
//
//   road_bench [rounds]      (default 5)

#include "figures.hpp"

#ifdef QUORVANE_PROGRAM
#include "service_support.hpp"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::median;

#ifdef QUORVANE_PROGRAM
using namespace e2e;

constexpr const char* kToken = "bench-road-token";
constexpr const char* kPuuid = "cHV1aWQtYmVuY2g";

// One indexed player whose history holds as many entries as asked, paged by
// limit and beforeMs as the service does.
class Service : public ServiceStandIn {
public:
    Service() {
        json_route("GET", "/v1/seasons", [](const RecordedRequest&) {
            return json::value(json::array{json::object{{"code", "S2025_2"}, {"label", "Saison 2025 — split 2"},
                                                        {"startAt", 2}, {"endAt", nullptr}, {"isCurrent", true}}});
        });
        json_route("GET", "/api/versions", [](const RecordedRequest&) { return json::value(json::array{"15.12.1"}); });
        json_route("GET", "/v1/profile/by-riot-id", [](const RecordedRequest&) {
            json::object rank{{"queueType", "RANKED_SOLO_5x5"}, {"tier", "DIAMOND"}, {"division", "II"},
                              {"leaguePoints", 47}, {"wins", 150}, {"losses", 131}, {"hotStreak", false}};
            return json::value(json::object{
                {"puuid", kPuuid}, {"gameName", "Zéphyr"}, {"tagLine", "EUW"}, {"region", "euw"},
                {"summonerLevel", 512}, {"profileIconId", 4568}, {"lastCrawledAt", kNewest},
                {"ranks", json::array{rank}}, {"topMasteries", json::array()}, {"masteryScore", 1234},
                {"championsPlayed", 61},
                {"aggregate", {{"gamesCount", 300}, {"wins", 160}, {"losses", 140}, {"avgKda", 3.25},
                               {"avgCsPerMin", 7.25}, {"avgVisionScore", 24.4}, {"topChampions", json::array()}}}});
        });
        const std::string p = std::string("/v1/players/") + kPuuid;
        for (const char* part : {"/role-stats", "/champion-stats"})
            json_route("GET", p + part, [](const RecordedRequest&) { return json::value(json::array()); });
        json_route("GET", p + "/match-history", [this](const RecordedRequest& r) { return json::value(history(r)); });
    }
    void set_history_size(int n) {
        std::lock_guard lock(mutex_);
        history_size_ = n;
    }

private:
    json::array history(const RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        return hourly_history_page(r, history_size_);
    }
    std::mutex mutex_;
    int history_size_ = 0;
};

// The program's web processes (WebKitWebProcess anywhere below it: the
// sandbox may sit in between).
std::vector<int> web_processes(pid_t program) {
    std::map<int, std::pair<int, std::string>> procs; // pid -> (parent, name)
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        procs[std::stoi(name)] = {ppid, line.substr(open + 1, close - open - 1)};
    }
    std::vector<int> out;
    for (const auto& [pid, info] : procs) {
        if (info.second.rfind("WebKitWebProces", 0) != 0) continue;
        for (int up = info.first; up > 1 && procs.count(up); up = procs[up].first)
            if (up == program) {
                out.push_back(pid);
                break;
            }
    }
    return out;
}

double pss_mb(const std::vector<int>& pids) {
    long kb = 0;
    for (int pid : pids) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long v = 0;
        while (in >> key) {
            if (key == "Pss:" && in >> v) {
                kb += v;
                break;
            }
        }
    }
    return kb / 1024.0;
}

// Navigates in the page (as a link does) and gives the ms until `drawn`
// holds and the next frame has come; -1 after 30 s.
double navigate_until(Session& s, const std::string& path, const std::string& drawn) {
    auto v = s.execute_async(
        "const [path, done] = arguments; const t0 = performance.now();"
        "history.pushState(null, '', path); dispatchEvent(new PopStateEvent('popstate'));"
        "(function poll() { let ok = false; try { ok = " + drawn + "; } catch (e) {}"
        " if (ok) return requestAnimationFrame(() => done(performance.now() - t0));"
        " if (performance.now() - t0 > 30000) return done(-1); requestAnimationFrame(poll); })();",
        json::array{json::value(path)});
    return v.is_number() ? v.to_number<double>() : -1;
}

// Loads 50 more rows at a time, scrolling each last row into view, until
// `rows` are in the list; false when the list stops growing.
bool scroll_through(Session& s, int rows) {
    auto v = s.execute_async(
        "const [rows, done] = arguments; const t0 = performance.now();"
        "const count = () => document.querySelectorAll('article').length;"
        "const more = () => [...document.querySelectorAll('button')].find(b =>"
        "  b.textContent.trim() === 'Charger 50 parties supplémentaires' ||"
        "  b.getAttribute('aria-label') === 'Charger 50 parties supplémentaires');"
        "let asked = 0;"
        "(function step() {"
        "  const n = count(); const all = document.querySelectorAll('article');"
        "  if (n) all[n - 1].scrollIntoView({block: 'end'});"
        "  if (n >= rows) return requestAnimationFrame(() => done(true));"
        "  if (performance.now() - t0 > 60000) return done(false);"
        "  const b = more(); if (b && !b.disabled && asked < n + 50) { asked = n + 50; b.click(); }"
        "  setTimeout(step, 30);"
        "})();",
        json::array{json::value(rows)});
    return v.is_bool() && v.as_bool();
}

struct Round {
    double first_rows = -1;
    double pss_first = -1, pss_scrolled = -1;
    std::string heap;
};

Round one_round(Session& s, Service& service, const std::string& origin, int history, int index) {
    service.set_history_size(history);
    s.call(boost::beast::http::verb::post, "/url", json::object{{"url", origin + "/?round=" + std::to_string(index)}});
    for (int i = 0; i < 150; ++i) {
        auto r = s.execute("return document.readyState === 'complete' && !!window.__QUORVANE__;");
        if (r.is_bool() && r.as_bool()) break;
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(500ms); // the home page's own requests settled
    Round out;
    const std::string drawn = history > 0 ? "document.querySelectorAll('article').length >= 50"
                                          : "document.body.textContent.includes('AUCUNE PARTIE POUR LE MOMENT.')";
    out.first_rows = navigate_until(s, "/p/Z%C3%A9phyr/EUW?season=S2025_2", drawn);
    std::this_thread::sleep_for(1s);
    const auto procs = web_processes(s.program_pid());
    out.pss_first = pss_mb(procs);
    if (history > 0 && !scroll_through(s, 500)) std::printf("  (round %d: the list stopped short of 500 rows)\n", index);
    if (history == 0) // the same scrolling, over the empty page
        s.execute("window.scrollTo(0, document.body.scrollHeight); return null;");
    std::this_thread::sleep_for(1s);
    out.pss_scrolled = pss_mb(procs);
    auto heap = s.execute("return performance.memory ? JSON.stringify({used: performance.memory.usedJSHeapSize,"
                          " total: performance.memory.totalJSHeapSize}) : null;");
    out.heap = heap.is_string() ? std::string(heap.as_string()) : "";
    return out;
}

void run_window(int rounds) {
    Service service;
    TempHome home;
    write_installation(home, service.url(), kToken);
    Session s(home, "road-bench", {{"QUORVANE_API_URL", service.url()}, {"QUORVANE_LOG", "warn"}});
    const std::string origin(s.execute("return location.origin;").as_string());
    std::vector<Round> full, empty;
    for (int i = 0; i < rounds; ++i) {
        full.push_back(one_round(s, service, origin, 10'000, 2 * i));
        empty.push_back(one_round(s, service, origin, 0, 2 * i + 1));
    }
    auto med = [](const std::vector<Round>& v, double Round::*f) {
        std::vector<double> xs;
        for (const auto& r : v) xs.push_back(r.*f);
        return median(xs);
    };
    const double t = med(full, &Round::first_rows), t0 = med(empty, &Round::first_rows);
    std::printf("median of %d rounds each, 10,000 history entries beside an empty history:\n", rounds);
    std::printf("  navigation to the first 50 rows drawn: %.1f ms; empty history to its empty state: %.1f ms (%.2fx)\n",
                t, t0, t0 > 0 ? t / t0 : 0.0);
    const double p1 = med(full, &Round::pss_first), p5 = med(full, &Round::pss_scrolled),
                 e1 = med(empty, &Round::pss_first), e5 = med(empty, &Round::pss_scrolled);
    std::printf("  web process PSS with 50 rows: %.1f MB; after scrolling through 500 rows: %.1f MB\n", p1, p5);
    std::printf("  reference, empty history: %.1f MB, after its scroll: %.1f MB (500 rows: +%.1f MB, %.2fx)\n", e1, e5,
                p5 - e5, e5 > 0 ? p5 / e5 : 0.0);
    std::printf("  performance.memory: %s\n", full.back().heap.empty() ? "not given by this engine" : full.back().heap.c_str());
}
#endif

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::rounds_argument(argc, argv, 5);
#ifdef QUORVANE_PROGRAM
    return bench::window_figures([&] { run_window(rounds); });
#else
    (void)rounds;
    std::printf("built without the shell: no window figures\n");
    return 0;
#endif
}
