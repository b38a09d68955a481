#!/usr/bin/env bash
# The browser build's test: builds the page, serves it on a free port of 127.0.0.1 and runs
# tests/web/ in headless Chromium through playwright-core. Installs both when missing
# (Chromium from Debian, playwright-core from npm into build-web/node); when neither the
# browser nor the driver can be had, says so on one line and skips.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

skip() {
    echo "web test skipped: $1"
    exit 0
}

tools/setup.sh chromium >/dev/null 2>&1 || true
chromium=${CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || skip "no chromium on PATH and none could be installed"

mkdir -p "$out/node"
if [ ! -d "$out/node/node_modules/playwright-core" ]; then
    (cd "$out/node" && [ -f package.json ] || echo '{"private": true}' >"$out/node/package.json")
    (cd "$out/node" && npm install --no-audit --no-fund --silent playwright-core@1 >/dev/null 2>&1) ||
        skip "playwright-core could not be installed from npm"
fi

tools/web.sh | tee "$out/web-build.log"

log=$out/serve.log
python3 -u tools/webserve.py --port 0 "$out" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
    port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "web test: the page server did not start"; cat "$log"; exit 1; }

mkdir -p "$out/screenshots"
POWERLANE_WEB_URL="http://127.0.0.1:$port/" PLAYWRIGHT_DIR="$out/node" CHROMIUM="$chromium" \
    SCREENSHOTS="$out/screenshots" POWERLANE_WEB_DIR="$out" POWERLANE_WEB_LOG="$out/web-build.log" \
    node --test --test-concurrency=1 --test-reporter=spec tests/web/
