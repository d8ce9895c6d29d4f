// The replay side's two costs that a user notices:
//
//  1. list_local_replays over a folder of 1,000 .rofl files (the interface
//     lists every 15 s), through the fake League client, beside the folder
//     pass alone and beside `ls -l` of the same folder (process start
//     included);
//  2. with a display (Xvfb) and the program built: the latency of a replay
//     event from the fake client's push to the main page's event handler in
//     the real window, beside the same push reaching a bare WebSocket client
//     in this process.
//
//   replays_bench [rounds] [events]      (default 30 rounds, 200 events)

#include "figures.hpp"

#include "infrastructure/lcu/replays.hpp"
#include "infrastructure/lcu/rofl_files.hpp"
#include "infrastructure/loopback_https/client.hpp"
#include "infrastructure/loopback_https/websocket.hpp"
#include "base/runtime.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#ifdef QUORVANE_PROGRAM
#include "e2e_support.hpp"
#endif

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Measures the replay list and the replay events against a fake League client that runs in this
// process. listing fills a folder, lets the adapter find the fake through a lockfile, and times
// the full operation, the folder pass alone and ls in turn. latency starts the real program
// against another fake, pushes numbered frames, and matches send and arrival times by that number
// for both the page and a bare WebSocket client. All event times are milliseconds since the Unix
// epoch, because they come from different processes. Without QUORVANE_PROGRAM, latency only says
// that it was skipped.
extern char** environ;

using namespace quorvane;
namespace qt = quorvane::testing;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

using bench::percentile;

// `ls -l <folder>` with its output thrown away; milliseconds, or -1.
double ls_once(const fs::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends ls's standard output to /dev/null, so neither a terminal nor a pipe reader slows it
    // down.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawn wants writable char pointers, so the arguments live in named strings that last
    // until the call returns.
    std::string program = "/bin/ls", flag = "-l", dir = folder.string();
    char* argv[] = {program.data(), flag.data(), dir.data(), nullptr};
    // Started before the spawn, so creating the process is part of the time.
    const auto start = Clock::now();
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An ls that failed or was killed gives -1, which listing leaves out of its samples.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms_since(start);
}

void listing(int rounds) {
    qt::ScopedLocalAppData appdata;
    qt::TempDir folder("quorvane-bench-rofls-");
    qt::FakePeer peer;
    // The lockfile is how the adapter learns where the fake is, so it must be there before the
    // first list call.
    appdata.write_lockfile(peer);
    // The client's answer is a bare JSON string; serialize adds the quotes and escapes the path.
    peer.on("GET", "/lol-replays/v1/rofls/path",
            qt::FakeResponse::json(boost::json::serialize(boost::json::value(folder.path().string()))));
    const std::string kib(1024, 'r');
    for (int i = 0; i < 1000; ++i) {
        const fs::path file = folder.path() / ("EUW1-" + std::to_string(7000000000 + i) + ".rofl");
        std::ofstream(file, std::ios::binary) << kib;
        // Multiplying by 7919 scatters the times, so name order is not time order and the sort has
        // work to do: file 1 gets offset 7919, file 13 gets 102947 % 100000 = 2947. No two of the
        // 1,000 files share a time.
        const struct timespec t[2] = {{1700000000 + (i * 7919) % 100000, 0}, {1700000000 + (i * 7919) % 100000, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), t, 0);
    }

    infrastructure::lcu::ReplayAdapter adapter;
    std::vector<double> whole, pass, ls;
    std::size_t listed = 0;
    // One round more than asked for, because the first is dropped as warm-up.
    for (int r = 0; r < rounds + 1; ++r) {
        auto start = Clock::now();
        auto list = base::run_sync(adapter.list_local_replays());
        const double t_whole = ms_since(start);
        if (!list) {
            std::printf("list_local_replays failed: %s\n", list.error().display().c_str());
            // Gives up on the listing figures only; main still goes on to the latency part.
            return;
        }
        listed = list->size();
        start = Clock::now();
        // The same scan and sort without the lockfile and the HTTPS request, so the gap to the
        // whole operation is roughly the cost of asking the client.
        auto scanned = infrastructure::lcu::scan_rofl_folder(folder.path());
        if (scanned) infrastructure::lcu::sort_newest_first(*scanned);
        const double t_pass = ms_since(start);
        const double t_ls = ls_once(folder.path());
        if (r == 0) continue; // warm-up
        whole.push_back(t_whole);
        pass.push_back(t_pass);
        // Failed ls runs are left out, so this list can be shorter than the other two or even
        // empty, which the report below allows for.
        if (t_ls >= 0) ls.push_back(t_ls);
    }
    std::printf("list_local_replays, %zu of 1000 .rofl files, %d rounds (median / p90 ms)\n", listed, rounds);
    // percentile picks the nearest rank: with 30 samples the median is index 15 and p90 is index
    // 26 of the sorted values.
    std::printf("  whole operation (lockfile, HTTPS folder request, pass, sort) %8.3f / %8.3f\n", percentile(whole, 0.5),
                percentile(whole, 0.9));
    std::printf("  folder pass and sort alone                              %8.3f / %8.3f\n", percentile(pass, 0.5),
                percentile(pass, 0.9));
    if (ls.empty())
        std::printf("  reference ls -l: unavailable\n");
    else
        std::printf("  reference: ls -l of the same folder (process included)  %8.3f / %8.3f\n", percentile(ls, 0.5),
                    percentile(ls, 0.9));
}

