#!/usr/bin/env bash
# `make tidy`: clang-tidy with the checks of .clang-tidy over the program's
# portable sources (what the native build compiles of app, cipher, cli, common,
# linkpanel and skin; the tests and benchmarks are not looked at), from the
# native preset's compile_commands.json; no build is needed, only the
# configuration. Fails on any finding. ZELVORA_TIDY_BUILD names another folder
# for that configuration (default build/native).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZELVORA_TIDY_BUILD:-build/native}
cmake --preset native -B "$build" >/dev/null
root=$(pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# g++ compiles the native build: its -Wconversion leaves out signedness,
# which clang counts in unless told.
run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$build" -j "$(nproc)" -quiet \
    -extra-arg=-Wno-sign-conversion \
    "^$root/(app|cipher|cli|common|linkpanel|skin)/" >"$log" 2>&1 || status=$?
# Only the findings, not the counts of warnings suppressed in system headers.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E 'warning:|error:' | grep -v '^Error while processing' |
    sort -u || true
if [ $status -ne 0 ]; then
    echo "tidy: findings above (checks and the reasons for those left out: .clang-tidy)"
    exit 1
fi
echo "tidy: no findings"
