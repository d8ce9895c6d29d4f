#pragma once
// The shell's facilities that decide something: the self-updater and process
// control. They stand on the recording use cases and the updater and process
// adapters, which the shell may not reach; the shell only routes the page's
// calls to them and gives them its FacilityHost.

#include "shell/facility.hpp"

#include <memory>
#include <optional>
#include <string>

namespace quorvane::lib {

// "plugin:updater|check", "download", "install" and "download_and_install".
// `test_endpoint` is the installation file's `updateEndpoint`: the feed used
// under test automation (none: no update request is made then).
std::unique_ptr<shell::Facility> make_updater_facility(std::optional<std::string> test_endpoint);

// "plugin:process|restart" (a running capture is kept first) and "exit".
std::unique_ptr<shell::Facility> make_process_facility();

} // namespace quorvane::lib
