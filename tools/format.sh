#!/usr/bin/env bash
# `make format` lays out every C++ file of the tree by .clang-format;
# `tools/format.sh --check` (run by `make test`) only lists the files that differ
# and fails if there are any. The two generated tables keep the layout of the
# scripts that write them (one sprite row or one code page row per line).
set -euo pipefail
cd "$(dirname "$0")/.."

# Pinned: another clang-format version can lay out the same code differently.
formatter=clang-format-14

mapfile -t files < <(git ls-files '*.cpp' '*.h' |
    grep -v -x -e common/CodePage936Data.cpp -e skin/SpriteData.cpp)

if [ "${1:-}" = --check ]; then
    unformatted=()
    for f in "${files[@]}"; do
        "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
    done
    if [ ${#unformatted[@]} -gt 0 ]; then
        echo "Not laid out by .clang-format (make format fixes it):"
        printf '  %s\n' "${unformatted[@]}"
        exit 1
    fi
    echo "format: ${#files[@]} files laid out by .clang-format"
else
    "$formatter" -i "${files[@]}"
fi
