#!/usr/bin/env bash
# Runs the Windows tests under Wine. Called inside xvfb-run by `make test`.
# One wineserver is kept alive for the whole run, so each test process starts fast.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ZELVORA_ROOT"
zelvora_wine_prefix
wineserver -p
# Start Wine's own background services now, detached from our output: started
# by the first test instead, they would inherit ctest's pipe and ctest would wait
# for them to close it forever.
wineboot </dev/null >/dev/null 2>&1
ctest --preset windows "$@"
status=$?
wineserver -k || true
exit $status
