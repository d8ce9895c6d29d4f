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
#
# Each fuzz/<target>_fuzz.cpp is built with clang, -fsanitize=fuzzer,address,
# undefined, straight from the sources (no CMake), into build-fuzz/ (FUZZ_DIR
# overrides). Findings are written to build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
shift || true
TARGET=${1:-all}
shift || true
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
ALL_TARGETS=(stats_model lockfile bridge_message)
if [ "$TARGET" = all ]; then
  TARGETS=("${ALL_TARGETS[@]}")
else
  case " ${ALL_TARGETS[*]} " in
    *" $TARGET "*) TARGETS=("$TARGET") ;;
    *) echo "fuzz.sh: unknown target $TARGET (one of: ${ALL_TARGETS[*]}, all)" >&2; exit 2 ;;
  esac
fi

# The JSON layer uses std::expected, which needs clang 16 or later with libstdc++.
CXX_FUZZ=${CXX_FUZZ:-}
if [ -z "$CXX_FUZZ" ]; then
  for c in clang++-19 clang++-18 clang++-17 clang++-16 clang++; do
    if command -v "$c" >/dev/null && [ "$("$c" -dumpversion | cut -d. -f1)" -ge 16 ]; then CXX_FUZZ=$c; break; fi
  done
fi
if [ -z "$CXX_FUZZ" ]; then
  echo "fuzz.sh: no clang++ 16 or later found (scripts/install-deps.sh installs clang-16 and libclang-rt-16-dev)" >&2
  exit 2
fi

# libstdc++ 12 offers std::expected only when __cpp_concepts is 202002; clang 16
# to 18 implement what it needs (conditionally trivial special members) but
# still announce 201907.
CONCEPTS_FLAGS=()
if [ "$(echo __cpp_concepts | "$CXX_FUZZ" -std=c++2b -E -P -x c++ - | tr -d 'L ')" -lt 202002 ]; then
  CONCEPTS_FLAGS=(-D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined)
fi

mkdir -p "$FUZZ_DIR/obj"
# Boost.JSON compiled into the targets, so that it is instrumented too.
BOOST_JSON_SRC="$FUZZ_DIR/obj/boost_json.cpp"
[ -e "$BOOST_JSON_SRC" ] || echo '#include <boost/json/src.hpp>' > "$BOOST_JSON_SRC"

FLAGS=(-std=c++2b -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       "${CONCEPTS_FLAGS[@]}" -DBOOST_JSON_NO_LIB -DBOOST_CONTAINER_NO_LIB -I. -Isrc)

sources_of() {
  case "$1" in
    stats_model) echo fuzz/stats_model_fuzz.cpp src/json/*.cpp stats_model/*.cpp "$BOOST_JSON_SRC" ;;
    lockfile) echo fuzz/lockfile_fuzz.cpp src/infrastructure/lcu/lockfile.cpp src/domain/unicode.cpp src/domain/error.cpp ;;
    bridge_message) echo fuzz/bridge_message_fuzz.cpp src/json/*.cpp "$BOOST_JSON_SRC" ;;
  esac
}

# Builds one target: one object per source, compiled in parallel, rebuilt when
# its source, a header of the layers it reads or this script changed.
build_target() {
  local target=$1 objects=() pids=() src obj newest
  newest=$(ls -t src/json/*.hpp stats_model/*.hpp src/domain/*.hpp src/infrastructure/lcu/lockfile.hpp "$0" | head -1)
  for src in $(sources_of "$target"); do
    obj="$FUZZ_DIR/obj/$(basename "$src" .cpp).o"
    objects+=("$obj")
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest" -nt "$obj" ]; then
      "$CXX_FUZZ" "${FLAGS[@]}" -c "$src" -o "$obj" & pids+=($!)
    fi
  done
  for p in "${pids[@]}"; do wait "$p"; done
  "$CXX_FUZZ" "${FLAGS[@]}" "${objects[@]}" -o "$FUZZ_DIR/${target}_fuzz"
}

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
    bridge_message)
      printf '{"cmd":"get_profile","args":{"puuid":"p","seasonCode":null,"limit":20}}' > "$corpus/profile"
      printf '{"cmd":"plugin:opener|open_url","args":{"url":"https://x","n":1.5e300,"l":[1,"a"]}}' > "$corpus/opener" ;;
  esac
}

for target in "${TARGETS[@]}"; do
  build_target "$target"
  seed_target "$target"
  mkdir -p "$FUZZ_DIR/artifacts/$target"
  echo "fuzz.sh: $target for ${SECONDS_TO_RUN}s"
  "$FUZZ_DIR/${target}_fuzz" "$FUZZ_DIR/corpus/$target" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$FUZZ_DIR/artifacts/$target/" -print_final_stats=1 "$@"
done
