/*
 * Assembles the application context from the configuration, assets, icon and permission table,
 * refusing it if a required piece is missing. build_context_on_dedicated_thread wraps the build in
 * a function that catches exceptions, and run_on_thread_with_stack runs that function on a pthread
 * and joins it. The outcome travels back through a local variable that the new thread writes and
 * the caller reads after the join.
 */
#include "shell/core/app_context.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace quorvane::shell {

std::expected<AppContext, std::string> app_context(std::span<const EmbeddedAsset> assets) {
    const AppConfig& config = app_config();
    for (std::string_view label : {kMainWindowLabel, kOverlayWindowLabel})
        if (!config.window(label)) return std::unexpected("no window labelled \"" + std::string(label) + "\"");
    // This has to come before find_asset, whose binary search could miss an existing entry in an
    // unsorted table.
    if (!std::is_sorted(assets.begin(), assets.end(),
                        [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.path < b.path; }))
        return std::unexpected(std::string("embedded assets are not sorted by path"));
    if (!find_asset(assets, "/index.html")) return std::unexpected(std::string("embedded assets hold no /index.html"));
    const auto icon = default_window_icon_rgba();
    // 32 * 32 pixels of 4 bytes each: 4,096 bytes.
    if (icon.size() != static_cast<std::size_t>(kDefaultIconSize * kDefaultIconSize * 4))
        return std::unexpected(std::string("default window icon has the wrong size"));

    // The context holds pointers and spans, not copies, so what they refer to must outlive it and
    // every copy of it.
    AppContext ctx;
    ctx.config = &config;
    ctx.assets = assets;
    ctx.default_icon_rgba = icon;
    ctx.package = &config.package;
    ctx.permissions = &permission_table();
    return ctx;
}

namespace {

// Carries the function through pthread_create's single void* argument. It lives on the starting
// function's stack, which is valid because that function joins before it returns.
struct ThreadBody {
    const std::function<void()>* body;
};

void* thread_main(void* arg) {
    const auto* t = static_cast<ThreadBody*>(arg);
    // Named by its role, for debuggers and process listings (15 bytes at most).
    pthread_setname_np(pthread_self(), "app-context-gen");
    (*t->body)();
    return nullptr;
}

} // namespace

bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& body, std::string& error) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    // If the size is refused, rc stays non-zero and no thread is started, but the attributes are
    // still destroyed below.
    int rc = pthread_attr_setstacksize(&attr, stack_size);
    pthread_t thread{};
    ThreadBody arg{&body};
    if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    // The wait keeps arg and body alive for the thread's whole run and makes its writes visible to
    // the caller.
    pthread_join(thread, nullptr);
    return true;
}

std::expected<AppContext, ContextError> build_context_on_dedicated_thread(
    std::span<const EmbeddedAsset> assets,
    const std::function<std::expected<AppContext, std::string>(std::span<const EmbeddedAsset>)>& build) {
    std::expected<AppContext, std::string> result = std::unexpected(std::string("not built"));
    // Exceptions must be caught inside the thread: one that left thread_main would end the program
    // instead of reaching the caller.
    const std::function<void()> body = [&] {
        try {
            result = build(assets);
        } catch (const std::exception& e) {
            result = std::unexpected(std::string(e.what()));
        } catch (...) {
            result = std::unexpected(std::string("unknown error"));
        }
    };
    std::string thread_error;
    // The "8MiB" in the message is fixed text and must be changed together with
    // kContextThreadStackSize.
    if (!run_on_thread_with_stack(kContextThreadStackSize, body, thread_error))
        return std::unexpected(ContextError{ContextFailure::ThreadNotCreated,
                                            "unable to create thread with 8MiB stack: " + thread_error});
    if (!result)
        return std::unexpected(
            ContextError{ContextFailure::BuildFailed, "building the application context failed: " + result.error()});
    return *result;
}

} // namespace quorvane::shell
