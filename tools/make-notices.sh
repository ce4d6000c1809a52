#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for a Windows build to standard output: which
# libgcrypt and libgpg-error were linked into Zelvora.exe and zelvora-cli.exe,
# their licence (LGPL-2.1-or-later, its full text), their copyright lines, where
# their source is, and how a user puts a changed library into the programs.
#
#   tools/make-notices.sh VERSION [LIBGCRYPT.a [LIBGPG-ERROR.a]]
#
# The library files default to the ones the windows preset links (Debian's
# mingw-w64 packages). Versions and copyright files are read from the packages
# that own those very files, so the notice names what was linked, not what some
# other package on the machine says; a library that no package owns (a build of
# your own) stops the script, since its notice is then yours to write.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: $0 VERSION [LIBGCRYPT.a [LIBGPG-ERROR.a]]" >&2; exit 2; }
version=$1
gcrypt_lib=${2:-/usr/x86_64-w64-mingw32/lib/libgcrypt.a}
gpg_error_lib=${3:-/usr/x86_64-w64-mingw32/lib/libgpg-error.a}
lgpl=/usr/share/common-licenses/LGPL-2.1

# owner LIBRARY: the binary package that installed it, or a stop.
owner() {
    local path pkg
    path=$(realpath "$1")
    pkg=$(dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1) || true
    if [ -z "$pkg" ]; then
        echo "$0: no Debian package owns $path: write its notice by hand" >&2
        exit 1
    fi
    echo "$pkg"
}
field() { dpkg-query -W -f="\${$2}" "$1"; }

gcrypt_pkg=$(owner "$gcrypt_lib")
gpg_error_pkg=$(owner "$gpg_error_lib")
for f in "$lgpl" "/usr/share/doc/$gcrypt_pkg/copyright" "/usr/share/doc/$gpg_error_pkg/copyright"; do
    [ -f "$f" ] || { echo "$0: $f is missing" >&2; exit 1; }
done

gcrypt_version=$(field "$gcrypt_pkg" Version)
gcrypt_upstream=$(field "$gcrypt_pkg" source:Upstream-Version)
gcrypt_source=$(field "$gcrypt_pkg" source:Package)
gpg_error_version=$(field "$gpg_error_pkg" Version)
gpg_error_upstream=$(field "$gpg_error_pkg" source:Upstream-Version)
gpg_error_source=$(field "$gpg_error_pkg" source:Package)

title="Third-party notices for Zelvora $version"
cat <<TEXT
$title
${title//?/=}

Zelvora's own code is under the MIT licence (LICENSE.txt beside this file).
Zelvora.exe and zelvora-cli.exe also contain two libraries of the GnuPG
project, linked statically (copied into each program when it was built). They
give format 2 its primitives: Argon2id, HMAC-SHA-256, AES-256-GCM and CRC-32.

$(printf '  %-13s %-8s as built by Debian 12: package %s %s\n' \
    libgcrypt "$gcrypt_upstream" "$gcrypt_pkg" "$gcrypt_version" \
    libgpg-error "$gpg_error_upstream" "$gpg_error_pkg" "$gpg_error_version")

Both are free software: you can redistribute and/or modify them under the
terms of the GNU Lesser General Public License as published by the Free
Software Foundation, version 2.1 of the License or (at your option) any later
version (LGPL-2.1-or-later). The full text of version 2.1 is at the end of this
file. They are distributed in the hope that they will be useful, but WITHOUT
ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS
FOR A PARTICULAR PURPOSE. See the licence for more details.


Where their source is
---------------------

The original releases:

  https://gnupg.org/ftp/gcrypt/libgcrypt/libgcrypt-$gcrypt_upstream.tar.bz2
  https://gnupg.org/ftp/gcrypt/libgpg-error/libgpg-error-$gpg_error_upstream.tar.bz2

The exact source the linked libraries were built from, with Debian's changes,
is in Debian's source packages at these versions (on Debian:
"apt-get source $gcrypt_source=$gcrypt_version" and
"apt-get source $gpg_error_source=$gpg_error_version"):

  $gcrypt_source $gcrypt_version
  $gpg_error_source $gpg_error_version


Using a changed libgcrypt or libgpg-error (LGPL-2.1, section 6)
----------------------------------------------------------------

You may change these libraries and rebuild Zelvora with your version. Zelvora's
complete source, with everything needed to build it, is available under the MIT
licence: Zelvora-$version-source.zip, handed out beside the installer and the
portable zip, and the project's repository. On Debian 12, in that source folder:

  1. make deps
     (installs the compilers and Debian's copies of both libraries)
  2. Build your libgcrypt and libgpg-error for x86_64-w64-mingw32 as static
     libraries (libgcrypt.a, libgpg-error.a), their headers in DIR/include.
  3. cmake --preset windows -DZELVORA_GCRYPT_INCLUDE=DIR/include \\
         -DZELVORA_GCRYPT_LIB=DIR/lib/libgcrypt.a \\
         -DZELVORA_GPG_ERROR_LIB=DIR/lib/libgpg-error.a
     cmake --build --preset windows --target Zelvora zelvora-cli

The programs are then build/windows/app/Zelvora.exe and
build/windows/cli/zelvora-cli.exe, linked with your libraries. (In a build
folder used before, the cache keeps the old paths until they are given anew
as above.)


Copyright of libgcrypt
----------------------

Debian's copyright file for $gcrypt_pkg $gcrypt_version, as it is:

$(cat "/usr/share/doc/$gcrypt_pkg/copyright")


Copyright of libgpg-error
-------------------------

Debian's copyright file for $gpg_error_pkg $gpg_error_version, as it is:

$(cat "/usr/share/doc/$gpg_error_pkg/copyright")


GNU Lesser General Public License, version 2.1
----------------------------------------------

$(cat "$lgpl")
TEXT
