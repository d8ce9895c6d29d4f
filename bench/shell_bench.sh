#!/usr/bin/env bash
# Desktop shell figures (not a test), each beside its reference measured in
# the same run:
#   - start to the main page's first paint, and the proportional memory (PSS)
#     of the whole process tree 5 s after start (the program or host and its
#     WebKit processes, summed from /proc/<pid>/smaps_rollup), beside a bare
#     GTK + WebKitGTK host of the same page that this script builds;
#   - the round trip of commands from the main page (1,000 calls each),
#     beside a bare script-message echo handler in the same window (present
#     under test automation only). The page's clock ticks in whole
#     milliseconds: the median is that of 40 blocks of 25 consecutive calls
#     (each block's time / 25), the p99 that of the single calls, to the tick.
# Rounds of the program and of the bare host alternate; the medians over the
# rounds are printed.
#
#   bench/shell_bench.sh [build-dir] [rounds]   (needs an X display: DISPLAY, or Xvfb is started)
#
# Both are driven through WebKitWebDriver, the program with test automation
# on, in a temporary home, like the end-to-end tests; get_seasons answers from
# a fake statistics service on 127.0.0.1.
set -euo pipefail
BUILD_DIR=$(realpath "${1:-build}")
ROUNDS=${2:-3}
SOURCE_DIR=$(realpath "$(dirname "$0")/..")
PROGRAM="$BUILD_DIR/quorvane"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build first)" >&2; exit 1; }
[ -x "$BUILD_DIR/fake_peer" ] || { echo "no fake_peer in $BUILD_DIR (build it first)" >&2; exit 1; }
[ -f "$BUILD_DIR/ui-dist/index.html" ] || { echo "no built interface in $BUILD_DIR/ui-dist" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is needed" >&2; exit 1; }
command -v cc >/dev/null || { echo "a C compiler is needed for the bare host" >&2; exit 1; }
DRIVER=$(command -v WebKitWebDriver || echo /usr/bin/WebKitWebDriver)

TMP=$(mktemp -d /tmp/quorvane-bench-XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

# --- the bare host ----------------------------------------------------------
BARE="$TMP/bare_host"
cc -O2 -o "$BARE" "$SOURCE_DIR/bench/bare_host.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:96
  setsid Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X96 ] && break; sleep 0.1; done
fi

# --- the fake statistics service ---------------------------------------------
setsid "$BUILD_DIR/fake_peer" --http --dir "$SOURCE_DIR/tests/fixtures/stats_service" >"$TMP/peer.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$TMP/peer.log" 2>/dev/null && break; sleep 0.05; done
API_URL=$(sed -n 's/^listening on //p' "$TMP/peer.log" | head -1)
[ -n "$API_URL" ] || { echo "the fake statistics service did not start" >&2; exit 1; }

PORT=$(( 20000 + RANDOM % 20000 ))
mkdir -p "$TMP/home" "$TMP/data" "$TMP/cache" "$TMP/runtime"; chmod 700 "$TMP/runtime"
HOME="$TMP/home" XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" XDG_RUNTIME_DIR="$TMP/runtime" \
  XDG_CONFIG_HOME="$TMP/home/.config" QUORVANE_AUTOMATION=1 NO_COLOR=1 QUORVANE_LOG=warn \
  QUORVANE_API_URL="$API_URL" BARE_HOST_ROOT="$BUILD_DIR/ui-dist" \
  setsid "$DRIVER" --port="$PORT" --host=127.0.0.1 >"$TMP/driver.log" 2>&1 &
DRIVER_PID=$!
PIDS+=($DRIVER_PID)
URL="http://127.0.0.1:$PORT"
for _ in $(seq 100); do curl -fsS -m 2 "$URL/status" >/dev/null 2>&1 && break; sleep 0.1; done

post() { curl -fsS -m 120 -H 'Content-Type: application/json' -d "$2" "$URL$1"; }

# The process and all its descendants.
tree_of() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END {
      n = 1; list[1] = root; printf "%s", root
      for (i = 1; i <= n; i++) for (p in parent) if (parent[p] == list[i]) { list[++n] = p; printf " %s", p }
      print ""
    }'
}

# Sum of Pss over the process tree, in MB.
pss_mb() {
  local kb=0
  for pid in $(tree_of "$1"); do
    local v
    v=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    kb=$((kb + ${v:-0}))
  done
  echo "scale=1; $kb / 1024" | bc
}

PAINT_SCRIPT='{"args":[],"script":"const done = arguments[0]; const read = () => { const p = performance.getEntriesByType(\"paint\")[0]; if (p) return done(performance.timeOrigin + p.startTime); if (document.readyState === \"complete\") { const n = performance.getEntriesByType(\"navigation\")[0]; return done(performance.timeOrigin + (n ? n.loadEventEnd : performance.now())); } setTimeout(read, 20); }; read();"}'

