#!/usr/bin/env bash
# Builds Powerlane and runs every test, then checks the formatting, that content/ is what its
# generators write, runs the static checks on changed files and each fuzz harness briefly. With
# --sanitize, builds and runs the tests again in a separate build with AddressSanitizer and
# UndefinedBehaviorSanitizer. --compiler gcc|clang picks the compiler (gcc when it is installed,
# otherwise clang); either way every warning is an error, and the run says which compiler it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

sanitize=0
compiler=
while [ $# -gt 0 ]; do
    case "$1" in
        --sanitize) sanitize=1 ;;
        --compiler) compiler="${2:?--compiler needs gcc or clang}"; shift ;;
        *) echo "tools/test.sh: unknown option $1 (--sanitize, --compiler gcc|clang)" >&2; exit 2 ;;
    esac
    shift
done
default=$(command -v g++ >/dev/null && echo gcc || echo clang)
compiler=${compiler:-$default}
case "$compiler" in
    gcc) cxx=g++; build=build ;;
    clang) cxx=clang++; build=build-clang ;;
    *) echo "tools/test.sh: --compiler takes gcc or clang, not $compiler" >&2; exit 2 ;;
esac
echo "tools/test.sh: compiling with $compiler ($("$cxx" --version | head -n 1))"

flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOWERLANE_WERROR=ON)
if [ "$sanitize" = 1 ]; then
    build="$build-sanitize"
    flags=(-DCMAKE_BUILD_TYPE=Debug -DPOWERLANE_WERROR=ON -DPOWERLANE_SANITIZE=ON
           -DPOWERLANE_BENCH=OFF)
fi

# CXX picks the compiler of a new build folder; each compiler has folders of its own.
CXX="$cxx" cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The browser build, the checks and the fuzz smoke run once, with the default compiler and
# outside the sanitised build.
if [ "$sanitize" = 0 ] && [ "$compiler" = "$default" ]; then
    tools/web-test.sh
    tools/check_format.sh
    tools/check_content.sh
    "$build/powerlane" --check-content content
    tools/check_tidy.sh
    tools/fuzz.sh 20
fi
