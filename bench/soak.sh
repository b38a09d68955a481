#!/usr/bin/env bash
# The soak over every map with both bots, a few processes at a time, then a table of the figures
# at minute 5 and at the end and their least-squares slopes from minute 5 on.
#
#   bench/soak.sh [--minutes M] [--jobs J] [--maps "2 3 ..."]
#
# Per-minute figures go to build/soak/<map>-<bot>.tsv, the table to build/soak/soak.md.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=60
jobs=4
maps="2 3 4 5 6 7 8 9"
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) minutes="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --maps) maps="$2"; shift 2 ;;
        *) echo "soak.sh: unknown option \"$1\"" >&2; exit 2 ;;
    esac
done
cmake --build build --target soak >/dev/null
out=build/soak
mkdir -p "$out"
for map in $maps; do
    for bot in expert never-merge; do
        echo "$map $bot"
    done
done | xargs -P "$jobs" -L 1 sh -c \
    'build/bench/soak --scene "$1" --bot "$2" --minutes "$0" > "build/soak/$1-$2.tsv"' "$minutes"

python3 - "$out" "$maps" <<'PY' | tee "$out/soak.md"
import csv, pathlib, sys

out, maps = pathlib.Path(sys.argv[1]), sys.argv[2].split()

def slope(xs, ys):
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    den = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / den if den else 0.0

print("| map | bot | objects min 5 | objects end | objects / min | RSS KB min 5 | RSS KB end "
      "| peak KB min 5 | peak KB end | peak KB / min | runs |")
print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for m in maps:
    for bot in ("expert", "never-merge"):
        rows = list(csv.DictReader(open(out / f"{m}-{bot}.tsv"), delimiter="\t"))
        late = [r for r in rows if int(r["minute"]) >= 5] or rows
        xs = [int(r["minute"]) for r in late]
        col = lambda k: [int(r[k]) for r in late]
        print(f"| {m} | {bot} | {late[0]['objects']} | {late[-1]['objects']} | "
              f"{slope(xs, col('objects')):+.2f} | {late[0]['rss_kb']} | {late[-1]['rss_kb']} | "
              f"{late[0]['peak_kb']} | {late[-1]['peak_kb']} | {slope(xs, col('peak_kb')):+.1f} | "
              f"{late[-1]['starts']} |")
PY
