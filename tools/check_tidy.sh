#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the game's C++ sources that differ from main
# (a changed header brings the source beside it), or with --all on every one. Files run in
# parallel, each within a time limit, so the check stays bounded. Uses build/'s compile commands.
# Then holds every function of the game, tests, benches and tools to a cyclomatic complexity of
# 20 (pmccabe's count, a switch counted once so that a table of cases stays one decision).
# clang-tidy's branch bound sees only the ifs, loops and switches of that count, and counts the
# ones inside the test framework's macros too; pmccabe reads the source as written.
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
everything='^(app|audio|bench|core|engine|fuzz|game|player|run|shell|tests|tools|traffic|weapons)/.*\.(cpp|h)$'
bound=20

if [ "${1:-}" = "--all" ]; then
    touched=$(git ls-files)
else
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -z "$base" ]; then
        touched=$(git ls-files)
    else
        touched=$({ git diff --name-only "$base"; git ls-files --others --exclude-standard; })
    fi
fi
changed=$(grep -E "$sources" <<<"$touched" || true)

# Complexity first: it takes a second and needs no build.
if ! command -v pmccabe >/dev/null; then
    echo "check_tidy: pmccabe is missing; tools/setup.sh installs it" >&2
    exit 2
fi
measured=()
for f in $(grep -E "$everything" <<<"$touched" || true); do
    if [ -f "$f" ]; then
        measured+=("$f")
    fi
done
if [ ${#measured[@]} -gt 0 ]; then
    # pmccabe writes "modified traditional statements line lines file(line): name".
    complex=$(pmccabe "${measured[@]}" 2>/dev/null | awk -F'\t' -v bound="$bound" '
        $1 > bound {
            at = index($6, "): ")
            where = substr($6, 1, at - 1)
            sub(/\(/, ":", where)
            printf "%s: %s has complexity %d (more than %d)\n", where, substr($6, at + 3), $1, bound
        }')
    if [ -n "$complex" ]; then
        echo "$complex" >&2
        echo "check_tidy: split the functions above along what their parts do" >&2
        exit 1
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
commands=$(mktemp -d)
trap 'rm -rf "$log" "$commands"' EXIT
# Each source is checked without the build's precompiled header (clang cannot read gcc's), so
# every source must include what it uses.
sed -E -e 's# -Winvalid-pch##g' \
    -e 's# -Xclang -include-pch -Xclang [^ ]*cmake_pch\.hxx\.pch##g' \
    -e 's# (-Xclang )?-include (-Xclang )?[^ ]*cmake_pch\.hxx##g' \
    "$build/compile_commands.json" >"$commands/compile_commands.json"
status=0
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -I{} timeout "$limit" clang-tidy -p "$commands" --quiet {} >"$log" 2>/dev/null ||
    status=$?
if [ "$status" -ne 0 ]; then
    grep -E "(error|warning):" -A3 "$log" >&2 || cat "$log" >&2
    echo "check_tidy: findings above (or a file ran past ${limit} s)" >&2
    exit 1
fi
echo "check_tidy: clean"
