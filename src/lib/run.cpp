#include "lib/run.hpp"

#include "lib/dispatch.hpp"
#include "base/fatal.hpp"
#include "base/logging.hpp"
#include "lib/main_window_close.hpp"
#include "base/runtime.hpp"
#include "infrastructure/installation/installation_file.hpp"
#include "infrastructure/process/relaunch.hpp"
#include "lib/setup.hpp"
#include "lib/shell_facilities.hpp"
#include "presentation/state/app_state.hpp"
#include "shell/core/config.hpp"
#include "shell/shell.hpp"

#include <memory>
#include <string>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::run";

// The installation file, read once: its interface settings go to the main
// window's page only, its update endpoint to the updater only.
infrastructure::installation::InstallationSettings read_installation(const std::string& identifier) {
    auto file = infrastructure::installation::installation_file_path(identifier);
    if (!file) return {};
    auto installation = infrastructure::installation::read_installation_settings(*file);
    for (const auto& warning : installation.warnings) log::warn(kModule, "{}", warning);
    return installation;
}

// A restart starts this copy before the previous one ends: both would hold
// the key grab, the settings file, the clip store and a recording watcher.
// Nothing is set up until the previous copy has gone (it ends a moment
// after it started us), or a while has passed.
void wait_for_previous_copy() {
    namespace proc = infrastructure::process;
    constexpr auto kLimit = std::chrono::seconds(10);
    const auto previous = proc::wait_for_previous_copy(kLimit);
    if (!previous) return;
    switch (previous->outcome) {
    case proc::PreviousCopy::Outcome::Ended:
        log::info(kModule, "restarted: the previous copy (pid {}) ended after {} ms", previous->pid,
                  previous->waited.count());
        break;
    case proc::PreviousCopy::Outcome::StillRuns:
        log::warn(kModule, "restarted: the previous copy (pid {}) still runs after {} s; starting anyway", previous->pid,
                  std::chrono::duration_cast<std::chrono::seconds>(kLimit).count());
        break;
    case proc::PreviousCopy::Outcome::Invalid:
        log::warn(kModule, "ignoring {}: it holds no process id of another process", proc::kReplacesVariable);
        break;
    }
}

} // namespace

void run() {
    log::init();
    wait_for_previous_copy();

    // On its own thread with an 8 MiB stack; this thread waits for it.
    auto context = shell::build_app_context();
    if (!context) base::fatal(context.error().message);

    auto installation = read_installation(shell::app_config().identifier);
    shell::Builder builder;
    builder.main_page_settings(std::move(installation.page_settings))
        .facility(shell::make_opener_facility())
        .facility(shell::make_store_facility())
        .facility(make_updater_facility(std::move(installation.update_endpoint)))
        .facility(make_process_facility())
        .facility(shell::make_global_shortcut_facility())
        .facility(shell::make_dialog_facility())
        .facility(shell::make_file_access_slot())
        .facility(shell::make_spawner_slot());
    std::shared_ptr<const presentation::AppState> state;
    // The close hook reaches the application the setup hook was given; weakly,
    // since the application holds the hook.
    auto running = std::make_shared<std::weak_ptr<platform::Application>>();
    builder.setup([&state, running](const AppHandle& app) {
        *running = app;
        setup(app);
        state = app->state<presentation::AppState>();
    })
        .invoke_handler([](Invocation inv) { return dispatch_command(std::move(inv)); })
        // The window stays until a running capture is saved; the stop at exit
        // below remains for the endings without a window (SIGTERM, SIGINT).
        .before_main_close([running](std::function<void()> done) {
            before_main_window_close(running->lock(), std::move(done));
        });

    auto result = builder.run(std::move(*context));
    // A capture still running when the application ends normally (main
    // window closed, SIGTERM, SIGINT) is stopped and kept as at a match's
    // end, and a stop already under way (the watcher's) is waited for, so
    // that the process never ends in the middle of an indexed copy.
    keep_captures_at_exit(state);
    if (!result) base::fatal("error while running the application: " + result.error());
}

} // namespace quorvane::lib
