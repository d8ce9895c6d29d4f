#pragma once
// The asynchronous runtime that runs every command and background task, the
// pool for blocking work, and the hand-over to the user-interface thread.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane::base {

// The runtime: one io_context run by std::thread::hardware_concurrency()
// worker threads (at least 2), created on first use and never stopped.
boost::asio::io_context& io();
boost::asio::any_io_executor executor();

// Starts a detached task. An exception escaping it is logged at ERROR with
// the module `module` as "task failed: <what>".
void spawn(boost::asio::awaitable<void> task, std::string_view module = "quorvane_lib");

namespace detail {
// The threads for blocking work, apart from the runtime's workers.
boost::asio::thread_pool& blocking_pool();
} // namespace detail

// Runs a blocking function on the blocking pool, so that sockets and timers
// on the runtime are never starved, and resumes the awaiting coroutine on
// the runtime. An exception thrown by `f` is rethrown to the awaiter.
//
// Compiler note (g++ 12): a temporary of aggregate type with a non-trivial
// destructor - a lambda that captures a std::string, a shared_ptr or a
// future by value, or a brace-initialised record - that appears in the same
// full-expression as a co_await is destroyed twice. Bind such a lambda or
// record to a local first:
//     auto work = [path] { return read_file(path); };
//     auto text = co_await blocking(std::move(work));
// Lambdas without captures or with reference captures are safe inline.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F>> blocking(F f) {
    using R = std::invoke_result_t<F>;
    using Slot = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    std::optional<Slot> result;
    std::exception_ptr error;
    // The coroutine frame stays alive while suspended, so the work may refer
    // to its locals.
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
        [&](auto handler) {
            boost::asio::post(detail::blocking_pool(), [&, handler = std::move(handler)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        f();
                        result.emplace();
                    } else {
                        result.emplace(f());
                    }
                } catch (...) {
                    error = std::current_exception();
                }
                // Back to the awaiter's executor (the runtime).
                auto ex = boost::asio::get_associated_executor(handler);
                boost::asio::post(ex, std::move(handler));
            });
        },
        boost::asio::use_awaitable);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*result);
}

// The user-interface thread. Until the desktop shell installs its own poster
// (which marshals onto its main loop), a stand-in single thread plays that
// role.
void set_ui_poster(std::function<void(std::function<void()>)> poster, std::thread::id ui_thread);
void post_ui(std::function<void()> fn);
bool on_ui_thread();

// Runs `f` on the user-interface thread and waits for its result; runs it
// inline when already there. Exceptions are rethrown to the caller. The
// user-interface thread never waits on a worker this way.
template <class F>
std::invoke_result_t<F> run_on_ui(F f) {
    using R = std::invoke_result_t<F>;
    if (on_ui_thread()) return f();
    // The promise is shared with the posted function: the waiting side may
    // return and unwind while set_value is still finishing.
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    post_ui([&f, promise] {
        try {
            if constexpr (std::is_void_v<R>) {
                f();
                promise->set_value();
            } else {
                promise->set_value(f());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future.get();
}

namespace detail {
template <class T>
boost::asio::awaitable<void> fulfil(boost::asio::awaitable<T> task, std::shared_ptr<std::promise<T>> promise) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            promise->set_value();
        } else {
            promise->set_value(co_await std::move(task));
        }
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
}
} // namespace detail

// Test support: runs an awaitable on the runtime and blocks the calling
// thread (never a runtime thread) until its result is there.
template <class T>
T run_sync(boost::asio::awaitable<T> task) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    boost::asio::co_spawn(executor(), detail::fulfil<T>(std::move(task), promise), boost::asio::detached);
    return future.get();
}
void run_sync(boost::asio::awaitable<void> task);

} // namespace quorvane::base
