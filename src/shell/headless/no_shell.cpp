// Stand-in for the desktop shell when the program is built without it
// (-DQUORVANE_BUILD_SHELL=OFF): start-up links, then stops with a clear error.

#include "shell/shell.hpp"

namespace quorvane::shell {

struct AppContext {};

std::expected<std::shared_ptr<const AppContext>, ContextBuildError> build_app_context() {
    return std::make_shared<const AppContext>();
}

std::expected<void, std::string> Builder::run(std::shared_ptr<const AppContext>) {
    return std::unexpected("this build has no desktop shell (QUORVANE_BUILD_SHELL=OFF)");
}

bool automation_enabled() { return false; }

std::unique_ptr<Facility> make_opener_facility() { return nullptr; }
std::unique_ptr<Facility> make_store_facility() { return nullptr; }
std::unique_ptr<Facility> make_global_shortcut_facility() { return nullptr; }
std::unique_ptr<Facility> make_dialog_facility() { return nullptr; }
std::unique_ptr<Facility> make_file_access_slot() { return nullptr; }
std::unique_ptr<Facility> make_spawner_slot() { return nullptr; }

} // namespace quorvane::shell
