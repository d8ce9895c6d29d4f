#include "base/runtime.hpp"

#include "base/logging.hpp"

#include <boost/asio/executor_work_guard.hpp>

#include <algorithm>
#include <mutex>
#include <string>

namespace quorvane::base {

namespace asio = boost::asio;

namespace {

// An io_context with a work guard and its own threads, never stopped and never
// destroyed: detached tasks may still run while the process exits.
struct Loop {
    explicit Loop(unsigned threads) : guard(asio::make_work_guard(context)) {
        for (unsigned i = 0; i < threads; ++i) {
            std::thread t([this] { run_forever(); });
            if (i == 0) first = t.get_id();
            t.detach();
        }
    }
    // A handler that throws must not end the worker (and with it the
    // process): the exception is logged and the worker goes on.
    void run_forever() {
        for (;;) {
            try {
                context.run();
                return;
            } catch (const std::exception& e) {
                log::error("quorvane_lib::runtime", "a runtime handler failed: {}", e.what());
            } catch (...) {
                log::error("quorvane_lib::runtime", "a runtime handler failed: {}", "unknown exception");
            }
        }
    }
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::thread::id first;
};

unsigned runtime_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

// Blocking work waits on files, processes and locks; give it plenty of
// threads so that one slow call does not hold up the others.
unsigned blocking_threads() { return std::max(16u, 4 * std::thread::hardware_concurrency()); }

Loop& runtime_loop() {
    static Loop* loop = new Loop(runtime_threads());
    return *loop;
}

// The stand-in user-interface thread, used until the shell installs its own.
Loop& ui_stand_in() {
    static Loop* loop = new Loop(1);
    return *loop;
}

struct UiTarget {
    std::mutex mutex;
    std::function<void(std::function<void()>)> poster; // empty: the stand-in
    std::thread::id thread;
};

UiTarget& ui_target() {
    static UiTarget* t = new UiTarget;
    return *t;
}

} // namespace

asio::io_context& io() { return runtime_loop().context; }

asio::any_io_executor executor() { return io().get_executor(); }

namespace detail {
asio::thread_pool& blocking_pool() {
    static asio::thread_pool* pool = new asio::thread_pool(blocking_threads());
    return *pool;
}
} // namespace detail

void spawn(asio::awaitable<void> task, std::string_view module) {
    asio::co_spawn(executor(), std::move(task), [module = std::string(module)](std::exception_ptr e) {
        if (!e) return;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            log::error(module, "task failed: {}", ex.what());
        } catch (...) {
            log::error(module, "task failed: {}", "unknown exception");
        }
    });
}

void set_ui_poster(std::function<void(std::function<void()>)> poster, std::thread::id ui_thread) {
    UiTarget& t = ui_target();
    std::lock_guard lock(t.mutex);
    t.poster = std::move(poster);
    t.thread = ui_thread;
}

void post_ui(std::function<void()> fn) {
    std::function<void(std::function<void()>)> poster;
    {
        UiTarget& t = ui_target();
        std::lock_guard lock(t.mutex);
        poster = t.poster;
    }
    if (poster) {
        poster(std::move(fn));
    } else {
        asio::post(ui_stand_in().context, std::move(fn));
    }
}

bool on_ui_thread() {
    const auto self = std::this_thread::get_id();
    {
        UiTarget& t = ui_target();
        std::lock_guard lock(t.mutex);
        if (t.poster) return self == t.thread;
    }
    return self == ui_stand_in().first;
}

void run_sync(asio::awaitable<void> task) { run_sync<void>(std::move(task)); }

} // namespace quorvane::base
