#!/usr/bin/env bash
# Measures what the player hears into build/sound/report.md: every generated clip alone (length,
# peak, loudness, DC offset, where its energy lies), then an autopilot run of map 1 played in real
# time through OpenAL Soft's wave writer (limiter off), with the loudness of the music, the motor
# and each effect against the rest of the mix, and any sample over full scale.
#
#   tools/sound_report.sh [SECONDS]     (default 60; the build folder is $POWERLANE_BUILD or build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${POWERLANE_BUILD:-$root/build}
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 5 || seconds > 600)); then
    echo "sound_report: SECONDS must be a whole number from 5 to 600" >&2
    exit 2
fi
if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j6 --target soundreport sounds >/dev/null

out=$build/sound
mkdir -p "$out"
cat >"$out/alsoft.conf" <<CONF
[general]
drivers=wave
output-limiter=false
sample-type=float32
channels=stereo
frequency=44100

[wave]
file=$out/run.wav
CONF
rm -f "$out/run.wav"

report=$out/report.md
{
    echo "# What the player hears"
    echo
    echo "Made by tools/sound_report.sh from $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo 'this tree')."
    echo
    echo "## Every clip"
    echo
    "$build/soundreport" clips "$build/generated/Sounds"
    echo
    echo "## A run of map 1"
    echo
    ALSOFT_CONF=$out/alsoft.conf "$build/soundreport" run "$root/content" "$build/generated" \
        "$out/run.wav" "$seconds" 2>"$out/run.log"
} >"$report.part"
mv "$report.part" "$report"
echo "sound_report: wrote $report (recording: $out/run.wav)"
