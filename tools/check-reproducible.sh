#!/usr/bin/env bash
# `make check-reproducible`: clones HEAD twice into two temporary folders (so the
# paths differ), builds Zelvora.exe, zelvora-cli.exe, the .msi and the .zip in
# each, one after the other (so the times differ), and compares them with cmp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One commit for both, taken now: a commit made while the first side builds
# must not become the second side's.
commit=$(git -C "$root" rev-parse HEAD)
for side in a b; do
    git clone -q "$root" "$work/$side-clone"
    git -C "$work/$side-clone" checkout -q "$commit"
    (cd "$work/$side-clone" && cmake --preset windows >/dev/null &&
        cmake --build --preset windows --target installer >/dev/null)
done
status=0
for f in build/windows/app/Zelvora.exe build/windows/cli/zelvora-cli.exe build/dist/*.msi build/dist/*.zip build/dist/SHA256SUMS; do
    for a in "$work"/a-clone/$f; do
        b="$work/b-clone/${a#"$work"/a-clone/}"
        if cmp "$a" "$b"; then echo "same: ${a#"$work"/a-clone/}"; else status=1; fi
    done
done
[ $status -eq 0 ] && echo "reproducible: both clones gave the same bytes" || echo "NOT reproducible"
exit $status
