#!/usr/bin/env bash
# Builds the fuzz harnesses (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every one of them at once for SECONDS each (default 60). The corpora grow in
# build-fuzz/corpus/ from run to run; an input that makes a harness fail is left in
# build-fuzz/artifacts/NAME/, and the script then fails naming it. Once the fault is mended, keep
# the input in tests/fuzz/crashes/NAME/ with INPUT.expected beside it (a line of the refusal it
# now meets), where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: tools/fuzz.sh [SECONDS]" >&2
    exit 2
fi
tools/setup.sh

build=build-fuzz
# -O1 as libFuzzer advises; clang 14 also miscompiles some of the coroutines at -O2.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O1 -g" -DPOWERLANE_FUZZ=ON -DPOWERLANE_TESTS=OFF -DPOWERLANE_BENCH=OFF \
    >/dev/null
cmake --build "$build" --target fuzzers clipenc

seeds="$build/seeds"
rm -rf "$seeds"
python3 tools/fuzz_seeds.py "$seeds"
# The compressed clips are the WAV seeds encoded by the game's own encoder.
"$build/tools/clipenc" "$seeds/audio_clip" "$seeds/audio_clip" >/dev/null

names=(content preferences action_set audio_clip command_line)
declare -A max_len=([content]=262144 [preferences]=4096 [action_set]=16384 [audio_clip]=16384
    [command_line]=1024)
pids=()
for name in "${names[@]}"; do
    mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/logs"
    "$build/fuzz/${name}_fuzzer" "$build/corpus/$name" "$seeds/$name" \
        -dict="$seeds/fuzz.dict" -max_total_time="$seconds" -max_len="${max_len[$name]}" \
        -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name/" >"$build/logs/$name.log" 2>&1 &
    pids+=($!)
done

# A timeout on a loaded machine may be the machine's: an input that runs within the limit on its
# own is not a finding.
confirm_timeouts() {
    local name=$1 input
    for input in "$build/artifacts/$name"/timeout-*; do
        [ -e "$input" ] || continue
        if timeout 60 "$build/fuzz/${name}_fuzzer" "$input" >/dev/null 2>&1; then
            echo "fuzz: $name: $(basename "$input") ran in time on its own (a loaded machine); dropped"
            rm -f "$input"
        fi
    done
}

status=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    wait "${pids[$i]}" || true
    confirm_timeouts "$name"
    runs=$(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" |
        grep -o '[0-9]*$' || echo "?")
    found=$(find "$build/artifacts/$name" -type f | sort)
    if [ -n "$found" ]; then
        status=1
        echo "fuzz: $name: $runs inputs; FAILED on:" $found "(log: $build/logs/$name.log)" >&2
    else
        echo "fuzz: $name: $runs inputs, nothing found"
    fi
done
exit $status
