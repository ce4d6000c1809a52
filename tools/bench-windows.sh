#!/usr/bin/env bash
# The Windows program's speed in memory against the native one's, in one run
# (part of `make bench`): bench/array_timing built natively and for Windows, the
# Windows one under Wine, run in turns so that both see the same machine, the
# best of each case's runs kept.
#
#   tools/bench-windows.sh [native build (build/native)] [windows build (build/windows)] [rounds (3)] [seconds per case (0.3)]
#
# Prints every case and then, for each path at 64 KB and 4 MB, windows / native
# (1.00 is as fast; the aim is at least 0.90).
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/native}
windows=${2:-build/windows}
rounds=${3:-3}
seconds=${4:-0.3}
# A prefix of its own: stopping its wineserver at the end touches no other run.
export ZELVORA_WINEPREFIX="$PWD/build/wineprefix-bench"
source tools/wine-env.sh
zelvora_wine_prefix
# One wineserver for all the runs, so that each run starts fast.
wineserver -p
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
for ((r = 1; r <= rounds; r++)); do
    "$native/bench/array_timing" "$seconds" >> "$work/native"
    wine "$windows/bench/array_timing.exe" "$seconds" < /dev/null 2>/dev/null | tr -d '\r' >> "$work/windows"
done

# The best of the rounds for each case.
best() { awk '{ if ($2 > b[$1]) b[$1] = $2 } END { for (n in b) print n, b[n] }' "$1" | sort; }
join <(best "$work/native") <(best "$work/windows") > "$work/both"

echo "== In memory, native against Windows under Wine (array_timing, best of $rounds rounds, GB = 1e9 bytes/s)"
printf '%-32s %9s %9s %7s\n' case native windows ratio
awk '{ printf "%-32s %7.2fGB %7.2fGB %7.2f\n", $1, $2 / 1e9, $3 / 1e9, $3 / $2 }' "$work/both"
echo
echo "windows / native, geometric mean over encrypt and decrypt, AES-128 and AES-256 (target >= 0.90):"
awk '{ split($1, p, "/"); key = p[2] " " p[4]; s[key] += log($3 / $2); n[key]++ }
     END { for (k in s) { split(k, q, " "); printf "  %-6s %8s bytes  %.2f\n", q[1], q[2], exp(s[k] / n[k]) } }' \
    "$work/both" | sort -k1,1 -k2n
