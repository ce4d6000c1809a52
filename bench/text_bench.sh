#!/usr/bin/env bash
# zelvora-cli's text commands against its file commands on the same text, in
# one run (part of `make bench`).
#
#   bench/text_bench.sh [build dir (default build/native)] [text MB (default 200)] [runs (default 3)]
#
# One UTF-8 text (Chinese and ASCII) in the page cache, and its two encrypted
# forms. encrypt-text < text > /dev/null against encrypt-file - - on the same
# text through the same streams; decrypt-text of the hexadecimal form against
# decrypt-file - - of the .dvp. Interleaved run by run; medians of the
# wall-clock seconds and of the peak memory (maximum resident set, from
# /usr/bin/time). Speeds are of the text (plaintext) bytes, 10^6 per second.
# The text commands do more per byte than the file commands: UTF-8 to UTF-16
# to code page 936 and back for the loss check, and twice the bytes out
# (hexadecimal); the ratio is what that costs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
mb=${2:-200}
runs=${3:-3}
work=${ZELVORA_BENCH_DIR:-build/bench/text}
mkdir -p "$work"
z="$build/cli/zelvora-cli"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf 'correct horse\n' > "$work/key"
line='Zelvora 加密文本 streams text, 一行又一行 line by line. 0123456789'
lines=$(( mb * 1000000 / $(printf '%s\n' "$line" | wc -c) ))
awk -v line="$line" -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) print line }' > "$work/text"
bytes=$(wc -c < "$work/text")
"$z" encrypt-text --key-file "$work/key" < "$work/text" > "$work/text.hex"
"$z" encrypt-file --key-file "$work/key" - - < "$work/text" > "$work/text.dvp"
cat "$work/text" "$work/text.hex" "$work/text.dvp" > /dev/null

# One timed run: "seconds peak-KiB"; the command's failure fails the bench.
timed() {
    local input=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$z" "$@" --key-file "$work/key" < "$input" > /dev/null
    cat "$work/time"
}

declare -A seconds peak
names=(encrypt-text encrypt-file decrypt-text decrypt-file)
for ((run = 0; run < runs; run++)); do
    for name in "${names[@]}"; do
        case $name in
        encrypt-text) set -- "$work/text" encrypt-text ;;
        encrypt-file) set -- "$work/text" encrypt-file - - ;;
        decrypt-text) set -- "$work/text.hex" decrypt-text ;;
        decrypt-file) set -- "$work/text.dvp" decrypt-file - - ;;
        esac
        read -r s k < <(timed "$@")
        seconds[$name]+="$s "
        peak[$name]+="$k "
    done
done

echo "== Text commands against file commands: $(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB of text, $runs runs, medians"
printf '%-13s %9s %10s %10s\n' command seconds 'MB/s' 'peak MB'
for name in "${names[@]}"; do
    s=$(tr ' ' '\n' <<< "${seconds[$name]}" | grep . | median)
    k=$(tr ' ' '\n' <<< "${peak[$name]}" | grep . | median)
    awk -v n="$name" -v s="$s" -v k="$k" -v b="$bytes" \
        'BEGIN { printf "%-13s %9.2f %10.0f %10.1f\n", n, s, b / 1e6 / s, k / 1024 }'
    declare "median_${name//-/_}=$s"
done
awk -v et="$median_encrypt_text" -v ef="$median_encrypt_file" -v dt="$median_decrypt_text" \
    -v df="$median_decrypt_file" \
    'BEGIN { printf "time, text / file: encrypt %.1f, decrypt %.1f\n", et / ef, dt / df }'
