#!/usr/bin/env bash
# The Windows cipher library holds the VAES path, and no aligned 256- or 512-bit
# move touches memory anywhere in it. Windows keeps a function's stack aligned
# to 16 bytes only and GCC for Windows cannot realign it for wider values, so
# such a move to a spilled value may fault (GCC bug 54412). The VAES code is
# assembled with -muse-unaligned-vector-move for this (cipher/CMakeLists.txt).
#
#   cipher_object_code_test.sh OBJDUMP LIBRARY
set -euo pipefail
objdump=$1
library=$2
listing=$("$objdump" -d --no-show-raw-insn "$library")

if ! grep -qE '\svaesenc\s.*%zmm' <<< "$listing"; then
    echo "FAIL: no 512-bit vaesenc in $library: the VAES path is not built"
    exit 1
fi
# Moves that demand an aligned address: vmovdqa/vmovdqa32/vmovdqa64,
# vmovaps/vmovapd and the non-temporal ones, on a ymm or zmm register with a
# memory operand.
aligned=$(grep -E '\s(vmovdqa(32|64)?|vmovap[sd]|vmovnt(dq|dqa|ps|pd))\s' <<< "$listing" |
          grep -E '%[yz]mm' | grep -F '(' || true)
if [ -n "$aligned" ]; then
    echo "FAIL: aligned wide moves to memory in $library:"
    echo "$aligned"
    exit 1
fi
echo "OK: VAES present, no aligned 256/512-bit move to memory in $(basename "$library")"
