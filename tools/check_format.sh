#!/usr/bin/env bash
# Fails when a C++ source of the tree is not as the root .clang-format lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' sources < <(git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/dev/null; then
    for file in "${sources[@]}"; do
        if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
            echo "format check: $file is not formatted; run 'clang-format -i $file'" >&2
        fi
    done
    exit 1
fi