#ifdef QUORVANE_PROGRAM

// Uses the system clock, not the steady one, because the page's timeOrigin + now() is also counted
// from the Unix epoch and the two are subtracted.
double epoch_ms_now() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string frame_for(int id) {
    // The id ends the uri, which is where both receivers get the number that ties an arrival to
    // its push.
    return R"([8,"OnJsonApiEvent_lol-replays_v1_metadata",{"uri":"/lol-replays/v1/metadata/)" + std::to_string(id) +
           R"(","eventType":"Update","data":{"state":"downloading"}}])";
}

// Receives every frame the fake pushes, as the reference path.
struct ReferenceClient {
    // Guards arrivals, which run fills in its own task while latency reads it.
    std::mutex m;
    std::map<int, double> arrivals;
    std::atomic<bool> subscribed{false};
    // Atomic because latency checks it without taking the lock.
    std::atomic<bool> failed{false};

    // Holds its own reference: the task may outlive the caller's scope.
    static boost::asio::awaitable<void> run(std::shared_ptr<ReferenceClient> self, std::uint16_t port, std::string password) {
        infrastructure::loopback::WebSocketRequest request;
        request.port = port;
        request.authorization = infrastructure::loopback::basic_authorization_value("riot", password);
        request.subprotocol = "wamp";
        auto ws = co_await infrastructure::loopback::LoopbackWebSocket::connect(std::move(request));
        if (!ws) {
            self->failed = true;
            co_return;
        }
        self->subscribed = true;
        for (;;) {
            auto m = co_await ws->read();
            if (m.kind == infrastructure::loopback::WebSocketMessage::Closed ||
                m.kind == infrastructure::loopback::WebSocketMessage::Failed)
                co_return;
            // Taken before the text is searched and the lock is awaited, so neither adds to the
            // reference latency.
            const double now = epoch_ms_now();
            const auto pos = m.text.find("metadata/");
            if (pos == std::string::npos) continue;
            // 9 is the length of "metadata/". atoi then reads the digits and stops at the closing
            // quote of the uri.
            const int id = std::atoi(m.text.c_str() + pos + 9);
            std::lock_guard lock(self->m);
            self->arrivals[id] = now;
        }
    }
};

