#!/usr/bin/env bash
# 加密 and 解密 in the real main window under Wine, the program's own part apart
# from the edit control's (part of `make bench`; docs/performance.md). Runs
# bench/window_timing of a Windows build made beforehand
# (`cmake --build --preset windows --target window_timing`); builds nothing.
#
#   tools/bench-window.sh [windows build (build/windows)] [rounds (5)]
#
# Prints the table of medians; every round's figures are kept in
# build/bench/window_timing.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${1:-build/windows}
rounds=${2:-5}
program="$windows/bench/window_timing.exe"
if [ ! -f "$program" ]; then
    echo "$program is not built: cmake --build --preset windows --target window_timing" >&2
    exit 1
fi

# A display of its own, whatever the caller has: the figures then always come
# from the same screen, and Wine's display driver never outlives it (the
# wineserver is stopped below, while the display is still there).
if [ -z "${ZELVORA_BENCH_WINDOW_XVFB:-}" ]; then
    export ZELVORA_BENCH_WINDOW_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$windows" "$rounds"
fi

# The prefix of the other Windows figures (tools/bench-windows.sh): `make bench`
# runs them one after the other, and stopping its wineserver at the end touches
# no other run.
export ZELVORA_WINEPREFIX="$PWD/build/wineprefix-bench"
source tools/wine-env.sh
zelvora_wine_prefix
wineserver -p
# Wine's background services started now, before anything is timed.
wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

mkdir -p build/bench
log=build/bench/window_timing.txt
wine "$program" "$rounds" </dev/null 2>"$log.err" | tr -d '\r' >"$log" || {
    status=$?
    cat "$log" "$log.err" >&2
    exit $status
}
# The table: everything after the rounds.
sed -n '/^$/,$p' "$log" | sed 1d
