#!/usr/bin/env bash
# Starts Zelvora.exe on a virtual display, inside a Wine desktop window (so the
# caption and frame are drawn as a user sees them), and writes a screenshot to
# build/screenshots/main.png. Usage: tools/screenshot.sh [output.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" imagemagick
export ZELVORA_WINEPREFIX="$root/build/wineprefix-screenshot"
source "$root/tools/wine-env.sh"
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --target Zelvora >/dev/null
zelvora_wine_prefix

out="${1:-build/screenshots/main.png}"
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    wine explorer /desktop=Zelvora,640x480 build/windows/app/Zelvora.exe &
    for _ in $(seq 1 40); do
        sleep 0.5
        # The window is up once the desktop shows more than its plain background.
        [ "$(import -window root -format "%k" info: 2>/dev/null || echo 1)" -gt 2 ] && break
    done
    sleep 2
    import -window root -crop 640x480+0+0 +repage "'"$out"'"
    wineserver -k
'
echo "wrote $out"
