#!/usr/bin/env bash
# `make code-page-data`: builds tools/dump-code-page.cpp for Windows, runs it under
# Wine with the ANSI code page 936, and turns the dump into
# common/CodePage936Data.cpp. Commit the result with a note of the Wine version
# (it is written into the file's first lines).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows --target dump_code_page
source tools/wine-env.sh
zelvora_wine_prefix
mkdir -p build/code-page
wine build/windows/common/dump_code_page.exe build/code-page/dump-936.txt
tools/make-code-page-data.py build/code-page/dump-936.txt "$@"
