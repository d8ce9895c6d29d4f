#pragma once
// The desktop shell as start-up sees it: the application context, the
// builder with its facilities and hooks, and the run operation. No GTK types
// here.

#include "platform/application.hpp"
#include "shell/facility.hpp"

#include <boost/json/object.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane::shell {

struct AppContext;

struct ContextBuildError {
    bool thread_not_created = false;
    std::string message; // the one line for standard error
};

// Builds the application context (configuration, permission table, embedded
// assets) on a thread of its own with an 8 MiB stack and waits for it.
std::expected<std::shared_ptr<const AppContext>, ContextBuildError> build_app_context();

class Builder {
public:
    Builder() = default;

    // Facilities are registered in the order of these calls.
    Builder& facility(std::unique_ptr<Facility> facility) {
        facilities_.push_back(std::move(facility));
        return *this;
    }
    Builder& setup(std::function<void(const platform::AppHandle&)> hook) {
        setup_ = std::move(hook);
        return *this;
    }
    Builder& invoke_handler(std::function<bool(platform::Invocation)> handler) {
        invoke_ = std::move(handler);
        return *this;
    }
    // What must happen before the main window closes (and the program ends).
    Builder& before_main_close(CloseHook hook) {
        before_main_close_ = std::move(hook);
        return *this;
    }
    // The installation's interface settings: handed to the main window's
    // top-level page only (none: an empty object). They may hold a secret:
    // the shell never logs them.
    Builder& main_page_settings(boost::json::object settings) {
        main_page_settings_ = std::move(settings);
        return *this;
    }

    // Creates the windows, calls the setup hook and runs the event loop on
    // this thread until the application ends. The error says why the shell
    // could not run.
    std::expected<void, std::string> run(std::shared_ptr<const AppContext> context);

private:
    std::vector<std::unique_ptr<Facility>> facilities_;
    std::function<void(const platform::AppHandle&)> setup_;
    std::function<bool(platform::Invocation)> invoke_;
    CloseHook before_main_close_;
    boost::json::object main_page_settings_;
};

} // namespace quorvane::shell
