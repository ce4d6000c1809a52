#!/usr/bin/env bash
# Format 2 against format 1 and age on one file, in one run (part of `make bench`).
#
#   tools/bench-format2.sh [native build (default build/native)] [MiB (default 512)]
#                          [runs (default 5)] [windows build (optional)]
#
# Every step is its own process under /usr/bin/time -v (its wall time and its
# peak memory, "Maximum resident set size"), the steps taken in turns run by run
# so that a busy minute of the machine falls on all of them alike; medians.
#   derive       format2_bench: Argon2id at the written parameters, alone
#   f1-*         format2_bench: format 1 (.dvp, AES-128), the engine's file calls
#   f2-*         format2_bench: format 2, the engine's file calls
#   cli-f2-*     zelvora-cli --format 2, once it has that option
#   memory       format2_bench: each format's cipher alone on chunks in memory
#   age-*        age -p (scrypt, ChaCha20-Poly1305), the passphrase typed on a
#                terminal of its own (bench/age_pty.py): age reads it from no pipe
# Format 2's cost beyond the derivation is its step's median less derive's:
# the goal is within 1.3 times format 1's. Both formats flush the result to the
# disk before it takes its place; age does not, so it is faster by that much.
#
# With a Windows build, the same format2_bench.exe steps under Wine afterwards,
# timed by the program itself (Wine's start-up is no part of the program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/native}
mib=${2:-512}
runs=${3:-5}
windows=${4:-}
# ZELVORA_BENCH_DIR puts the files elsewhere, e.g. on a tmpfs to take the disk out.
work=${ZELVORA_BENCH_DIR:-build/bench/format2}
mkdir -p "$work"
work=$(realpath "$work")
bench="$build/bench/format2_bench"
cli="$build/cli/zelvora-cli"
key='zelvora bench key'
python=/usr/bin/python3

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

in="$work/plain.bin"
if [ ! -f "$in" ] || [ "$(stat -c %s "$in")" -ne $((mib * 1048576)) ]; then
    head -c $((mib * 1048576)) /dev/urandom >"$in"
fi
printf '%s\n' "$key" >"$work/key.txt"
"$bench" f1-encrypt "$in" "$work/sealed.dvp" >/dev/null
"$bench" f2-encrypt "$in" "$work/sealed.f2" >/dev/null
steps=(derive f1-enc f1-dec f2-enc f2-dec)
have_age=0
if command -v age >/dev/null; then
    have_age=1
    "$python" bench/age_pty.py "$key" age -p -o "$work/sealed.age" "$in" 2>/dev/null
    steps+=(age-enc age-dec)
fi
# zelvora-cli takes format 2 once its --format option is there.
have_cli=0
if "$cli" --help 2>&1 | grep -q -- '--format'; then
    have_cli=1
    "$cli" encrypt-file --format 2 --key-file "$work/key.txt" "$in" "$work/sealed-cli.f2"
    steps+=(cli-f2-enc cli-f2-dec)
fi

declare -A wall peak inner
# timed NAME COMMAND...: one run of a step; its wall time and peak memory from
# time -v, and format2_bench's own "seconds S derive D" line when it prints one.
timed() {
    local name=$1
    shift
    rm -f "$work/out"
    sync
    "$@" >"$work/said" 2>/dev/null || { echo "$name failed: $*" >&2; exit 1; }
    wall[$name]+="$(awk '/Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time") "
    peak[$name]+="$(awk '/Maximum resident set size/ { print $NF / 1024 }' "$work/time") "
    # The step less its own derivation, as the program measured both.
    if grep -q '^seconds ' "$work/said"; then
        inner[$name]+="$(awk '{ print $2 - $4 }' "$work/said") "
    fi
}
tv() { /usr/bin/time -v -o "$work/time" "$@"; }
for ((r = 1; r <= runs; r++)); do
    timed derive tv "$bench" derive
    timed f1-enc tv "$bench" f1-encrypt "$in" "$work/out"
    timed f1-dec tv "$bench" f1-decrypt "$work/sealed.dvp" "$work/out"
    timed f2-enc tv "$bench" f2-encrypt "$in" "$work/out"
    timed f2-dec tv "$bench" f2-decrypt "$work/sealed.f2" "$work/out"
    if [ $have_age = 1 ]; then
        timed age-enc "$python" bench/age_pty.py "$key" /usr/bin/time -v -o "$work/time" \
            age -p -o "$work/out" "$in"
        timed age-dec "$python" bench/age_pty.py "$key" /usr/bin/time -v -o "$work/time" \
            age -d -o "$work/out" "$work/sealed.age"
    fi
    if [ $have_cli = 1 ]; then
        timed cli-f2-enc tv "$cli" encrypt-file --format 2 --key-file "$work/key.txt" "$in" "$work/out"
        timed cli-f2-dec tv "$cli" decrypt-file --key-file "$work/key.txt" "$work/sealed-cli.f2" "$work/out"
    fi
done
rm -f "$work/out" "$work/said" "$work/time"

echo "== $mib MiB, page cache warm, $runs runs each in turns; median wall seconds (time -v)"
declare -A med
for n in "${steps[@]}"; do
    med[$n]=$(tr ' ' '\n' <<<"${wall[$n]}" | grep . | median)
    printf '%-11s %7.3f s  %6.0f MiB/s  peak %5.1f MB   (runs: %s)\n' "$n" "${med[$n]}" \
        "$(awk -v s="${med[$n]}" -v m="$mib" 'BEGIN { print (s > 0 && m > 0) ? m / s : 0 }')" \
        "$(tr ' ' '\n' <<<"${peak[$n]}" | grep . | largest | awk '{ print $1 * 1.048576 }')" "${wall[$n]}"
