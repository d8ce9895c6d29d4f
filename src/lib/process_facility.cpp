// Process control for the page: "plugin:process|restart" and "exit".
//
// A restart starts the new copy, answers, and ends this one a moment later;
// the new copy is told this copy's process id and waits for its end before
// it sets anything up. Under test automation QUORVANE_TEST_RESTART_OVERLAP_MS
// keeps this copy running that much longer, so that tests see the overlap.

#include "lib/shell_facilities.hpp"

#include "application/use_cases/keep_recording.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "infrastructure/process/relaunch.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::process";

std::chrono::milliseconds test_overlap() {
    if (!shell::automation_enabled()) return std::chrono::milliseconds(0);
    const char* ms = std::getenv("QUORVANE_TEST_RESTART_OVERLAP_MS");
    const long value = ms ? std::strtol(ms, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 && value <= 60'000 ? value : 0);
}

class ProcessFacility final : public shell::Facility {
public:
    std::string_view name() const override { return "process"; }
    void install(shell::FacilityHost&) override {
        // Before an update can replace the file.
        (void)infrastructure::process::own_executable();
    }
    bool call(shell::FacilityCall& c) override {
        if (c.command == "restart") {
            base::spawn(restart(c.host.shared_host(), c.respond), kModule);
            return true;
        }
        if (c.command == "exit") {
            int code = 0;
            if (const auto* o = c.args.if_object()) {
                if (const auto* v = o->if_contains("code"); v && v->is_int64()) code = static_cast<int>(v->as_int64());
            }
            base::spawn(exit(c.host.shared_host(), c.respond, code), kModule);
            return true;
        }
        return false;
    }

private:
    // A running capture is stopped and kept as a clip first, as the stop
    // command does: a restart never throws a recording away. If it cannot be
    // stopped, the program goes on running.
    static boost::asio::awaitable<void> restart(std::shared_ptr<shell::FacilityHost> host, shell::Responder respond) {
        application::CapturePorts ports;
        if (auto state = host->state<presentation::AppState>())
            ports = {state->recorder, state->clip_store, state->watched_match};
        auto relaunch = [] {
            namespace proc = infrastructure::process;
            return proc::launch(proc::own_executable(), proc::own_arguments(),
                                {{proc::kReplacesVariable, std::to_string(::getpid())}});
        };
        auto restarted = co_await application::restart_keeping_capture(std::move(ports), relaunch);
        if (!restarted) {
            log::warn(kModule, "{}", restarted.error());
            respond(std::unexpected(std::move(restarted.error())));
            co_return;
        }
        respond(boost::json::value(nullptr));
        if (const auto overlap = test_overlap(); overlap.count() > 0) {
            boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
            timer.expires_after(overlap);
            co_await timer.async_wait(boost::asio::use_awaitable);
        }
        host->end_process(0);
    }

    // An exit keeps a running capture (or one being started) as a clip, as
    // closing the main window does, and lets the stops under way save their
    // clips; the program ends whether or not that worked.
    static boost::asio::awaitable<void> exit(std::shared_ptr<shell::FacilityHost> host, shell::Responder respond,
                                             int code) {
        if (auto state = host->state<presentation::AppState>(); state && state->recorder && state->clip_store) {
            const application::CapturePorts ports{state->recorder, state->clip_store, state->watched_match};
            auto kept = co_await application::keep_captures_before_end(ports);
            if (!kept) log::warn(kModule, "recording stopped at exit without its clip: {}", kept.error().display());
        }
        respond(boost::json::value(nullptr));
        host->end_process(code);
    }
};

} // namespace

std::unique_ptr<shell::Facility> make_process_facility() { return std::make_unique<ProcessFacility>(); }

} // namespace quorvane::lib
