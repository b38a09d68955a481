#!/usr/bin/env bash
# Builds the browser version of Powerlane into build-web/: powerlane.js, powerlane.wasm, the
# packed content (powerlane.data) and the script that unpacks it (powerlane.data.js), index.html, the offline worker sw.js, the app manifest and its
# icons, each beside a gzip and a brotli copy for servers that send them as they are. Prints
# what each file costs to download. With --serve, then serves it on http://127.0.0.1:PORT/
# (PORT from $POWERLANE_WEB_PORT, 8080 by default) until stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/setup.sh emscripten node-acorn brotli

out=$root/build-web
# A shared machine: at most six compiler jobs unless asked otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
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
host_targets=(sounds font clipenc picpack)
if command -v xvfb-run >/dev/null; then
    host_targets+=(previews)
fi
cmake --build "$out/host" --target "${host_targets[@]}" >/dev/null

# The content as the page packs it, made small to download: content/ with only the scenes of the
# build list, and the generated folder with the font's baked sheet but not the font it was baked
# from, the opaque pictures as JPEG, and every clip as Ogg Vorbis in place of its WAV at the
# lowest quality: the effects at 22 kHz, the music at 16 kHz and cut to its first 32 s (fading
# out; the playlist moves on).
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/content" "$stage/generated"
cp -r content/. "$stage/content/"
rm -f "$stage/content/README.md"
for scene in "$stage"/content/Scenes/*.json; do
    name=$(basename "$scene" .json)
    grep -q "\"Scenes/$name\"" content/build.json || rm "$scene"
done
cp -r "$out/host/generated/." "$stage/generated/"
find "$stage" -name "*.wav" -delete
rm -f "$stage"/generated/Fonts/*.ttf
if [ -d "$out/host/generated/Previews" ]; then
    rm -f "$stage"/generated/Previews/*.png
    "$out/host/tools/picpack" "$out/host/generated/Previews" "$stage/generated/Previews" 70
fi
sounds=$out/host/generated/Sounds
mkdir -p "$stage/music" "$stage/effects"
for wav in "$sounds"/*.wav; do
    case $(basename "$wav") in
    bg_music_*) ln -s "$wav" "$stage/music/" ;;
    *) ln -s "$wav" "$stage/effects/" ;;
    esac
done
"$out/host/tools/clipenc" "$stage/music" "$stage/generated/Sounds" -0.1 16000 32
"$out/host/tools/clipenc" "$stage/effects" "$stage/generated/Sounds" -0.1 22050

# Optimised for speed, not size: the page's start runs in the browser's first, unoptimising
# compile, where a build for size leaves every byte of a buffer it clears or copies to a call of
# its own; at -O2 the module is a few per cent larger and starts and draws faster.
emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DPOWERLANE_WEB_HEADERS="$headers" >/dev/null
cmake --build "$out/wasm" --target powerlane
cp "$out/wasm/powerlane.wasm" "$out/wasm/powerlane.js" "$out/"

# The content as one package with a short script of its own that unpacks it into the game's file
# system: apart from the game's script, so that the page compiles and starts the game while the
# package still downloads. The packer marks its package with a random id; the data's own hash
# keeps a rebuild of the same game byte for byte the same, and so the same version.
packer=$(dirname "$(readlink -f "$(command -v emcc)")")/tools/file_packager.py
python3 "$packer" "$out/powerlane.data" --preload "$stage/content@/content" \
    "$stage/generated@/generated" --js-output="$out/wasm/powerlane.data.js" \
    2> >(grep -v "FORCE_FILESYSTEM" >&2)
package=$(sha256sum "$out/powerlane.data" | cut -c1-32)
sed -E "s/\"package_uuid\": *\"[0-9a-f-]+\"/\"package_uuid\":\"$package\"/" \
    "$out/wasm/powerlane.data.js" >"$out/powerlane.data.js"

# The home-screen icons, drawn again only when their drawing changes.
icons=(icon-192.png:192 icon-512.png:512 icon-maskable-512.png:512:--maskable)
for icon in "${icons[@]}"; do
    IFS=: read -r file px mask <<<"$icon"
    if [ ! -f "$out/$file" ] || [ tools/icon/make_icon.py -nt "$out/$file" ]; then
        python3 tools/icon/make_icon.py "$out/$file" "$px" $mask
    fi
done
cp app/web/manifest.webmanifest "$out/"

# The version the offline worker names its cache by: the files themselves, so any change to
# any of them is a new version and nothing else is.
files=(index.html powerlane.js powerlane.wasm powerlane.data powerlane.data.js manifest.webmanifest
       icon-192.png icon-512.png icon-maskable-512.png)
version=$( (cd "$out" && cat powerlane.js powerlane.wasm powerlane.data powerlane.data.js \
    manifest.webmanifest icon-*.png) | cat - app/web/index.html app/web/sw.js | sha256sum | cut -c1-12)
list=$(printf '"%s", ' "${files[@]}")
sizes="{\"powerlane.wasm\": $(stat -c %s "$out/powerlane.wasm"), \"powerlane.data\": $(stat -c %s "$out/powerlane.data")}"
sed -e "s/@VERSION@/$version/g" -e "s/@SIZES@/$sizes/" app/web/index.html >"$out/index.html"
sed -e "s/@VERSION@/$version/g" -e "s/@FILES@/${list%, }/" app/web/sw.js >"$out/sw.js"
files+=(sw.js)

# Each file also as the server may send it: gzip at its best, brotli where it is installed.
printf '%-24s %10s %10s %10s\n' file bytes gzip brotli
total=0
for file in "${files[@]}"; do
    gzip -9 -n -c "$out/$file" >"$out/$file.gz"
    br="-"
    if command -v brotli >/dev/null; then
        brotli -f -q 11 -o "$out/$file.br" "$out/$file"
        br=$(stat -c %s "$out/$file.br")
    fi
    gz=$(stat -c %s "$out/$file.gz")
    total=$((total + gz))
    printf '%-24s %10s %10s %10s\n' "$file" "$(stat -c %s "$out/$file")" "$gz" "$br"
done
printf '%-24s %10s %10s\n' "first download" "" "$total"
echo "web build: $out, version $version ($((total / 1024)) KiB to download, each file gzip-compressed)"

if [ "${1:-}" = "--serve" ]; then
    port=${POWERLANE_WEB_PORT:-8080}
    echo "serving on http://127.0.0.1:$port/"
    exec python3 tools/webserve.py --port "$port" "$out"
fi