done
echo "(peak: the largest maximum resident set of the runs, 10^6 bytes)"
echo
d=${med[derive]}
echo "Derivation alone (Argon2id, 64 MiB, 3 passes, 4 lanes): $d s (goal 0.2-0.8 s)"
for dir in enc dec; do
    beyond=$(minus "${med[f2-$dir]}" "$d")
    in_step=$(tr ' ' '\n' <<<"${inner[f2-$dir]}" | grep . | median)
    echo "format 2 $dir beyond the derivation: $beyond s = $(ratio "$beyond" "${med[f1-$dir]}") x format 1's ${med[f1-$dir]} s (goal <= 1.3);" \
        "measured inside the step: $(printf '%.3f' "$in_step") s = $(ratio "$in_step" "$(tr ' ' '\n' <<<"${inner[f1-$dir]}" | grep . | median)") x"
done
if [ $have_age = 1 ]; then
    echo "format 2 / age -p, whole steps: encrypt $(ratio "${med[f2-enc]}" "${med[age-enc]}")   decrypt $(ratio "${med[f2-dec]}" "${med[age-dec]}")"
fi
if [ $have_cli = 1 ]; then
    echo "zelvora-cli --format 2 / format2_bench f2: encrypt $(ratio "${med[cli-f2-enc]}" "${med[f2-enc]}")   decrypt $(ratio "${med[cli-f2-dec]}" "${med[f2-dec]}")"
fi
echo "largest peak of format 2 and format 1: $(for n in derive f1-enc f1-dec f2-enc f2-dec; do tr ' ' '\n' <<<"${peak[$n]}"; done | grep . | largest | awk '{ printf "%.1f", $1 * 1.048576 }') MB (goal < 100 MB)"

# memory_medians COMMAND...: runs the memory step $runs times, medians per cipher.
memory_medians() {
    for ((r = 1; r <= runs; r++)); do "$@" | tr -d '\r'; done | awk '
        { f1e[NR] = $8; f1d[NR] = $10; f2e[NR] = $12; f2d[NR] = $14 }
        function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
            if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
        END { e1 = med(f1e, NR); d1 = med(f1d, NR); e2 = med(f2e, NR); d2 = med(f2d, NR)
            printf "format 1 (AES-128): encrypt %.3f s, decrypt %.3f s; format 2 (AES-256-GCM): encrypt %.3f s, decrypt %.3f s\n", e1, d1, e2, d2
            printf "format 2 - format 1: encrypt %+.3f s, decrypt %+.3f s\n", e2 - e1, d2 - d1 }'
}
echo
echo "== The ciphers alone, $mib MiB in 4,000,000-byte chunks in memory, medians of $runs"
memory_medians "$bench" memory "$mib"

[ -n "$windows" ] || exit 0
echo
echo "== The Windows build under Wine: format2_bench.exe, the program's own seconds, medians"
source tools/wine-env.sh
zelvora_wine_prefix >/dev/null
exe="$windows/bench/format2_bench.exe"
w() { winepath -w "$1" 2>/dev/null; }
declare -A wsec wder wpeak
wine "$exe" f1-encrypt "$(w "$in")" "$(w "$work/sealed-w.dvp")" >/dev/null
wine "$exe" f2-encrypt "$(w "$in")" "$(w "$work/sealed-w.f2")" >/dev/null
wsteps=(derive f1-enc f1-dec f2-enc f2-dec)
for ((r = 1; r <= runs; r++)); do
    for n in "${wsteps[@]}"; do
        case $n in
            derive) args=(derive) ;;
            f1-enc) args=(f1-encrypt "$(w "$in")" "$(w "$work/out")") ;;
            f1-dec) args=(f1-decrypt "$(w "$work/sealed-w.dvp")" "$(w "$work/out")") ;;
            f2-enc) args=(f2-encrypt "$(w "$in")" "$(w "$work/out")") ;;
            f2-dec) args=(f2-decrypt "$(w "$work/sealed-w.f2")" "$(w "$work/out")") ;;
        esac
        rm -f "$work/out"
        sync
        /usr/bin/time -v -o "$work/time" wine "$exe" "${args[@]}" >"$work/said" 2>/dev/null
        read -r _ s _ dv < <(tr -d '\r' <"$work/said")
        wsec[$n]+="$s "
        wder[$n]+="$dv "
        wpeak[$n]+="$(awk '/Maximum resident set size/ { print $NF / 1024 }' "$work/time") "
    done
done
rm -f "$work/out" "$work/said" "$work/time" "$work/sealed-w.dvp" "$work/sealed-w.f2"
declare -A wmed
for n in "${wsteps[@]}"; do
    wmed[$n]=$(tr ' ' '\n' <<<"${wsec[$n]}" | grep . | median)
    printf '%-8s %7.3f s   peak %5.1f MB (the Wine process)   (runs: %s)\n' "$n" "${wmed[$n]}" \
        "$(tr ' ' '\n' <<<"${wpeak[$n]}" | grep . | largest | awk '{ print $1 * 1.048576 }')" "${wsec[$n]}"
done
echo "The ciphers alone under Wine:"
memory_medians wine "$exe" memory "$mib"
wd=${wmed[derive]}
echo "Derivation alone under Wine: $wd s (goal 0.2-0.8 s)"
for dir in enc dec; do
    beyond=$(minus "${wmed[f2-$dir]}" "$wd")
    echo "format 2 $dir beyond the derivation under Wine: $beyond s = $(ratio "$beyond" "${wmed[f1-$dir]}") x format 1's ${wmed[f1-$dir]} s"
done
