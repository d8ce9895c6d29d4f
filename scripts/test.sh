#!/usr/bin/env bash
# Installs what is needed, builds, starts the display server and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

# The readers under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short fuzzing run of every fuzz target.
if [ -f scripts/test-sanitized.sh ]; then bash scripts/test-sanitized.sh; fi
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh 10; fi

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 99); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/tmp/quorvane-xvfb.log 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${n}" ] && break; sleep 0.1; done
fi
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2
