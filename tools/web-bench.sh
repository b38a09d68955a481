#!/usr/bin/env bash
# Builds the page, serves it on a free port of 127.0.0.1 and runs bench/web_bench.mjs in headless
# Chromium: time to the first frame (in a browser already running, and in one just launched) and
# frames per second on map 1; then bench/web_floor.mjs, what a near-empty page of the phone's size
# draws in the same browser. Needs what tools/web-test.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-web
tools/web.sh
log=$out/bench-serve.log
python3 -u tools/webserve.py --port 0 "$out" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
    port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
# A phone's screen at its full pixel density, then at one pixel per CSS pixel.
for ratio in 2 1; do
    node bench/web_bench.mjs "http://127.0.0.1:$port/" "$out/node" \
        "${CHROMIUM:-$(command -v chromium)}" "${1:-10}" "$ratio"
done
node bench/web_floor.mjs "$out/node" "${CHROMIUM:-$(command -v chromium)}" 4 2
