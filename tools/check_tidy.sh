#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the game's C++ sources that differ from main
# (a changed header brings the source beside it), or with --all on every one. Files run in
# parallel, each within a time limit, so the check stays bounded. Uses build/'s compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${POWERLANE_TIDY_BUILD:-build}
jobs=${POWERLANE_TIDY_JOBS:-4}
limit=${POWERLANE_TIDY_SECONDS:-300}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check_tidy: $build/compile_commands.json is missing; build first" >&2
    exit 2
fi
sources='^(app|audio|core|engine|game|player|run|shell|traffic|weapons)/.*\.(cpp|h)$'

if [ "${1:-}" = "--all" ]; then
    changed=$(git ls-files | grep -E "$sources" || true)
else
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -z "$base" ]; then
        changed=$(git ls-files | grep -E "$sources" || true)
    else
        changed=$({ git diff --name-only "$base"; git ls-files --others --exclude-standard; } |
                  grep -E "$sources" || true)
    fi
fi
files=()
for f in $changed; do
    f="${f%.h}"
    f="${f%.cpp}.cpp"
    # Only sources that are built (the browser's live outside the desktop build).
    if [ -f "$f" ] && grep -q "\"file\": \"[^\"]*/$f\"" "$build/compile_commands.json"; then
        files+=("$f")
    fi
done
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u | grep . || true)
if [ ${#files[@]} -eq 0 ]; then
    echo "check_tidy: no changed sources to check"
    exit 0
fi

echo "check_tidy: ${#files[@]} file(s), $jobs at a time"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -I{} timeout "$limit" clang-tidy -p "$build" --quiet {} >"$log" 2>/dev/null ||
    status=$?
if [ "$status" -ne 0 ]; then
    grep -E "(error|warning):" -A3 "$log" >&2 || cat "$log" >&2
    echo "check_tidy: findings above (or a file ran past ${limit} s)" >&2
    exit 1
fi
echo "check_tidy: clean"
