#pragma once
// Passing a failure on: the one way the code hands an error of a
// std::expected to its own caller.
//
//     QV_TRY(root, clip_root());            // in a function
//     QV_CO_TRY(body, co_await get(path));  // in a coroutine
//
// evaluates the expression into the local `root` (or `body`); when it holds
// an error, the enclosing function returns (co_returns) that error, moved.
// Otherwise the local holds the value, read as `*root`. The result is always
// bound to a named local first, which also keeps g++ 12 from destroying a
// temporary twice when it appears in the same statement as a co_await.

#include <expected>
#include <utility>

#define QV_TRY(name, ...)     \
    auto name = (__VA_ARGS__); \
    if (!name) return std::unexpected(std::move(name.error()))

#define QV_CO_TRY(name, ...)  \
    auto name = (__VA_ARGS__); \
    if (!name) co_return std::unexpected(std::move(name.error()))
