#!/usr/bin/env bash
# Fuzzes the readers of outside input with libFuzzer, SECONDS (default 60) per
# target:
#
#   scripts/fuzz.sh [SECONDS] [TARGET] [extra libFuzzer flags...]
#
# TARGET is one of the targets below; without it (or with "all") every target
# runs in turn.
#   stats_model      the statistics answer readers (seeds: tests/fixtures/stats)
#   lockfile         the League client's lockfile parser
#   bridge_message   a page's bridge message and the command argument readers
#   mp4_layout       the box reader that finds where a capture stops being whole
#
# Each fuzz/<target>_fuzz.cpp is built with clang, -fsanitize=fuzzer,address,
# undefined, through CMake (the QUORVANE_FUZZ configuration of
# cmake/toolchain/clang-fuzz.cmake) into build-fuzz/ (FUZZ_DIR overrides).
# Findings are written to build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
shift || true
TARGET=${1:-all}
shift || true
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
ALL_TARGETS=(stats_model lockfile bridge_message mp4_layout)
if [ "$TARGET" = all ]; then
  TARGETS=("${ALL_TARGETS[@]}")
else
  case " ${ALL_TARGETS[*]} " in
    *" $TARGET "*) TARGETS=("$TARGET") ;;
    *) echo "fuzz.sh: unknown target $TARGET (one of: ${ALL_TARGETS[*]}, all)" >&2; exit 2 ;;
  esac
fi

# clang 16 or later ($CXX_FUZZ overrides), through CMake's fuzzing toolchain.
cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain/clang-fuzz.cmake >/dev/null || {
  echo "fuzz.sh: configuring failed (scripts/install-deps.sh installs clang-16 and libclang-rt-16-dev)" >&2
  exit 2
}
fuzz_targets=()
for target in "${TARGETS[@]}"; do fuzz_targets+=("${target}_fuzz"); done
cmake --build "$FUZZ_DIR" -j"$(nproc)" --target "${fuzz_targets[@]}"

# Seeds: the statistics answer fixtures, a few lockfiles, a few messages.
seed_target() {
  local corpus="$FUZZ_DIR/corpus/$1" f
  mkdir -p "$corpus"
  case "$1" in
    stats_model)
      for f in tests/fixtures/stats/*.json; do
        case "$f" in *.expected.json) ;; *) cp "$f" "$corpus/";; esac
      done ;;
    lockfile)
      printf 'LeagueClient:1234:54321:s3cr3t:https' > "$corpus/plain"
      printf '  LeagueClient:1:+65535:p:w:extra\r\n' > "$corpus/spaces" ;;
    mp4_layout)
      # A capture of three fragments, as the recorder's ffmpeg writes it.
      ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=32x32:rate=30 -frames:v 9 -c:v libx264 -g 3 \
        -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov -f mp4 "$corpus/capture.mp4" ;;
    bridge_message)
      printf '{"cmd":"get_profile","args":{"puuid":"p","seasonCode":null,"limit":20}}' > "$corpus/profile"
      printf '{"cmd":"plugin:opener|open_url","args":{"url":"https://x","n":1.5e300,"l":[1,"a"]}}' > "$corpus/opener" ;;
  esac
}

for target in "${TARGETS[@]}"; do
  seed_target "$target"
  mkdir -p "$FUZZ_DIR/artifacts/$target"
  echo "fuzz.sh: $target for ${SECONDS_TO_RUN}s"
  "$FUZZ_DIR/${target}_fuzz" "$FUZZ_DIR/corpus/$target" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$FUZZ_DIR/artifacts/$target/" -print_final_stats=1 "$@"
done
