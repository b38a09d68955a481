#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and play Powerlane. Safe to run again:
# it installs only packages that are missing. Packages named on the command line are installed
# too (the browser build's and test's extras).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libglm-dev libfmt-dev
    libopenal-dev
    # The window: GLFW (and the X libraries it opens at run time), GL ES on Mesa, PNG writing.
    libglfw3-dev libgles-dev libstb-dev
    libxrandr2 libxcursor1 libxi6 libxinerama1
    libgl1-mesa-dri libglx-mesa0 libegl-mesa0
    # The window's tests: a virtual display and synthesised X input.
    xvfb xauth xdotool
    # The renderer's text.
    fonts-dejavu-core
    # The compressed clips.
    libvorbis-dev
    # The fuzz harnesses (libFuzzer) and the format check.
    clang libclang-rt-14-dev clang-format
    # The static checks: clang-tidy's, and the functions' complexity.
    clang-tidy pmccabe
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
