#pragma once
// A mutual-exclusion lock for coroutines: waiters queue in arrival order and
// the lock passes straight from the releasing owner to the first of them, so
// no later caller can overtake one that is already waiting. Holding it across
// co_await is the point; it never blocks a thread.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvane::infrastructure::ffmpeg {

class AsyncMutex {
public:
    // Ownership of the lock; releases it when destroyed.
    class Guard {
    public:
        Guard(Guard&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (owner_) owner_->unlock();
        }

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex* owner) : owner_(owner) {}
        AsyncMutex* owner_;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // Waits for the lock; the caller resumes on its own executor.
    boost::asio::awaitable<Guard> lock() {
        co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
            [this](auto handler) {
                auto ex = boost::asio::get_associated_executor(handler);
                auto shared = std::make_shared<decltype(handler)>(std::move(handler));
                std::function<void()> resume = [ex, shared] {
                    boost::asio::post(ex, [shared] { std::move(*shared)(); });
                };
                std::unique_lock lock(mutex_);
                if (locked_) {
                    waiters_.push_back(std::move(resume));
                    return;
                }
                locked_ = true;
                lock.unlock();
                resume();
            },
            boost::asio::use_awaitable);
        co_return Guard(this);
    }

    // The lock when it is free at this moment; never waits.
    std::optional<Guard> try_lock() {
        std::lock_guard lock(mutex_);
        if (locked_) return std::nullopt;
        locked_ = true;
        return Guard(this);
    }

private:
    void unlock() {
        std::unique_lock lock(mutex_);
        if (waiters_.empty()) {
            locked_ = false;
            return;
        }
        // Still locked: the first waiter owns it now.
        auto next = std::move(waiters_.front());
        waiters_.pop_front();
        lock.unlock();
        next();
    }

    std::mutex mutex_;
    bool locked_ = false;
    std::deque<std::function<void()>> waiters_;
};

} // namespace quorvane::infrastructure::ffmpeg
