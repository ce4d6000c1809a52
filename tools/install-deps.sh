#!/usr/bin/env bash
# Installs, with apt, only what this machine lacks to build, test and run Zelvora,
# and generates the locales the program is run and tested in (zh_CN.UTF-8: the
# ANSI code page 936 under Wine; en_US.UTF-8: another code page, for the tests).
set -euo pipefail

packages=(
    cmake make g++ clang libclang-rt-14-dev     # native build, sanitizers, libFuzzer
    googletest libgtest-dev libgmock-dev        # tests: the package natively, sources for mingw
    zlib1g-dev                                  # tests: reading back the sprite PNGs
    g++-mingw-w64-x86-64-posix                  # Zelvora.exe
    wine wine64 fonts-wine                      # runs it and its tests (fonts-wine: the caption glyphs)
    xvfb xauth                                  # a display for Wine where there is none
    fonts-wqy-microhei                          # the Chinese captions
    clang-format-14                             # make format, and the layout check of make test
    clang-tidy-14                               # make tidy
    strace acl                                  # tests: a signal or kill at an exact system call; access lists
    wixl msitools zip unzip                     # make installer: the .msi and the portable .zip
    libgcrypt20-dev libgpg-error-dev            # format 2 natively: Argon2id, HMAC, AES-GCM (linked statically)
    libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev  # the same for Zelvora.exe
    python3-cryptography python3-argon2         # tests: an independent reading of format 2
    age                                         # make bench: format 2 against age
    locales
)
# Extra packages a particular tool needs (tools/screenshot.sh asks for imagemagick).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# zh_CN.UTF-8 gives Wine the ANSI code page 936; en_US.UTF-8 gives it 1252, for
# the tests of a Windows that is set to another code page than 936.
for wanted in zh_CN en_US; do
    locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8\$" && continue
    echo "Generating the $wanted.UTF-8 locale"
    if grep -q "^# *$wanted.UTF-8 UTF-8" /etc/locale.gen; then
        as_root sed -i "s/^# *\($wanted.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen; then
        echo "$wanted.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen >/dev/null
done
