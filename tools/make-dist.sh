#!/usr/bin/env bash
# Makes what is handed out, from the Windows build:
#   OUT/Zelvora-VERSION-x64.msi  the per-user installer (packaging/Zelvora.wxs, by wixl)
#   OUT/Zelvora-VERSION-x64.zip  the portable program with 说明.txt
#   OUT/Zelvora-VERSION-source.zip  the source of the commit (git archive of HEAD)
#   OUT/SHA256SUMS               for all three
# Usage: tools/make-dist.sh VERSION ZELVORA_EXE ZELVORA_CLI_EXE OUT [LIBGCRYPT.a LIBGPG-ERROR.a]
#
# The programs carry libgcrypt and libgpg-error (LGPL-2.1-or-later), linked
# statically, so LICENSE.txt and THIRD-PARTY-NOTICES.txt (tools/make-notices.sh,
# from the packages of the libraries given, by default the mingw-w64 ones) go
# beside them in both the installer and the zip, and the source goes beside
# the packages: the notice tells a user it is there to relink with.
#
# The same inputs give the same bytes: every date in them is SOURCE_DATE_EPOCH
# (the commit's time), and the installer's GUIDs are derived from the version and
# the payload instead of drawn at random.
set -euo pipefail
[ $# -eq 4 ] || [ $# -eq 6 ] ||
    { echo "usage: $0 VERSION ZELVORA_EXE ZELVORA_CLI_EXE OUT [LIBGCRYPT.a LIBGPG-ERROR.a]" >&2; exit 2; }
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

# --- What both carry beside the programs ----------------------------------------
mkdir "$stage/notices"
cp "$root/LICENSE" "$stage/notices/LICENSE.txt"
bash "$root/tools/make-notices.sh" "$version" "${@:5}" >"$stage/notices/THIRD-PARTY-NOTICES.txt"

# --- The installer -----------------------------------------------------------
mkdir "$stage/bin"
cp "$exe" "$stage/bin/Zelvora.exe"
cp "$cli" "$stage/bin/zelvora-cli.exe"
cp "$stage/notices/"* "$stage/bin/"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/bin/"*  # the cabinet keeps the files' times
# A major upgrade needs a new product code for each version; the package code
# names these very bytes, so it follows the payload and the installer's source.
guid() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("6b0e4f8c-2d3a-4e5b-9c71-5a8d3f2e1b40"), sys.argv[1])).upper())' "$1"; }
payload=$(cat "$stage/bin/"* "$root/packaging/Zelvora.wxs" | sha256sum | cut -d' ' -f1)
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
cp "$stage/notices/"* "$stage/zip/"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/zip/"*
rm -f "$out/$name.zip"
# Names sorted, no extra attributes (owner, unix times), no folder entries.
(cd "$stage/zip" && LC_ALL=C ls | LC_ALL=C sort | zip -X -D -q -9 "$out/$name.zip" -@)

# --- The source ----------------------------------------------------------------
# The committed tree, dated by its commit, so the same commit gives the same
# bytes. Changes not yet committed are not in it (and then not in the programs
# of a release either): say so rather than hand out a source that differs.
source="Zelvora-$version-source"
rm -f "$out/$source.zip"
git -C "$root" archive --format=zip --prefix="$source/" -o "$out/$source.zip" HEAD
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: $source.zip is HEAD; this tree has changes that are not committed" >&2
fi

(cd "$out" && sha256sum "$name.msi" "$name.zip" "$source.zip" >SHA256SUMS)
echo "made $out/$name.msi, $out/$name.zip, $out/$source.zip and $out/SHA256SUMS"
