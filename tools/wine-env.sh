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

# Makes the prefix once; later runs find it ready. A making cut short (an
# interrupted run) can leave the registry without the system's own files, and
# then no program starts, wineboot included ("could not load kernel32.dll"):
# such a prefix is made again from nothing, but only one of ours inside build/.
zelvora_wine_prefix_ready() {
    [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]
}
zelvora_wine_prefix() {
    if [ -f "$WINEPREFIX/system.reg" ] && ! zelvora_wine_prefix_ready; then
        case "$(realpath -m "$WINEPREFIX")/" in
        "$(realpath -m "$ZELVORA_ROOT")/build/"*)
            echo "The Wine prefix $WINEPREFIX was left half-made; making it again"
            wineserver -k 2>/dev/null || true
            rm -rf "$WINEPREFIX"
            ;;
        *)
            echo "The Wine prefix $WINEPREFIX is half-made (no kernel32.dll); remove it" >&2
            return 1
            ;;
        esac
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Preparing the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
}
