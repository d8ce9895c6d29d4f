#!/usr/bin/env bash
# Builds the JSON layer and statistics record tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (BUILD_DIR overrides) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_SHELL=OFF >/dev/null
# Every tests/unit/stats_model*_test.cpp and json*_test.cpp, nothing else.
targets=()
for f in tests/unit/stats_model*_test.cpp tests/unit/json*_test.cpp; do
  [ -e "$f" ] && targets+=("$(basename "$f" .cpp)")
done
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 900 -R 'stats_model|json'
