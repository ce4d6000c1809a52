#!/usr/bin/env bash
# `make test-installer`: the .msi of build/dist in a throw-away Wine prefix.
# Installs it quietly and checks the files, both shortcuts, the registry and the
# installed programs entry; upgrades it with a newer package (one entry left,
# the new files), refuses an older one over that, then uninstalls and checks
# that the user's profile and HKCU are as they were before the first install.
# In between, opens .dvp files through the shell and starts the Send to
# shortcut's target with two files, and checks the installed program's window
# from a small Windows program (packaging/shell-open.c). Checks the licence and
# the libraries' notices beside the programs, in the install and in the zip.
# ZELVORA_WINDOWS_BUILD and ZELVORA_DIST_DIR name another Windows build and its
# dist folder (default build/windows and build/dist).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${ZELVORA_WINDOWS_BUILD:-$root/build/windows}")
dist=$(realpath -m "${ZELVORA_DIST_DIR:-$root/build/dist}")
# A display for the program's window, when the caller has none.
if [ -z "${DISPLAY:-}" ] && [ -z "${ZELVORA_INSTALLER_TEST_XVFB:-}" ]; then
    export ZELVORA_INSTALLER_TEST_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
version=$(sed -n 's/^#define ZELVORA_VERSION "\(.*\)"$/\1/p' "$build/generated/ZelvoraVersion.h")
msi="$dist/Zelvora-$version-x64.msi"
zip="$dist/Zelvora-$version-x64.zip"
[ -f "$msi" ] || { echo "no $msi: make installer first" >&2; exit 2; }

work=$(mktemp -d "$root/build/installer-test.XXXXXX")
export ZELVORA_WINEPREFIX="$work/prefix"
source "$root/tools/wine-env.sh"
# No menu entries for the Linux desktop: Wine would write them outside the prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
zelvora_wine_prefix >/dev/null

