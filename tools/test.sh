#!/usr/bin/env bash
# Builds Powerlane and runs every test. With --sanitize, does the same in a separate build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DPOWERLANE_SANITIZE=ON -DPOWERLANE_BENCH=OFF)
fi

cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The browser build runs once, outside the sanitised build.
if [ "${1:-}" != "--sanitize" ]; then
    tools/web-test.sh
fi
