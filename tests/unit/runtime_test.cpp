/*
 * Checks how coroutines, blocking work and interface calls move between threads, and where their
 * exceptions end up. A spawned task or a bare handler that throws becomes a log line, read back
 * through a capture, while run_sync, blocking and run_on_ui rethrow to their caller. Most
 * coroutines here make their checks while running on the runtime and are driven by run_sync, which
 * returns once they finish. Spawned work has no such end, so its tests poll atomics or captured
 * lines with eventually() before the locals it points to go out of scope.
 */
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "base/runtime.hpp"

#include <boost/asio/steady_timer.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace qlog = quorvane::log;
namespace base = quorvane::base;
namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// True on a thread that is currently inside the run loop of the io_context, so it tells runtime
// workers from pool and test threads.
bool on_runtime() { return base::io().get_executor().running_in_this_thread(); }

// Polls until `done` holds or a generous deadline passes.
template <class P>
bool eventually(P done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

asio::awaitable<void> succeed(std::atomic<bool>* ran) {
    *ran = true;
    // Makes the function a coroutine: the flag is set when the task is run, not when succeed() is
    // called.
    co_return;
}

asio::awaitable<void> fail_after_a_tick() {
    asio::steady_timer timer(co_await asio::this_coro::executor, 1ms);
    // Suspends first, so the exception leaves a resumed coroutine and not the spawning call.
    co_await timer.async_wait(asio::use_awaitable);
    throw std::runtime_error("lockfile vanished");
}

TEST(Spawn, ThrowingTaskLogsOneErrorLineWithItsModule) {
    qlog::Capture capture;
    std::atomic<bool> ran{false};
    base::spawn(succeed(&ran));
    base::spawn(fail_after_a_tick(), "quorvane_lib::application::watcher");
    // The two tasks finish in either order, so both effects are awaited.
    ASSERT_TRUE(eventually([&] { return ran && !capture.lines().empty(); }));
    std::this_thread::sleep_for(20ms); // room for a wrong second line
    EXPECT_EQ(capture.lines(), std::vector<std::string>{
        "ERROR quorvane_lib::application::watcher: task failed: lockfile vanished"});
}

TEST(Runtime, WorkersSurviveAHandlerThatThrows) {
    qlog::Capture capture;
    // More throwing handlers than there are workers: without the guard each
    // one would end a worker, and the first would end the process.
    const unsigned n = std::max(2u, std::thread::hardware_concurrency()) + 2;
    // hardware_concurrency() may return 0, and then n is 4; with 8 cores it is 10. The handlers
    // are posted bare, with no coroutine around them to hold the exception.
    for (unsigned i = 0; i < n; ++i) asio::post(base::io(), [] { throw std::runtime_error("bad answer"); });
    ASSERT_TRUE(eventually([&] { return capture.lines().size() >= n; }));
    std::atomic<bool> ran{false};
    base::run_sync(succeed(&ran));
    EXPECT_TRUE(ran);
    EXPECT_EQ(capture.lines().front(), "ERROR quorvane_lib::runtime: a runtime handler failed: bad answer");
}

// Cannot be default-constructed, so a result slot that is created empty and assigned later would
// not compile.
struct NoDefault {
    explicit NoDefault(int v) : value(v) {}
    int value;
};

asio::awaitable<void> blocking_results() {
    bool off_runtime = co_await base::blocking([] { return !on_runtime(); });
    EXPECT_TRUE(off_runtime) << "blocking work ran on a runtime thread";
    EXPECT_TRUE(on_runtime()) << "the awaiter did not resume on the runtime";

    EXPECT_EQ(co_await base::blocking([] { return 42; }), 42);
    EXPECT_EQ(co_await base::blocking([] { return std::string(1000, 'x'); }), std::string(1000, 'x'));
    // A move-only result: it has to be moved through to the awaiter, as a copy would not compile.
    auto owned = co_await base::blocking([] { return std::make_unique<int>(7); });
    EXPECT_EQ(*owned, 7);
    EXPECT_EQ((co_await base::blocking([] { return NoDefault(3); })).value, 3);

    int touched = 0;
    // Capturing by reference works here because touched lives in the coroutine frame, which stays
    // suspended until the work is done.
    co_await base::blocking([&touched] { touched = 1; });
    EXPECT_EQ(touched, 1);
    EXPECT_TRUE(on_runtime());
}

TEST(Blocking, ReturnsValuesOffTheRuntimeAndResumesOnIt) { base::run_sync(blocking_results()); }

asio::awaitable<int> blocking_that_throws() {
    // The explicit int is needed: a lambda that just throws deduces void, the case the next
    // coroutine covers.
    co_return co_await base::blocking([]() -> int { throw std::runtime_error("disk full"); });
}

asio::awaitable<void> blocking_void_that_throws() {
    co_await base::blocking([] { throw std::logic_error("bad state"); });
}

TEST(Blocking, PropagatesExceptionsToTheAwaiter) {
    try {
        base::run_sync(blocking_that_throws());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_THROW(base::run_sync(blocking_void_that_throws()), std::logic_error);
}

asio::awaitable<void> wait_for_gate(std::shared_future<void> gate, std::atomic<int>* done, std::atomic<int>* timed_out) {
    // A lambda with owning captures is bound to a local before co_await (see
    // the note on blocking()).
    auto wait = [gate] { return gate.wait_for(3s) == std::future_status::ready; };
    const bool opened = co_await base::blocking(std::move(wait));
    // Counted before done, so once the test sees all the calls done, timed_out is final.
    if (!opened) ++*timed_out;
    ++*done;
}

asio::awaitable<void> open_gate_after_timer(std::promise<void>* gate) {
    asio::steady_timer timer(co_await asio::this_coro::executor, 20ms);
    co_await timer.async_wait(asio::use_awaitable);
    gate->set_value();
}

// The blocking calls can only finish once the runtime's timer has fired: if
// they ran on (or starved) the runtime threads, they would time out instead.
TEST(Blocking, SaturatedPoolDoesNotStarveTheRuntime) {
    constexpr int kCalls = 200;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> done{0}, timed_out{0};
    for (int i = 0; i < kCalls; ++i) base::spawn(wait_for_gate(opened, &done, &timed_out));
    base::run_sync(open_gate_after_timer(&gate));
    // Longer than the default so that a failure reaches the timed_out check. If every call ran
    // into its 3 s limit on, say, 16 threads, 200 calls would take 13 rounds, or 39 s.
    ASSERT_TRUE(eventually([&] { return done == kCalls; }, 60s));
    EXPECT_EQ(timed_out, 0);
}

asio::awaitable<void> ui_from_worker() {
    EXPECT_FALSE(base::on_ui_thread());
    const auto worker = std::this_thread::get_id();
    // Both values are taken inside the callable, so they describe the thread that ran it.
    const auto [ui, flag] = base::run_on_ui([] { return std::pair(std::this_thread::get_id(), base::on_ui_thread()); });
    EXPECT_NE(ui, worker);
    EXPECT_TRUE(flag);
    EXPECT_THROW(base::run_on_ui([]() -> int { throw std::runtime_error("no window"); }), std::runtime_error);
    co_return;
}

TEST(RunOnUi, WorkerCallRunsOnTheStandInUiThread) {
    EXPECT_FALSE(base::on_ui_thread());
    base::run_sync(ui_from_worker());
    // Already on the UI thread: runs inline, without waiting on itself.
    const int inline_result = base::run_on_ui([] { return base::run_on_ui([] { return 5; }); });
    EXPECT_EQ(inline_result, 5);
}

TEST(RunOnUi, InstalledPosterTakesOverUntilRemoved) {
    asio::io_context shell_loop;
    // Keeps run() from returning while the loop has nothing queued.
    auto guard = asio::make_work_guard(shell_loop);
    std::thread shell([&] { shell_loop.run(); });
    std::atomic<int> posted{0};
    base::set_ui_poster([&](std::function<void()> fn) { ++posted; asio::post(shell_loop, std::move(fn)); }, shell.get_id());

    EXPECT_EQ(base::run_on_ui([] { return std::this_thread::get_id(); }), shell.get_id());
    EXPECT_EQ(posted, 1);

    // The poster refers to shell_loop and posted, both locals, so it must be removed before they
    // go away.
    base::set_ui_poster({}, {});
    EXPECT_NE(base::run_on_ui([] { return std::this_thread::get_id(); }), shell.get_id());
    EXPECT_EQ(posted, 1);

    // Without the reset, run() would not return and the join would hang.
    guard.reset();
    shell.join();
}

asio::awaitable<std::string> answer() { co_return "ready"; }

TEST(RunSync, ReturnsTheResultOfTheTask) { EXPECT_EQ(base::run_sync(answer()), "ready"); }

} // namespace
