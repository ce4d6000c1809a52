# Sourced by the scripts that start Windows programs: the locale that makes the
# ANSI code page 936 (GBK), and a throw-away Wine prefix inside build/, so nothing
# of the user's own Wine set-up is touched or relied on.
ZELVORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
export WINEPREFIX="${ZELVORA_WINEPREFIX:-$ZELVORA_ROOT/build/wineprefix}"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installers: the program needs neither, and they would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix once; later runs find it ready.
zelvora_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Preparing the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
}
