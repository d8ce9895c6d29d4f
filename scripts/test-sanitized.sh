#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (BUILD_DIR overrides) and runs, there, the tests of the JSON layer and the
# statistics records, of the commands, of the clients and of the runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_SHELL=OFF >/dev/null
targets=()
for f in tests/unit/stats_model*_test.cpp tests/unit/json*_test.cpp \
         tests/unit/*_commands_test.cpp tests/unit/dispatch_test.cpp \
         tests/unit/*_client_test.cpp tests/unit/runtime_test.cpp; do
  [ -e "$f" ] && targets+=("$(basename "$f" .cpp)")
done
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD_DIR"
# One test program at a time per core; each prints its own failures.
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} sh -c './{} --gtest_brief=1 >{}.asan.log 2>&1 || { cat {}.asan.log; exit 255; }'
echo "sanitized: ${#targets[@]} test programs passed"
