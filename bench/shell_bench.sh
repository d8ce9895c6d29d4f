#!/usr/bin/env bash
# Desktop shell figures (not a test): time from starting the program to the
# main page's first paint, and the median round trip of 1,000 invoke calls
# of a trivial command (studio_get_settings) from the main page (the page's
# clock may be coarse, about 1 ms; the mean over all calls is printed too).
#
#   bench/shell_bench.sh [build-dir]      (needs an X display: DISPLAY, or Xvfb is started)
#
# The program is driven through WebKitWebDriver with test automation on, in
# a temporary home, like the end-to-end tests.
set -euo pipefail
BUILD_DIR=$(realpath "${1:-build}")
PROGRAM="$BUILD_DIR/quorvane"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build first)" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is needed" >&2; exit 1; }
DRIVER=$(command -v WebKitWebDriver || echo /usr/bin/WebKitWebDriver)

TMP=$(mktemp -d /tmp/quorvane-bench-XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:96
  setsid Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X96 ] && break; sleep 0.1; done
fi

PORT=$(( 20000 + RANDOM % 20000 ))
mkdir -p "$TMP/home" "$TMP/data" "$TMP/cache" "$TMP/runtime"; chmod 700 "$TMP/runtime"
HOME="$TMP/home" XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" XDG_RUNTIME_DIR="$TMP/runtime" \
  QUORVANE_AUTOMATION=1 NO_COLOR=1 QUORVANE_LOG=warn \
  setsid "$DRIVER" --port="$PORT" --host=127.0.0.1 >"$TMP/driver.log" 2>&1 &
PIDS+=($!)
URL="http://127.0.0.1:$PORT"
for _ in $(seq 100); do curl -fsS -m 2 "$URL/status" >/dev/null 2>&1 && break; sleep 0.1; done

post() { curl -fsS -m 120 -H 'Content-Type: application/json' -d "$2" "$URL$1"; }

START_MS=$(date +%s%3N)
SESSION=$(post /session "$(jq -nc --arg bin "$PROGRAM" \
  '{capabilities:{alwaysMatch:{"webkitgtk:browserOptions":{binary:$bin,args:[]}}}}')" | jq -r .value.sessionId)
post "/session/$SESSION/timeouts" '{"script":120000}' >/dev/null

# The page's first paint as wall-clock milliseconds (load end when the paint
# timing entry is missing).
PAINT_MS=$(post "/session/$SESSION/execute/async" '{"args":[],"script":"const done = arguments[0]; const read = () => { const p = performance.getEntriesByType(\"paint\")[0]; if (p) return done(performance.timeOrigin + p.startTime); if (document.readyState === \"complete\") { const n = performance.getEntriesByType(\"navigation\")[0]; return done(performance.timeOrigin + (n ? n.loadEventEnd : performance.now())); } setTimeout(read, 20); }; read();"}' | jq -r '.value | floor')

RTT=$(post "/session/$SESSION/execute/async" '{"args":[],"script":"const done = arguments[0]; (async () => { const h = window.webkit.messageHandlers.quorvane; const t = []; const all = performance.now(); for (let i = 0; i < 1000; i++) { const s = performance.now(); const r = JSON.parse(await h.postMessage({cmd: \"studio_get_settings\", args: {}})); t.push(performance.now() - s); if (!(\"ok\" in r)) return done({error: r.error}); } t.sort((a, b) => a - b); done({median: t[500], p95: t[950], max: t[999], mean: (performance.now() - all) / 1000}); })();"}' | jq -c .value)

curl -fsS -m 20 -X DELETE "$URL/session/$SESSION" >/dev/null 2>&1 || true

echo "start to first paint of the main page: $(( PAINT_MS - START_MS )) ms"
echo "invoke round trip (1000 calls of studio_get_settings): $(echo "$RTT" | jq -r 'if .error then "error: " + .error else "median \(.median * 1000 | round / 1000) ms, mean \(.mean * 1000 | round / 1000) ms, p95 \(.p95 * 1000 | round / 1000) ms, max \(.max * 1000 | round / 1000) ms" end')"