failures=0
check() {  # check DESCRIPTION COMMAND...
    if "${@:2}"; then echo "ok    $1"; else echo "FAIL  $1"; failures=$((failures + 1)); fi
}
win() { winepath -w "$1" 2>/dev/null; }
# reg query prints in the console's code page 936.
query() { wine reg query "$@" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r'; }
has_value() {  # has_value KEY NAME|"" EXPECTED: the value is exactly EXPECTED
    local key=$1 name=$2 expected=$3 line
    if [ -z "$name" ]; then line=$(query "$key" /ve | grep -F 'REG_' || true)
    else line=$(query "$key" /v "$name" | grep -F 'REG_' || true); fi
    [ "${line#*REG_*    }" = "$expected" ] || { echo "      $key [$name] = '${line#*REG_*    }', not '$expected'"; return 1; }
}
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }
# The profile's files and HKCU's keys and values, as text. Left out: Windows
# Installer's own records (its empty Installer keys and folder stay on Windows
# too) and Wine's own settings.
snapshot() {
    (cd "$WINEPREFIX/drive_c/users" && find . | grep -v '/Roaming/Microsoft/Installer' | LC_ALL=C sort)
    wine reg export 'HKCU\Software' "$work/hkcu.reg" /y >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$work/hkcu.reg" | tr -d '\r' | awk '
        /^\[/ { skip = ($0 ~ /^\[HKEY_CURRENT_USER\\Software\\(Microsoft\\Installer|Wine)/) }
        !skip && !/^#time=/'
}
# The installed programs list's entries named Zelvora (Wine keeps a per-user
# product's entry under HKLM, as Windows does beside its user data).
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
products() { query "$uninstall" /s | grep -c 'DisplayName    REG_SZ    Zelvora$' || true; }
entry_key() { query "$uninstall" /s | grep -B20 'DisplayName    REG_SZ    Zelvora$' | grep '^HKEY' | tail -1 || true; }
msiexec() { wine msiexec "$@"; }

# A newer package of the same program, for the upgrade and downgrade.
IFS=. read -r major minor patch <<<"$version"
newer="$major.$minor.$((patch + 1))"
bash "$root/tools/make-dist.sh" "$newer" "$build/app/Zelvora.exe" \
    "$build/cli/zelvora-cli.exe" "$work/newer" >/dev/null
newer_msi="$work/newer/Zelvora-$newer-x64.msi"

local_dir=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")
roaming=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
dir="$local_dir/Programs/Zelvora"
# A real profile's Send to folder is never empty (Windows puts its own entries
# there); Wine's is, and Wine would remove it with our shortcut.
touch "$roaming/Microsoft/Windows/SendTo/Desktop (create shortcut).DeskLink"
before=$(snapshot)

echo "== install $version"
check "msiexec /i exits 0" msiexec /i "$(win "$msi")" /qn
check "Zelvora.exe is the built one" cmp -s "$dir/Zelvora.exe" "$build/app/Zelvora.exe"
check "zelvora-cli.exe is beside it" cmp -s "$dir/zelvora-cli.exe" "$build/cli/zelvora-cli.exe"
check "zelvora-cli --version from there" test "$(wine "$dir/zelvora-cli.exe" --version | tr -d '\r')" = "zelvora-cli $version"
exe_win=$(win "$dir/Zelvora.exe")
# The programs carry libgcrypt and libgpg-error (LGPL-2.1-or-later): their
# notice and Zelvora's licence must lie beside them, naming the versions linked.
notices_ok() {  # notices_ok FILE: the linked versions and the whole LGPL-2.1
    local f=$1 pkg
    for pkg in libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev; do
        grep -qF "package $pkg $(dpkg-query -W -f='${Version}' "$pkg")" "$f" ||
            { echo "      $f does not name $pkg's version"; return 1; }
    done
    python3 - "$f" /usr/share/common-licenses/LGPL-2.1 <<'PY' || { echo "      $f lacks the LGPL-2.1 text"; return 1; }
import sys
sys.exit(0 if open(sys.argv[2], "rb").read() in open(sys.argv[1], "rb").read() else 1)
PY
}
check "LICENSE.txt beside it, the project's MIT licence" cmp -s "$dir/LICENSE.txt" "$root/LICENSE"
check "THIRD-PARTY-NOTICES.txt beside it" test -f "$dir/THIRD-PARTY-NOTICES.txt"
check "the notices name the linked libraries and carry the LGPL-2.1" notices_ok "$dir/THIRD-PARTY-NOTICES.txt"
check "the zip holds the programs, 说明.txt, the licence and the notices" test \
    "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = \
    "LICENSE.txt THIRD-PARTY-NOTICES.txt Zelvora.exe zelvora-cli.exe 说明.txt "
check "the zip's licence and notices are the installed ones" bash -c \
    "unzip -p '$zip' LICENSE.txt | cmp -s - '$dir/LICENSE.txt' &&
     unzip -p '$zip' THIRD-PARTY-NOTICES.txt | cmp -s - '$dir/THIRD-PARTY-NOTICES.txt'"
check "the source zip the notices point to is there, in SHA256SUMS" bash -c \
    "cd '$dist' && unzip -Z1 'Zelvora-$version-source.zip' | grep -qx 'Zelvora-$version-source/LICENSE' &&
     sha256sum --quiet -c SHA256SUMS"
for lnk in "Start Menu/Programs/Zelvora.lnk" "SendTo/Zelvora.lnk"; do
    path="$roaming/Microsoft/Windows/$lnk"
    check "$lnk exists" test -f "$path"
    if [ -f "$path" ]; then
        fields=$(python3 "$root/packaging/read-lnk.py" "$path" | tr -d '\0')
        check "$lnk points at Zelvora.exe, no arguments" \
            test "$(printf '%s\n' "$fields" | sed -n 's/^target=//p;s/^arguments=/args:/p')" = "$exe_win"$'\nargs:'
    fi
done
classes='HKCU\Software\Classes'
open_command="\"$exe_win\" \"%1\""
check ".dvp is Zelvora.dvp" has_value "$classes\\.dvp" "" "Zelvora.dvp"
check ".dvp lists Zelvora.dvp to open with" has_value "$classes\\.dvp\\OpenWithProgids" "Zelvora.dvp" ""
check "the type's Chinese name" has_value "$classes\\Zelvora.dvp" "" "Zelvora 加密文件"
check "the type's own icon" has_value "$classes\\Zelvora.dvp\\DefaultIcon" "" "\"$exe_win\",-2"
check "the open verb" has_value "$classes\\Zelvora.dvp\\shell\\open\\command" "" "$open_command"
check "several .dvp on one command line" has_value "$classes\\Zelvora.dvp\\shell\\open" MultiSelectModel Player
check "Open with: the application's verb" has_value "$classes\\Applications\\Zelvora.exe\\shell\\open\\command" "" "$open_command"
check "Open with: under every type" wine reg query "$classes\\*\\OpenWithList\\Zelvora.exe"
check "one installed programs entry" test "$(products)" = 1
entry=$(entry_key)
check "entry: version" has_value "$entry" DisplayVersion "$version"
check "entry: publisher" has_value "$entry" Publisher "Zelvora"
check "entry: install location" has_value "$entry" InstallLocation "$(win "$dir")\\"
check "entry: icon" bash -c "wine reg query 'HKCU\\Software\\Microsoft\\Installer\\Products' /s /v ProductIcon 2>/dev/null | grep -q 'Zelvora.ico'"

echo "== opening files"
# The helper: opens, starts and watches from inside Wine. A program it starts
# keeps its output open, so that output goes to the terminal, never into $(...).
helper="$work/shell-open.exe"
x86_64-w64-mingw32-gcc -municode -O2 -Wall -o "$helper" "$root/packaging/shell-open.c"
shell() { wine "$helper" "$@" </dev/null; }
files="$work/files"
mkdir -p "$files"
for name in first.dvp second.dvp notes.txt photo.txt; do printf 'not encrypted: %s\n' "$name" >"$files/$name"; done
waiting() { printf 'Zelvora - 等待密钥：%s（输入密钥后按 Enter）' "$1"; }
# Windows's HKEY_CLASSES_ROOT shows HKCU\Software\Classes over the machine's
# classes; Wine 8's is the machine's alone, and its ShellExecuteEx would not
# find the per-user type. The installed keys are copied there, as they are,
# for these steps, and deleted after them.
for key in .dvp Zelvora.dvp; do
    wine reg copy "$classes\\$key" "HKLM\\Software\\Classes\\$key" /s /f >/dev/null 2>&1
done
# A double-click: the shell's open verb on the .dvp, as the Explorer does.
check "ShellExecuteEx opens first.dvp" shell open "$(win "$files/first.dvp")"
check "Zelvora.exe asks for the key, then waits with first.dvp" \
    shell caption "$exe_win" "$(waiting first.dvp)" 请输入密码
# A second .dvp while the first waits: handed to the running one, which then waits with both.
check "ShellExecuteEx opens second.dvp" shell open "$(win "$files/second.dvp")"
check "one window, waiting with both files" shell caption "$exe_win" "$(waiting "2 个文件")" 请输入密码
check "closing it ends the program" shell close "$exe_win"
for key in .dvp Zelvora.dvp; do wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null 2>&1; done
# Send to: the shortcut's target, started with the chosen files as its arguments.
sendto_target=$(python3 "$root/packaging/read-lnk.py" "$roaming/Microsoft/Windows/SendTo/Zelvora.lnk" |
    tr -d '\0' | sed -n 's/^target=//p')
check "Send to starts its target with two files" \
    shell start "$sendto_target" "$(win "$files/notes.txt")" "$(win "$files/photo.txt")"
check "it asks for the key, then one window waits with both" \
    shell caption "$exe_win" "$(waiting "2 个文件")" 请输入密码
check "closing it ends the program" shell close "$exe_win"

echo "== upgrade to $newer"
check "msiexec /i of the newer exits 0" msiexec /i "$(win "$newer_msi")" /qn
check "still one installed programs entry" test "$(products)" = 1
entry=$(entry_key)
check "entry: the newer version" has_value "$entry" DisplayVersion "$newer"
check "files still there" test -f "$dir/Zelvora.exe" -a -f "$dir/zelvora-cli.exe"

echo "== $version over $newer"
log="$work/downgrade.log"
check "msiexec /i of the older fails" bash -c "! wine msiexec /i '$(win "$msi")' /qn /l*v '$(win "$log")'"
# Wine's quiet install logs no condition's text: the message is read from the package.
check "with the message that a newer one is installed" \
    bash -c "msiinfo export '$msi' LaunchCondition | grep -q 'A newer version of Zelvora is already installed.'"
check "the newer one stays" has_value "$entry" DisplayVersion "$newer"

echo "== uninstall"
check "msiexec /x exits 0" msiexec /x "$(win "$newer_msi")" /qn
check "no installed programs entry" test "$(products)" = 0
for key in "$classes\\.dvp" "$classes\\Zelvora.dvp" "$classes\\Applications\\Zelvora.exe" \
    "$classes\\*\\OpenWithList\\Zelvora.exe" 'HKCU\Software\Zelvora'; do
    check "$key gone" no_key "$key"
done
after=$(snapshot)
check "profile and HKCU\\Software as before" diff <(printf '%s\n' "$before") <(printf '%s\n' "$after")

if [ "$failures" -gt 0 ]; then echo "installer: $failures checks failed"; exit 1; fi
echo "installer: all checks passed"
