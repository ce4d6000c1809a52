#!/usr/bin/env bash
# Writes tests/data/format2/format2_kat.vec again from the Python reading of
# format 2 (Debian's python3-cryptography and python3-argon2, not the
# program's code). The output is the same bytes every time: the salts, nonces
# and plaintexts are fixed, so a diff after running this shows a change in the
# reference itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/format2/format2_kat.vec"
/usr/bin/python3 "$root/tests/tools/format2_reference.py" vectors >"$out.new"
mv "$out.new" "$out"
echo "wrote $out"