# Round trips of one message through one handler: {median, p99, mean} in ms.
rtt() {
  local handler=$1 message=$2
  post "/session/$SESSION/execute/async" "$(jq -nc --arg h "$handler" --argjson m "$message" '{args: [$h, $m], script: "const [name, message, done] = arguments; (async () => { const h = window.webkit.messageHandlers[name]; if (!h) return done({error: \"no handler \" + name}); for (let i = 0; i < 50; i++) await h.postMessage(message); const single = [], blocks = []; const all = performance.now(); for (let b = 0; b < 40; b++) { const bs = performance.now(); for (let i = 0; i < 25; i++) { const s = performance.now(); const r = await h.postMessage(message); single.push(performance.now() - s); if (typeof r === \"string\" && r.startsWith(\"{\\\"error\")) return done({error: r}); } blocks.push((performance.now() - bs) / 25); } const mean = (performance.now() - all) / 1000; single.sort((a, b) => a - b); blocks.sort((a, b) => a - b); done({median: (blocks[19] + blocks[20]) / 2, p99: single[990], mean}); })();"}')" | jq -c .value
}

start_session() {
  START_MS=$(date +%s%3N)
  SESSION=$(post /session "$(jq -nc --arg bin "$1" \
    '{capabilities:{alwaysMatch:{"webkitgtk:browserOptions":{binary:$bin,args:[]}}}}')" | jq -r .value.sessionId)
  post "/session/$SESSION/timeouts" '{"script":120000}' >/dev/null
  PAINT_MS=$(post "/session/$SESSION/execute/async" "$PAINT_SCRIPT" | jq -r '.value | floor')
  BROWSER_PID=""
  for _ in $(seq 50); do
    BROWSER_PID=$(ps -e -o pid=,ppid= | awk -v d="$DRIVER_PID" '$2 == d { print $1; exit }')
    [ -n "$BROWSER_PID" ] && break
    sleep 0.1
  done
  local wait_ms=$(( START_MS + 5000 - $(date +%s%3N) ))
  if [ $wait_ms -gt 0 ]; then sleep "$(echo "scale=3; $wait_ms / 1000" | bc)"; fi
  PSS=$(pss_mb "$BROWSER_PID")
  PROCS=$(tree_of "$BROWSER_PID" | wc -w)
}

end_session() { curl -fsS -m 20 -X DELETE "$URL/session/$SESSION" >/dev/null 2>&1 || true; sleep 1; }

COMMANDS=(studio_get_settings get_seasons studio_get_recording_state)
RESULTS="$TMP/results.jsonl"
for round in $(seq "$ROUNDS"); do
  start_session "$PROGRAM"
  line=$(jq -nc --argjson paint $((PAINT_MS - START_MS)) --argjson pss "$PSS" --argjson procs "$PROCS" \
    '{who: "program", paint: $paint, pss: $pss, procs: $procs}')
  echo_rtt=$(rtt quorvane_echo '{"cmd":"echo","args":{}}')
  line=$(echo "$line" | jq -c --argjson v "$echo_rtt" '. + {echo: $v}')
  win_rtt=$(rtt quorvane '{"cmd":"plugin:window|is_maximized","args":{}}')
  line=$(echo "$line" | jq -c --argjson v "$win_rtt" '. + {"plugin:window|is_maximized": $v}')
  for c in "${COMMANDS[@]}"; do
    v=$(rtt quorvane "$(jq -nc --arg c "$c" '{cmd: $c, args: {}}')")
    line=$(echo "$line" | jq -c --arg c "$c" --argjson v "$v" '. + {($c): $v}')
  done
  end_session
  echo "$line" >>"$RESULTS"

  start_session "$BARE"
  jq -nc --argjson paint $((PAINT_MS - START_MS)) --argjson pss "$PSS" --argjson procs "$PROCS" \
    '{who: "bare", paint: $paint, pss: $pss, procs: $procs}' >>"$RESULTS"
  end_session
done

jq -rs --argjson rounds "$ROUNDS" '
  def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def r2: . * 100 | round / 100;
  def r3: . * 1000 | round / 1000;
  (map(select(.who == "program"))) as $p | (map(select(.who == "bare"))) as $b |
  (if $p[0].echo.error then null else ($p | map(.echo.median) | med) end) as $echo |
  # get_seasons asks the statistics service: the round-trip target is for
  # commands that do no I/O of their own.
  def vs_echo($c; $v): if $echo then " (\($v / $echo | r2)x echo" + (if $c == "get_seasons" then ", one request to the service, no target)" else ", target <= 1.2x)" end) else "" end;
  "median of \($rounds) rounds, program beside its reference",
  "start to first paint: \($p | map(.paint) | med) ms, bare host \($b | map(.paint) | med) ms (\(($p | map(.paint) | med) / ($b | map(.paint) | med) | r2)x)",
  "PSS of the process tree 5 s after start: \($p | map(.pss) | med) MB in \($p[0].procs) processes, bare host \($b | map(.pss) | med) MB in \($b[0].procs) (\(($p | map(.pss) | med) / ($b | map(.pss) | med) | r2)x, target <= 1.1x)",
  (if $echo then "round trip (1,000 calls each): bare echo median \($echo | r3) ms, p99 \($p | map(.echo.p99) | med | r3) ms, mean \($p | map(.echo.mean) | med | r3) ms" else "round trip (1,000 calls each): no bare echo handler in this program" end),
  (["plugin:window|is_maximized", "studio_get_settings", "get_seasons", "studio_get_recording_state"][] as $c |
    if ($p[0][$c].error) then "  \($c): error \($p[0][$c].error)" else
    "  \($c): median \($p | map(.[$c].median) | med | r3) ms\(vs_echo($c; $p | map(.[$c].median) | med)), p99 \($p | map(.[$c].p99) | med | r3) ms, mean \($p | map(.[$c].mean) | med | r3) ms" + (if $echo then " (\(($p | map(.[$c].mean) | med) / ($p | map(.echo.mean) | med) | r2)x the echo'"'"'s mean)" else "" end) end)
' "$RESULTS"
