#!/usr/bin/env bash
# Re-runs every content generator under tools/content/ on a copy of the committed content and fails
# when its output differs from content/: the committed files must be what the scripts write.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for generator in tools/content/*.py; do
    copy="$work/$(basename "$generator" .py)"
    mkdir -p "$copy/tools/content"
    cp tools/content/*.py "$copy/tools/content/"
    git ls-files -z content | xargs -0 -I{} cp --parents {} "$copy/"
    python3 "$copy/tools/content/$(basename "$generator")" >/dev/null
    while IFS= read -r file; do
        echo "content check: $file is not what $generator writes;" \
            "run 'python3 $generator' and commit the result" >&2
        status=1
    done < <(cd "$copy" && { git -C "$OLDPWD" ls-files content; find content -type f; } |
        sort -u | while IFS= read -r f; do
            if ! cmp -s "$OLDPWD/$f" "$f"; then echo "$f"; fi
        done)
done
exit $status
