#!/usr/bin/env bash
# Fuzzes the statistics answer readers with libFuzzer for SECONDS (default 60).
#
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer flags...]
#
# Builds fuzz/stats_model_fuzz.cpp with clang, -fsanitize=fuzzer,address,undefined,
# straight from the sources (no CMake), into build-fuzz/ (FUZZ_DIR overrides),
# seeded with the answer fixtures of tests/fixtures/stats. Findings are written
# to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
shift || true
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}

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

mkdir -p "$FUZZ_DIR/corpus" "$FUZZ_DIR/artifacts" "$FUZZ_DIR/obj"
# Boost.JSON compiled into the target, so that it is instrumented too.
BOOST_JSON_SRC="$FUZZ_DIR/obj/boost_json.cpp"
[ -e "$BOOST_JSON_SRC" ] || echo '#include <boost/json/src.hpp>' > "$BOOST_JSON_SRC"

FLAGS=(-std=c++2b -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       "${CONCEPTS_FLAGS[@]}" -DBOOST_JSON_NO_LIB -DBOOST_CONTAINER_NO_LIB -I. -Isrc)
# One object per source, compiled in parallel, rebuilt when its source or a
# header of the layer or the records changed.
objects=()
pids=()
for src in fuzz/stats_model_fuzz.cpp src/json/*.cpp stats_model/*.cpp "$BOOST_JSON_SRC"; do
  obj="$FUZZ_DIR/obj/$(basename "$src" .cpp).o"
  objects+=("$obj")
  stale=0
  for dep in "$src" src/json/*.hpp stats_model/records.hpp stats_model/stats_model.hpp "$0"; do
    [ "$dep" -nt "$obj" ] && stale=1
  done
  if [ ! -e "$obj" ] || [ "$stale" = 1 ]; then
    "$CXX_FUZZ" "${FLAGS[@]}" -c "$src" -o "$obj" & pids+=($!)
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
"$CXX_FUZZ" "${FLAGS[@]}" "${objects[@]}" -o "$FUZZ_DIR/stats_model_fuzz"

# Seed corpus: the answer fixtures (not their expected outputs).
for f in tests/fixtures/stats/*.json; do
  case "$f" in *.expected.json) ;; *) cp "$f" "$FUZZ_DIR/corpus/";; esac
done

exec "$FUZZ_DIR/stats_model_fuzz" "$FUZZ_DIR/corpus" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$FUZZ_DIR/artifacts/" -print_final_stats=1 "$@"
