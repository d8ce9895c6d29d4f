#include "lib/run.hpp"

#include "lib/dispatch.hpp"
#include "base/fatal.hpp"
#include "base/logging.hpp"
#include "lib/setup.hpp"
#include "shell/shell.hpp"

#include <memory>
#include <string>

namespace quorvane::lib {

void run() {
    log::init();

    shell::Builder builder;
    builder.facility(shell::make_opener_facility())
        .facility(shell::make_store_facility())
        .facility(shell::make_updater_facility())
        .facility(shell::make_process_facility())
        .facility(shell::make_global_shortcut_facility())
        .facility(shell::make_dialog_facility())
        .facility(shell::make_file_access_slot())
        .facility(shell::make_spawner_slot());
    builder.setup([](const AppHandle& app) { setup(app); })
        .invoke_handler([](Invocation inv) { return dispatch_command(std::move(inv)); });

    // On its own thread with an 8 MiB stack; this thread waits for it.
    auto context = shell::build_app_context();
    if (!context) base::fatal(context.error().message);

    if (auto result = builder.run(std::move(*context)); !result) {
        base::fatal("error while running the application: " + result.error());
    }
}

} // namespace quorvane::lib
