#!/usr/bin/env bash
# `make run`: starts Zelvora.exe under Wine in the GBK locale, on the user's
# display, or on a virtual one (said so) when there is none.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ZELVORA_ROOT"
exe=build/windows/app/Zelvora.exe

zelvora_wine_prefix || exit 1

wine_pid=
xvfb_pid=
cleanup() {
    [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 130); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
    done
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    sleep 1
    echo "No display found: Zelvora runs on the virtual display $DISPLAY (Xvfb)."
    echo "See it with: DISPLAY=$DISPLAY import -window root zelvora.png ; stop it with Ctrl+C."
fi

wine "$exe" &
wine_pid=$!
wait "$wine_pid"
status=$?
wine_pid=
exit $status
