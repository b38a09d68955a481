#!/usr/bin/env bash
# Builds Powerlane and runs every test, then checks the formatting, that content/ is what its
# generators write, and runs each fuzz harness briefly. With --sanitize, builds and runs the tests
# again in a separate build with AddressSanitizer and UndefinedBehaviorSanitizer.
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

# The browser build, the checks and the fuzz smoke run once, outside the sanitised build.
if [ "${1:-}" != "--sanitize" ]; then
    tools/web-test.sh
    tools/check_format.sh
    tools/check_content.sh
    "$build/powerlane" --check-content content
    tools/fuzz.sh 20
fi
