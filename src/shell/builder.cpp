/*
 * Prepares the application context at start and passes it to the GTK application.
 * build_app_context runs the checks of app_context on a separate thread and wraps the result as a
 * shared read-only object; Builder::run refuses a null one, then gives its own settings to a
 * GtkShellApp and returns that object's result.
 */
#include "shell/shell.hpp"

#include "shell/core/app_context.hpp"
#include "shell/gtk_app.hpp"

#include <cstdlib>

namespace quorvane::shell {

std::expected<std::shared_ptr<const AppContext>, ContextBuildError> build_app_context() {
    auto build = [](std::span<const EmbeddedAsset> assets) -> std::expected<AppContext, std::string> {
        // Test hook: lets the start-up tests make the context fail. Honoured
        // only under test automation.
        if (automation_enabled()) {
            if (const char* v = std::getenv("QUORVANE_TEST_FAIL_CONTEXT"); v && std::string_view(v) == "1") {
                return std::unexpected("context creation failed on request (QUORVANE_TEST_FAIL_CONTEXT)");
            }
        }
        return app_context(assets);
    };
    auto built = build_context_on_dedicated_thread(embedded_assets(), build);
    if (!built) {
        // The flag is true when the thread could not be started and false when the build itself
        // failed or threw.
        return std::unexpected(ContextBuildError{built.error().kind == ContextFailure::ThreadNotCreated,
                                                 built.error().message});
    }
    return std::make_shared<const AppContext>(*built);
}

std::expected<void, std::string> Builder::run(std::shared_ptr<const AppContext> context) {
    if (!context) return std::unexpected("no application context");
    // The members are given up as rvalues, so their contents can't be relied on after this call.
    auto app = std::make_shared<GtkShellApp>(*context, std::move(facilities_), std::move(setup_), std::move(invoke_),
                                             std::move(before_main_close_), std::move(main_page_settings_));
    return app->run();
}

} // namespace quorvane::shell
