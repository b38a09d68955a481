#!/usr/bin/env bash
# Plays the maps with the autopilot's profiles over many seeds, in parallel, and writes a balance
# report into build/balance/: report.md (a table per profile) and report.svg (a chart).
#
#   tools/balance.sh [--maps 2,9] [--seeds N] [--seconds S] [--jobs J] [--profiles expert,human]
#
# --maps takes build indices, separated by commas, and ranges such as 2-9 (default: every map,
# 2 to the last scene of content/build.json); seeds run from 1 to N (default 20); each run lasts S game seconds at most (default 600).
set -euo pipefail
cd "$(dirname "$0")/.."

maps="2-$(python3 -c 'import json; print(len(json.load(open("content/build.json"))["scenes"]) - 1)')"
seeds=20
seconds=600
jobs=4
profiles="expert,human"
while [ $# -gt 0 ]; do
    case "$1" in
        --maps) maps="$2"; shift 2 ;;
        --seeds) seeds="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --profiles) profiles="$2"; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "balance.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
    esac
done
number='^[0-9]+$'
if ! [[ "$seeds" =~ $number && "$jobs" =~ $number && "$seconds" =~ ^[0-9]+(\.[0-9]+)?$ ]] ||
    [ "$seeds" -lt 1 ] || [ "$jobs" -lt 1 ]; then
    echo "balance.sh: --seeds and --jobs need whole numbers of 1 or more, --seconds a number" >&2
    exit 2
fi

map_list=()
IFS=',' read -ra items <<<"$maps"
for item in "${items[@]}"; do
    if [[ "$item" =~ ^([0-9]+)-([0-9]+)$ ]]; then
        for ((m = BASH_REMATCH[1]; m <= BASH_REMATCH[2]; m++)); do map_list+=("$m"); done
    elif [[ "$item" =~ $number ]]; then
        map_list+=("$item")
    else
        echo "balance.sh: --maps needs build indices such as 2,9 or 2-9, not \"$item\"" >&2
        exit 2
    fi
done
IFS=',' read -ra profile_list <<<"$profiles"

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target powerlane >/dev/null

out=build/balance
rm -rf "$out/runs"
mkdir -p "$out/runs"
# The runs use a settings folder of their own, never the player's.
export XDG_CONFIG_HOME="$PWD/$out/config"
for profile in "${profile_list[@]}"; do
    for map in "${map_list[@]}"; do
        for ((seed = 1; seed <= seeds; seed++)); do
            echo "$profile $map $seed"
        done
    done
done | xargs -P "$jobs" -L 1 sh -c '
    build/powerlane --headless --autopilot-profile "$1" --scene "$2" --seed "$3" \
        --seconds "$0" --summary-json "build/balance/runs/$1-$2-$3.json" >/dev/null 2>&1 ||
        { echo "balance.sh: the run $1 map $2 seed $3 failed" >&2; exit 255; }' "$seconds"

python3 tools/balance_report.py "$out/runs" "$out/report.md" "$out/report.svg" \
    --seconds "$seconds" --profiles "$profiles"
cat "$out/report.md"
echo "Chart: $out/report.svg"
