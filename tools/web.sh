#!/usr/bin/env bash
# Builds the browser version of Powerlane into build-web/: powerlane.js, powerlane.wasm, the
# packed content (powerlane.data) and index.html. With --serve, then serves it on
# http://127.0.0.1:PORT/ (PORT from $POWERLANE_WEB_PORT, 8080 by default) until stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/setup.sh emscripten node-acorn

out=$root/build-web
export NODE_PATH=/usr/share/nodejs
# The browser build sees the header-only libraries through this folder, not the host's headers.
headers=$out/include
mkdir -p "$headers"
for lib in nlohmann glm fmt stb; do
    ln -sfn "/usr/include/$lib" "$headers/$lib"
done

# Host tools: the generated content (the synthesised sounds, the UI font, the map previews, which
# the desktop game draws on a virtual display when there is one) and the clip encoder.
cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOWERLANE_BENCH=OFF >/dev/null
host_targets=(sounds font clipenc)
if command -v xvfb-run >/dev/null; then
    host_targets+=(previews)
fi
cmake --build "$out/host" --target "${host_targets[@]}" >/dev/null

# The content as the page packs it: content/ as it is, and the generated folder with every clip
# as Ogg Vorbis in place of its WAV.
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/content" "$stage/generated"
cp -r content/. "$stage/content/"
rm -f "$stage/content/README.md"
cp -r "$out/host/generated/." "$stage/generated/"
find "$stage" -name "*.wav" -delete
"$out/host/tools/clipenc" "$out/host/generated/Sounds" "$stage/generated/Sounds"
touch "$stage/.staged"

emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DPOWERLANE_WEB_HEADERS="$headers" -DPOWERLANE_WEB_CONTENT="$stage/content" \
    -DPOWERLANE_WEB_GENERATED="$stage/generated" >/dev/null
cmake --build "$out/wasm" --target powerlane
cp "$out/wasm/powerlane.js" "$out/wasm/powerlane.wasm" "$out/wasm/powerlane.data" app/web/index.html "$out/"

size=0
for file in index.html powerlane.js powerlane.wasm powerlane.data; do
    size=$((size + $(gzip -9 -c "$out/$file" | wc -c)))
done
echo "web build: $out ($((size / 1024)) KiB to download, each file gzip-compressed)"

if [ "${1:-}" = "--serve" ]; then
    port=${POWERLANE_WEB_PORT:-8080}
    echo "serving on http://127.0.0.1:$port/"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
fi
