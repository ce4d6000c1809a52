#!/usr/bin/env bash
# Makes what is handed out, from the Windows build:
#   OUT/Zelvora-VERSION-x64.msi  the per-user installer (packaging/Zelvora.wxs, by wixl)
#   OUT/Zelvora-VERSION-x64.zip  the portable program with 说明.txt
#   OUT/SHA256SUMS               for both
# Usage: tools/make-dist.sh VERSION ZELVORA_EXE ZELVORA_CLI_EXE OUT
#
# The same inputs give the same bytes: every date in them is SOURCE_DATE_EPOCH
# (the commit's time), and the installer's GUIDs are derived from the version and
# the payload instead of drawn at random.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 VERSION ZELVORA_EXE ZELVORA_CLI_EXE OUT" >&2; exit 2; }
version=$1
exe=$(realpath "$2")
cli=$(realpath "$3")
mkdir -p "$4"
out=$(realpath "$4")
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
fi
export SOURCE_DATE_EPOCH
export TZ=UTC  # zip stores local times

name="Zelvora-$version-x64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# --- The installer -----------------------------------------------------------
mkdir "$stage/bin"
cp "$exe" "$stage/bin/Zelvora.exe"
cp "$cli" "$stage/bin/zelvora-cli.exe"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/bin/"*  # the cabinet keeps the files' times
# A major upgrade needs a new product code for each version; the package code
# names these very bytes, so it follows the payload and the installer's source.
guid() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("6b0e4f8c-2d3a-4e5b-9c71-5a8d3f2e1b40"), sys.argv[1])).upper())' "$1"; }
payload=$(cat "$stage/bin/Zelvora.exe" "$stage/bin/zelvora-cli.exe" "$root/packaging/Zelvora.wxs" | sha256sum | cut -d' ' -f1)
product_code=$(guid "product $version")
package_code=$(guid "package $version $payload")

# wixl takes source paths relative to where it runs.
(cd "$stage" && wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
    -D PackageCode="$package_code" -D BinDir=bin -o "$stage/$name.msi" "$root/packaging/Zelvora.wxs")
# wixl stops on Chinese text in a table, so the .dvp type's name goes in here,
# once the database is in code page 936, which Windows Installer reads it in.
printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
(cd "$stage" && msibuild "$name.msi" -i _ForceCodepage.idt \
    -q "UPDATE Registry SET Value='Zelvora 加密文件' WHERE Value='Zelvora encrypted file'" \
    -q "UPDATE CustomAction SET Type=51 WHERE Action='SetInstallLocation'")
# (wixl marks the property-setting action as deferred, where a property set is
# lost; 51 alone runs it at once, so the installed programs list gets the folder.)
# wixl's package code is random and its summary dates the clock's: both fixed.
mkdir "$stage/dump" && msidump -s -d "$stage/dump" "$stage/$name.msi" >/dev/null
python3 "$root/packaging/fix-msi-summary.py" "$stage/$name.msi" \
    "$stage/dump/_Streams/"*SummaryInformation "$package_code"
mv "$stage/$name.msi" "$out/$name.msi"

# --- The portable zip ----------------------------------------------------------
mkdir "$stage/zip"
cp "$exe" "$stage/zip/Zelvora.exe"
cp "$cli" "$stage/zip/zelvora-cli.exe"
cp "$root/packaging/说明.txt" "$stage/zip/说明.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/zip/"*
rm -f "$out/$name.zip"
# Names sorted, no extra attributes (owner, unix times), no folder entries.
(cd "$stage/zip" && LC_ALL=C ls | LC_ALL=C sort | zip -X -D -q -9 "$out/$name.zip" -@)

(cd "$out" && sha256sum "$name.msi" "$name.zip" >SHA256SUMS)
echo "made $out/$name.msi, $out/$name.zip and $out/SHA256SUMS"
