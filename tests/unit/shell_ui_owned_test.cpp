// Objects shared with the runtime's workers are destroyed on the
// user-interface thread, whoever drops the last share.

#include "base/runtime.hpp"
#include "shell/core/ui_owned.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace base = quorvane::base;
using quorvane::shell::make_ui_owned;

namespace {

// The destructor reports whether the destroying thread is the user-interface thread. The promise
// is held by reference and must outlive the object, which may still be alive for a while after the
// last share is dropped.
struct Probe {
    std::promise<bool>& destroyed_on_ui;
    explicit Probe(std::promise<bool>& p) : destroyed_on_ui(p) {}
    ~Probe() { destroyed_on_ui.set_value(base::on_ui_thread()); }
};

} // namespace

TEST(UiOwned, TheLastShareIsReleasedOnTheUiThread) {
    enum class Where { RuntimeWorker, PlainThread, UiThread };
    for (Where where : {Where::RuntimeWorker, Where::PlainThread, Where::UiThread}) {
        SCOPED_TRACE(static_cast<int>(where));
        std::promise<bool> destroyed;
        auto done = destroyed.get_future();
        auto object = make_ui_owned<Probe>(destroyed);
        // The move leaves `object` empty, so `last` is the one remaining share and resetting it
        // has to destroy the probe.
        auto last = std::move(object);
        switch (where) {
        case Where::RuntimeWorker:
            // As a coroutine parameter the share lives in the coroutine frame until the explicit
            // reset.
            base::run_sync([](std::shared_ptr<Probe> p) -> boost::asio::awaitable<void> {
                EXPECT_FALSE(base::on_ui_thread());
                p.reset();
                co_return;
            }(std::move(last)));
            break;
        case Where::PlainThread:
            std::thread([p = std::move(last)]() mutable { p.reset(); }).join();
            break;
        case Where::UiThread:
            // There it goes at once, without a round through the queue.
            base::run_on_ui([&] {
                last.reset();
                EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
            });
            break;
        }
        // After the two thread cases the destruction may still be queued, so the wait is bounded.
        // It also keeps get() from blocking for ever.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(done.get());
    }
}
