#!/usr/bin/env bash
# Runs the Windows tests under Wine. Called inside xvfb-run by `make test`.
# One wineserver is kept alive for the whole run, so each test process starts fast.
set -uo pipefail
# The tests have a prefix of their own, set to run every window inside one
# virtual desktop: without a window manager, closing a top-level window (every
# message box) otherwise costs Wine about two seconds.
export ZELVORA_WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix-tests"
source "$(dirname "$0")/wine-env.sh"
cd "$ZELVORA_ROOT"
# The settings below are marked done only once the registry holding them has
# been written, so a run cut short before that sets them again next time.
settings_done="$WINEPREFIX/.zelvora-test-settings"
if ! zelvora_wine_prefix_ready || [ ! -f "$settings_done" ]; then
    zelvora_wine_prefix || exit 1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    # A test program that crashes gets its backtrace written to the log and ends,
    # instead of waiting for somebody to close a crash dialog until ctest's timeout.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$settings_done"
fi
wineserver -p
# Start Wine's own background services now, detached from our output: started
# by the first test instead, they would inherit ctest's pipe and ctest would wait
# for them to close it forever.
wineboot </dev/null >/dev/null 2>&1
ctest --preset windows "$@"
status=$?
wineserver -k || true
exit $status
