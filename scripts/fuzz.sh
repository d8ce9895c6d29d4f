#!/usr/bin/env bash
# Fuzzes the statistics answer readers with libFuzzer for SECONDS (default 60).
#
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer flags...]
#
# Builds fuzz/stats_model_fuzz.cpp with clang, -fsanitize=fuzzer,address,undefined,
# through CMake (QUORVANE_FUZZ) into build-fuzz/ (FUZZ_DIR overrides),
# seeded with the answer fixtures of tests/fixtures/stats. Findings are written
# to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
shift || true
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}

# clang 16 or later ($CXX_FUZZ overrides), through CMake's fuzzing toolchain.
cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain/clang-fuzz.cmake >/dev/null || {
  echo "fuzz.sh: configuring failed (scripts/install-deps.sh installs clang-16 and libclang-rt-16-dev)" >&2
  exit 2
}
cmake --build "$FUZZ_DIR" -j"$(nproc)" --target stats_model_fuzz
mkdir -p "$FUZZ_DIR/corpus" "$FUZZ_DIR/artifacts"

# Seed corpus: the answer fixtures (not their expected outputs).
for f in tests/fixtures/stats/*.json; do
  case "$f" in *.expected.json) ;; *) cp "$f" "$FUZZ_DIR/corpus/";; esac
done

exec "$FUZZ_DIR/stats_model_fuzz" "$FUZZ_DIR/corpus" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$FUZZ_DIR/artifacts/" -print_final_stats=1 "$@"