void latency(int events) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !fs::exists(e2e::kWebDriver)) {
        std::printf("event latency: skipped (needs DISPLAY and WebKitWebDriver)\n");
        return;
    }
    qt::FakePeer peer;
    e2e::TempHome home;
    const fs::path appdata = home.root / "appdata";
    // Written before the session starts, so the program finds the fake from the outset through the
    // LOCALAPPDATA passed to it.
    qt::write_file_atomically(appdata / "Riot Games" / "League of Legends" / "lockfile",
                                   qt::lockfile_text(peer.port(), peer.password(), 4242));
    e2e::Session session(home, "replays-bench", {{"LOCALAPPDATA", appdata.string()}, {"QUORVANE_LOG", "warn"}});
    // Wraps the page's event handler: it notes the arrival time under the gameId, then calls the
    // previous handler so the page still gets its events. The wrapper is in place before the
    // listen command is sent, so the first event cannot slip past it.
    const auto listen = session.eval_in(
        "main",
        "window.__lat = {};"
        "const prev = window.__QUORVANE_EVENT__;"
        "window.__QUORVANE_EVENT__ = (n, p) => {"
        "  if (n === 'replay:metadata-changed') window.__lat[JSON.parse(p).gameId] = performance.timeOrigin + performance.now();"
        "  if (prev) prev(n, p); };"
        "return JSON.parse(await window.webkit.messageHandlers.quorvane.postMessage("
        "  {cmd: 'plugin:event|listen', args: {event: 'replay:metadata-changed', handler: 99}}));");
    if (!listen.as_object().contains("ok")) {
        std::printf("event latency: listen failed: %s\n", boost::json::serialize(listen).c_str());
        return;
    }
    // Waits for the program's first WebSocket message, its subscription, before any frame is
    // pushed.
    if (!peer.wait_for_ws_messages(1, std::chrono::seconds(30))) {
        std::printf("event latency: the program did not subscribe\n");
        return;
    }
    auto reference = std::make_shared<ReferenceClient>();
    base::spawn(ReferenceClient::run(reference, peer.port(), peer.password()));
    // Two accepted sockets are expected: the program's and the reference client's.
    if (!peer.wait_for_ws_accepted(2, std::chrono::seconds(10)) || reference->failed) {
        std::printf("event latency: the reference client did not connect\n");
        return;
    }

    std::map<int, double> sent;
    for (int i = 1; i <= events; ++i) {
        // Stamped before the push, so the cost of sending counts in both latencies.
        sent[i] = epoch_ms_now();
        peer.ws_send(frame_for(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // Gives the last frames time to arrive before the results are collected.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto got = session.eval_in("main", "return window.__lat;");

    // The page's clock steps, which bound how finely its side can be timed.
    const auto step = session.eval_in("main",
                                      "let last = performance.now(), best = 1e9, seen = 0;"
                                      "while (seen < 50) { const t = performance.now();"
                                      "  if (t !== last) { best = Math.min(best, t - last); last = t; ++seen; } }"
                                      "return best;");

    std::vector<double> page, bare;
    for (const auto& [id, at] : sent) {
        // JavaScript object keys are strings, hence to_string. An id that never reached the page
        // is skipped, so the printed count shows how many did.
        if (const auto* v = got.as_object().if_contains(std::to_string(id))) page.push_back(v->to_number<double>() - at);
        std::lock_guard lock(reference->m);
        // find is used rather than operator[], which would add a zero time for a missing id.
        if (auto it = reference->arrivals.find(id); it != reference->arrivals.end()) bare.push_back(it->second - at);
    }
    std::printf("replay event latency, %d pushes 15 ms apart (median / p99 ms)\n", events);
    std::printf("  fake push -> main page handler (%zu received)          %8.3f / %8.3f\n", page.size(),
                percentile(page, 0.5), percentile(page, 0.99));
    std::printf("  reference: fake push -> bare WebSocket client (%zu)   %8.3f / %8.3f\n", bare.size(),
                percentile(bare, 0.5), percentile(bare, 0.99));
    // A page time is the step at or before the real arrival: the real
    // latency lies between the figure and the figure plus one step.
    const double step_ms = step.to_number<double>();
    // With a median of 4 ms and a step of 1 ms, the line reports a range of 4 to 5 ms.
    std::printf("  (the page's clock advances in steps of %.3f ms: page latency median between %.3f and %.3f ms)\n", step_ms,
                percentile(page, 0.5), percentile(page, 0.5) + step_ms);
    // Closing the sockets makes the reference client's read return, which ends its loop and
    // releases its share of the object.
    peer.ws_close_all(qt::FakePeer::CloseMode::Clean);
}

#else

// Same signature as the full version, so main calls it without a condition of its own.
void latency(int) { std::printf("event latency: skipped (built without the desktop shell)\n"); }

#endif

} // namespace

int main(int argc, char** argv) {
    const int rounds = bench::rounds_argument(argc, argv, 30);
    const int events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    // Run one after the other, so the listing's fake client and temporary environment are gone
    // before the program is started.
    listing(rounds);
    latency(events);
    return 0;
}
