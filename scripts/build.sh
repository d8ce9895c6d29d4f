#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
for tool in cmake ninja; do
  command -v "$tool" >/dev/null || {
    echo "build.sh: $tool not found: bash scripts/install-deps.sh installs it" >&2; exit 1; }
done
# Heavy translation units (Beast, coroutines, the record tables) take up to
# about 2 GiB each: keep the job count within the machine's memory.
mem_gib=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)
jobs=$(nproc)
(( mem_gib / 2 < jobs )) && jobs=$(( mem_gib / 2 ))
(( jobs < 1 )) && jobs=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$jobs"
