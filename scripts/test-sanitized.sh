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
# The readers stand alone: leak detection on. The commands, the clients and
# the runtime run on the runtime's threads, which live (with whatever their
# pending tasks hold, TLS contexts included) until the process ends: leak
# detection off for those, every other check on.
readers=()
for f in tests/unit/stats_model*_test.cpp tests/unit/json*_test.cpp; do
  [ -e "$f" ] && readers+=("$(basename "$f" .cpp)")
done
runtime_users=()
for f in tests/unit/*_commands_test.cpp tests/unit/dispatch_test.cpp tests/unit/*_client_test.cpp \
         tests/unit/runtime_test.cpp; do
  [ -e "$f" ] && runtime_users+=("$(basename "$f" .cpp)")
done
# fake_peer: the standalone fake League client some client tests start.
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${readers[@]}" "${runtime_users[@]}" fake_peer
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD_DIR"
# One test program per job; a failing one prints its output.
run_all() {
  printf '%s\n' "$@" | xargs -P "$JOBS" -I{} sh -c './{} --gtest_brief=1 >{}.asan.log 2>&1 || { cat {}.asan.log; exit 255; }'
}
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0} run_all "${readers[@]}"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0} run_all "${runtime_users[@]}"
echo "sanitized: $(( ${#readers[@]} + ${#runtime_users[@]} )) test programs passed"
