#!/usr/bin/env bash
# Zelvora against OpenSSL on this machine, in one run (part of `make bench`).
#
#   tools/bench-compare.sh [build dir (default build/native)] [file MB (default 512)] [runs (default 5)]
#
# In memory: `openssl speed -evp aes-128-ecb -bytes N` against array_bench's
# ArrayEncrypt at the same N, with the AES instructions (OpenSSL's AES-NI code
# against our fastest path) and without (OPENSSL_ia32cap masking AES-NI against
# our table path).
#
# Files: one file of random bytes, read once so it sits in the page cache;
# `openssl enc -aes-128-ecb -nopad`, a plain `dd bs=4M` copy, `dd conv=fsync`,
# and zelvora-cli encrypt-file / decrypt-file, interleaved run by run, medians.
# zelvora-cli (through the engine's file layer) flushes its output to the disk
# before putting it in place, so that a crash cannot leave an empty file where
# a good one was; openssl and the plain dd do not. `dd conv=fsync` is therefore
# the fair floor for zelvora-cli, the plain dd the floor for a copy at all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
mb=${2:-512}
runs=${3:-5}
# ZELVORA_BENCH_DIR puts the files elsewhere, e.g. on a tmpfs to take the disk out.
work=${ZELVORA_BENCH_DIR:-build/bench/compare}
mkdir -p "$work"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# openssl speed's machine-readable line "+F:n:AES-128-ECB:bytes/s" for one size.
openssl_speed() {
    local bytes=$1
    openssl speed -mr -evp aes-128-ecb -bytes "$bytes" -seconds 2 2>/dev/null |
        awk -F: '/^\+F:/ { print $4 }'
}

# array_bench's bytes per second for one benchmark name.
zelvora_speed() {
    "$build/bench/array_bench" --benchmark_filter="^$1\$" --benchmark_min_time=1 \
        --benchmark_format=csv 2>/dev/null |
        awk -F, -v name="\"$1\"" '$1 == name { print $6 }'
}

echo "== In memory, AES-128 ECB, bytes per second (GB = 1e9 bytes)"
fast=$("$build/bench/array_bench" --benchmark_list_tests | grep -q '/vaes/' && echo vaes || echo aesni)
printf '%-9s %12s %12s %6s   %12s %12s %6s\n' size "openssl" "zelvora-$fast" ratio "openssl-noni" "zelvora-table" ratio
for size in 16 4096 65536 4194304; do
    o=$(openssl_speed "$size")
    z=$(zelvora_speed "ArrayEncrypt/$fast/aes128/$size")
    # Bit 57 of the first capability word is AES-NI, bit 33 PCLMULQDQ.
    on=$(OPENSSL_ia32cap="~0x200000200000000" openssl_speed "$size")
    zt=$(zelvora_speed "ArrayEncrypt/table/aes128/$size")
    awk -v s="$size" -v o="$o" -v z="$z" -v on="$on" -v zt="$zt" 'BEGIN {
        printf "%-9s %10.2fGB %10.2fGB %6.2f   %10.3fGB %10.3fGB %6.2f\n",
               s, o / 1e9, z / 1e9, z / o, on / 1e9, zt / 1e9, zt / on }'
done
echo "(ratio = zelvora / openssl; array_bench runs ArrayEncrypt with the output vector kept)"

echo
echo "== Files: $mb MB in the page cache, $runs runs each, interleaved, median seconds"
cli="$build/cli/zelvora-cli"
in="$work/plain.bin"
if [ ! -f "$in" ] || [ "$(stat -c %s "$in")" -ne $((mb * 1048576)) ]; then
    head -c $((mb * 1048576)) /dev/urandom > "$in"
fi
cat "$in" > /dev/null
printf 'zelvora bench key\n' > "$work/key.txt"
hexkey=00112233445566778899aabbccddeeff
"$cli" encrypt-file --key-file "$work/key.txt" "$in" "$work/for-decrypt.dvp"
cat "$work/for-decrypt.dvp" > /dev/null

declare -A times
names=(dd dd-fsync openssl-enc openssl-dec zelvora-enc zelvora-dec)
timeit() {
    local name=$1; shift
    rm -f "$work/out"
    sync
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s.%N)
    times[$name]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }') "
}
for ((r = 1; r <= runs; r++)); do
    timeit dd dd if="$in" of="$work/out" bs=4M
    timeit dd-fsync dd if="$in" of="$work/out" bs=4M conv=fsync
    timeit openssl-enc openssl enc -aes-128-ecb -nopad -K "$hexkey" -in "$in" -out "$work/out"
    timeit openssl-dec openssl enc -d -aes-128-ecb -nopad -K "$hexkey" -in "$in" -out "$work/out"
    timeit zelvora-enc "$cli" encrypt-file --key-file "$work/key.txt" "$in" "$work/out"
    timeit zelvora-dec "$cli" decrypt-file --key-file "$work/key.txt" "$work/for-decrypt.dvp" "$work/out"
done
rm -f "$work/out"

declare -A med
for n in "${names[@]}"; do
    med[$n]=$(tr ' ' '\n' <<< "${times[$n]}" | grep . | median)
    printf '%-12s %8.3f s  %7.0f MB/s   (runs: %s)\n' "$n" "${med[$n]}" \
        "$(awk -v s="${med[$n]}" -v m="$mb" 'BEGIN { print m * 1.048576 / s }')" "${times[$n]}"
done
echo
echo "openssl enc / zelvora-cli (higher is better for zelvora; target >= 2):"
echo "  encrypt $(ratio "${med[openssl-enc]}" "${med[zelvora-enc]}")   decrypt $(ratio "${med[openssl-dec]}" "${med[zelvora-dec]}")"
echo "zelvora-cli / plain dd copy (target <= 1.5):"
echo "  encrypt $(ratio "${med[zelvora-enc]}" "${med[dd]}")   decrypt $(ratio "${med[zelvora-dec]}" "${med[dd]}")"
echo "zelvora-cli / dd conv=fsync (both flush to disk):"
echo "  encrypt $(ratio "${med[zelvora-enc]}" "${med[dd-fsync]}")   decrypt $(ratio "${med[zelvora-dec]}" "${med[dd-fsync]}")"
echo "(MB/s here is 1,000,000 bytes per second; the file is $mb MiB)"
