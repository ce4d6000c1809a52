#!/usr/bin/env bash
# zelvora-cli.exe under Wine, seen from Linux: the unix mode of the temporary
# file while it holds a result, Ctrl+C (SIGINT, which Wine turns into
# CTRL_C_EVENT) while the program waits on a pipe it reads or writes, a run
# stuck where no stop reaches (the cipher tests' child, held at a chunk), the
# mode a private output keeps and the one a new or shared output gets, a
# symbolic link to a missing file as OUT, OUT
# that is the file behind standard output or error, --help to a full disk, and
# standard input that a script has partly read.
#
#   cli_file_safety_test.sh WINDOWS_CLI CIPHER_TESTS WINE WORK_DIR
#
# Run by ctest in the Windows build, with the Wine environment of
# tools/test-windows.sh. The work folder is kept when something fails.
set -uo pipefail
cli=$(realpath "$1") cipher_tests=$(realpath "$2") wine=$3 work=$4
source "$(dirname "${BASH_SOURCE[0]}")/cli_wine_test_lib.sh"

start_work_folder "$work"

# Waits for a file to appear (the program has reached a known step); false after a minute.
appears() {  # appears GLOB
    for _ in $(seq 600); do
        compgen -G "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits for the temporary files of a process that died to go: Wine's server
# deletes them when it closes the dead process's handles, a moment later.
no_temporary_files() {  # no_temporary_files FOLDER
    for _ in $(seq 100); do
        compgen -G "$1/.zelvora-*.tmp" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

printf 'secret\n' >key
head -c 100000 /dev/urandom >plain.bin
"$wine" "$cli" encrypt-file --key-file key plain.bin plain.dvp 2>/dev/null ||
    fail "encrypting plain.bin"

# ---- The temporary file is the user's alone; Ctrl+C while reading a pipe ----
# Encryption makes the temporary file before standard input is read, and the
# stop is armed before it: once it shows, SIGINT must stop the program at once
# (the message says so; a stop that came too late ends it without one).
# Decryption first reads the 16 bytes that tell the format (a format 2 input's
# key is checked before anything is made), so it is given those of a format 1
# file and then nothing more.
for command in encrypt-file decrypt-file; do
    rm -rf "$command" && mkdir "$command"
    printf 'old' >"$command/out"
    mkfifo "$command/in"
    exec 3<>"$command/in"  # a writer that never writes (beyond the format's bytes)
    setsid "$wine" "$cli" "$command" --key-file key - "$command/out" <"$command/in" \
        2>"$command/err" &
    pid=$!
    [ "$command" = decrypt-file ] && head -c 16 plain.dvp >&3
    if appears "$command/.zelvora-*.tmp"; then
        mode=$(stat -c %a "$command"/.zelvora-*.tmp)
        [ $((8#$mode & 8#007)) = 0 ] || fail "$command: the temporary file has mode $mode: others may read it"
    else
        fail "$command: no temporary file appeared"
    fi
    kill -INT "$pid"
    wait "$pid"
    code=$?
    exec 3>&-
    [ "$code" = 130 ] || fail "$command: Ctrl+C while reading a pipe: exit $code, not 130"
    grep -q "stopped: .*out was not written" "$command/err" ||
        fail "$command: Ctrl+C while reading a pipe: no stop message: $(cat "$command/err")"
    [ "$(cat "$command/out")" = old ] || fail "$command: the old OUT changed"
    no_temporary_files "$command" || fail "$command: a temporary file stayed"
done

# ---- Ctrl+C while writing to a pipe nobody reads ----
# Once the first chunk has been taken from the input, the stop is armed; the
# output pipe is full long before 8 MB are through.
rm -rf write && mkdir write
head -c 8000000 /dev/urandom >write/big
mkfifo write/in write/out
exec 4<>write/out  # a reader that never reads
setsid "$wine" "$cli" encrypt-file --key-file key - - <write/in >write/out 2>write/err &
pid=$!
head -c 4000000 write/big >write/in
kill -INT "$pid"
wait "$pid"
code=$?
exec 4>&-
[ "$code" = 130 ] || fail "Ctrl+C while writing to a pipe: exit $code, not 130"
grep -q "stopped: .*incomplete" write/err ||
    fail "Ctrl+C while writing to a pipe: no stop message: $(cat write/err)"

# ---- A run stuck where no stop reaches ends 2 s later, with 130 ----
rm -rf stuck && mkdir stuck
printf 'old' >stuck/output
ZELVORA_CHILD_OUTPUT=$("$wine" winepath -w "$work/stuck/output" 2>/dev/null)
ZELVORA_CHILD_READY=$("$wine" winepath -w "$work/stuck/ready" 2>/dev/null)
export ZELVORA_CHILD_OUTPUT ZELVORA_CHILD_READY
setsid "$wine" "$cipher_tests" --gtest_also_run_disabled_tests \
    --gtest_filter=StoppedChild.DISABLED_StuckAtTheFirstChunk >stuck/log 2>&1 &
pid=$!
unset ZELVORA_CHILD_OUTPUT ZELVORA_CHILD_READY
if appears stuck/ready; then
    kill -INT "$pid"
    wait "$pid"
    code=$?
    [ "$code" = 130 ] || fail "a stuck run: exit $code after Ctrl+C, not 130"
else
    kill -KILL "$pid"
    fail "the stuck child never reached its first chunk: $(cat stuck/log)"
fi
[ "$(cat stuck/output)" = old ] || fail "a stuck run: the old output changed"
no_temporary_files stuck || fail "a stuck run: a temporary file stayed"

# ---- A private output stays private ----
printf 'old' >private.bin
chmod 600 private.bin
"$wine" "$cli" decrypt-file --key-file key plain.dvp private.bin 2>/dev/null ||
    fail "decrypting over a private file"
cmp -s plain.bin private.bin || fail "the private file does not hold the decrypted bytes"
mode=$(stat -c %a private.bin)
[ $((8#$mode & 8#007)) = 0 ] || fail "a private output became mode $mode"

# ---- A new output gets a new file's mode, a replaced one that others read stays so ----
# What a file made the ordinary way by a Windows program gets here (0644 under
# the usual umask), not the owner-only mode the result had while it was written.
"$wine" cmd /c "type nul > usual.txt" 2>/dev/null
usual=$(stat -c %a usual.txt)
"$wine" "$cli" decrypt-file --key-file key plain.dvp fresh.bin 2>/dev/null || fail "decrypting to a new file"
[ "$(stat -c %a fresh.bin)" = "$usual" ] ||
    fail "a new output has mode $(stat -c %a fresh.bin), a new file here $usual"
printf 'old' >shared.bin
chmod "$usual" shared.bin
"$wine" "$cli" decrypt-file --key-file key plain.dvp shared.bin 2>/dev/null ||
    fail "decrypting over a file others may read"
[ "$(stat -c %a shared.bin)" = "$usual" ] ||
    fail "a replaced mode $usual file became $(stat -c %a shared.bin)"
compgen -G ".zelvora-*" >/dev/null && fail "a temporary or probe file stayed: $(ls -a)"

# ---- A symbolic link to a missing file ----
# Wine shows such a link to no Windows call, so it cannot be followed: it is
# refused rather than replaced by a file.
ln -s missing link.dvp
"$wine" "$cli" encrypt-file --key-file key plain.bin link.dvp 2>link.err
code=$?
[ "$code" = 4 ] || fail "a link to a missing file as OUT: exit $code, not 4"
[ -L link.dvp ] && [ "$(readlink link.dvp)" = missing ] || fail "the link was replaced"
[ -e missing ] && fail "the link's missing file was made all the same"
grep -q "does not show" link.err || fail "a link to a missing file: $(cat link.err)"
compgen -G ".zelvora-*.tmp" >/dev/null && fail "a temporary file stayed beside the link"

# ---- OUT that leads to standard output or error is never replaced ----
# The shell's ">>log" or "2>>log" reaches the program as a standard handle; OUT
# naming the same file is written as standard output (appended to), or refused
# for standard error. The log keeps its first line either way.
printf 'text' >doc
"$wine" "$cli" encrypt-file --key-file key doc doc.dvp 2>/dev/null || fail "encrypting doc"
first='line 1 of an important log'
while IFS='|' read -r out redirection code kept; do
    printf '%s\n' "$first" >log
    bash -c "\"\$0\" \"\$1\" encrypt-file --key-file key doc $out $redirection" "$wine" "$cli" \
        2>>stream.err
    got=$?
    [ "$got" = "$code" ] || fail "OUT $out $redirection: exit $got, not $code"
    [ "$(head -n 1 log)" = "$first" ] || fail "OUT $out $redirection: the log lost its first line"
    case $kept in
    appended) cmp -s log <(printf '%s\n' "$first"; cat doc.dvp) ||
        fail "OUT $out $redirection: the log is not its first line and the ciphertext" ;;
    refusal) grep -q "is open as this program's standard error" log ||
        fail "OUT $out $redirection: no refusal in the log: $(cat log)" ;;
    esac
done <<'CASES'
log|>>log|0|appended
./log|>>log|0|appended
-|>>log|0|appended
log|2>>log|3|refusal
CASES
compgen -G ".zelvora-*.tmp" >/dev/null && fail "a temporary file stayed beside the log"

# ---- --help and --version that cannot be written fail ----
for option in --help --version; do
    "$wine" "$cli" "$option" >/dev/full 2>full.err
    code=$?
    [ "$code" = 4 ] || fail "$option to a full disk: exit $code, not 4"
    grep -q "cannot write to standard output" full.err || fail "$option to a full disk: $(cat full.err)"
done

# ---- Standard input that a script has partly read ----
# Its size is counted from where it stands, not from the file's start: the
# program reads on from there, as the shell left it.
{ printf 'a header line\n'; cat plain.dvp; } >bundle
{ read -r _; "$wine" "$cli" decrypt-file --key-file key - bundle.out 2>bundle.err; } <bundle
code=$?
[ "$code" = 0 ] || fail "a partly read standard input: exit $code, not 0: $(cat bundle.err)"
cmp -s plain.bin bundle.out || fail "a partly read standard input: not the plaintext"

finish_work_folder \
    "temporary files are the user's, Ctrl+C stops waits and stuck runs, private files stay private, open streams are not replaced, a partly read input is read from where it stands"
