#pragma once
// The application context the shell runs: configuration, embedded assets,
// default window icon, package information and the permission table, built
// once at start on a thread of its own.

#include "shell/core/assets.hpp"
#include "shell/core/config.hpp"
#include "shell/core/permissions.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace quorvane::shell {

struct AppContext {
    const AppConfig* config = nullptr;
    std::span<const EmbeddedAsset> assets;
    std::span<const std::uint8_t> default_icon_rgba;  // kDefaultIconSize squared, RGBA
    const PackageInfo* package = nullptr;
    const PermissionTable* permissions = nullptr;
};

// Builds the context around the given asset table and checks that it can be
// run: both windows configured, the table sorted and holding "/index.html",
// the icon of the right size. The error text says what is missing.
std::expected<AppContext, std::string> app_context(std::span<const EmbeddedAsset> assets);

inline constexpr std::size_t kContextThreadStackSize = 8u * 1024u * 1024u;  // 8 MiB

enum class ContextFailure {
    ThreadNotCreated,  // the dedicated thread could not be started
    BuildFailed,       // app_context failed (or threw)
};

struct ContextError {
    ContextFailure kind;
    // The one line for standard error: "unable to create thread with 8MiB stack: ..."
    // or "building the application context failed: ...".
    std::string message;
};

// Runs `build` on a new thread with an 8 MiB stack and waits for it. An
// exception thrown by `build` is reported as BuildFailed. Either failure ends
// the program with exit status 101 (the caller's job).
std::expected<AppContext, ContextError> build_context_on_dedicated_thread(
    std::span<const EmbeddedAsset> assets,
    const std::function<std::expected<AppContext, std::string>(std::span<const EmbeddedAsset>)>& build = app_context);

// Runs a function on a new thread with the given stack size and waits for it;
// false (with errno's text in `error`) when the thread cannot be created.
bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& body, std::string& error);

} // namespace quorvane::shell
