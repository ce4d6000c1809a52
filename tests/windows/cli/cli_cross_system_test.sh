#!/usr/bin/env bash
# zelvora-cli.exe under Wine (the system's code page 936) and the native
# zelvora-cli (our table of it) must make the same bytes of the same key and text:
# for keys and texts full of best-fit, private-use and unmappable characters,
# each encrypts texts and files to identical bytes and decrypts what the other
# made, and random bytes (mostly no valid GBK: lone lead bytes, bad second
# bytes, 80, FF) decrypt to identical text. A decrypted text ends at its first
# NUL, so the random bytes hold none: they are encrypted as a file, whose hex
# form is what decrypt-text reads. Format 2 files and texts go both ways too.
#
#   cli_cross_system_test.sh WINDOWS_CLI NATIVE_CLI WINE WORK_DIR
#
# Run by ctest in the Windows build, with the Wine environment of
# tools/test-windows.sh. The work folder is kept when something differs.
set -uo pipefail
win_cli=$(realpath "$1") native_cli=$(realpath -m "$2") wine=$3 work=$4
source "$(dirname "${BASH_SOURCE[0]}")/cli_wine_test_lib.sh"

if [ ! -x "$native_cli" ]; then
    echo "no native zelvora-cli at $native_cli: build the native preset first (make test does)"
    exit 1
fi
start_work_folder "$work"
win() { "$wine" "$win_cli" "$@" 2>>wine-stderr.txt; }
nat() { "$native_cli" "$@" 2>>native-stderr.txt; }
same() {  # same FILE_A FILE_B WHAT
    cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"
}

# Keys as first lines of UTF-8 key files.
printf 'pass\xc2\xa5word\n' >key-yen.txt                          # pass¥word: ¥ best fit to ￥
printf '\xee\x93\x85\xee\x80\x80\xef\xa3\xb5 \xe2\x82\xac key\n' >key-private.txt  # U+E4C5 U+E000 U+F8F5 €
printf '\xed\x95\x9c\xea\xb5\xad \xc3\xb1 \xc2\xb2\xc2\xb3 \xf0\x9f\x98\x80 \xe5\xaf\x86\n' >key-lost.txt  # 한국 ñ ²³ 😀 密
printf '\xc2\xa2\xc2\xa3\xc2\xaa\xc2\xb5\xc3\x80\xc3\x89\xe3\x88\xb1\xe3\x8a\x80 long key past sixteen bytes\n' >key-bestfit.txt  # ¢£ªµÀÉ㈱㊀

# A text of every kind of character and line breaks, with a NUL near its end
# (both sides end the decrypted text there).
printf 'Zelvora \xe4\xb8\xad\xe6\x96\x87 \xc2\xa5\xc2\xb2\xc2\xa6 \xee\x93\x85\xef\xa3\xb5\xe2\x82\xac '\
'\xe3\x81\x8b\xe3\x81\xaa \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xf0\x9f\x98\x80 \xc3\xb1\r\nline two\xef\xbf\xa5\x00after' >text.txt
head -c 100007 /dev/urandom >plain.bin
head -c 200000 /dev/urandom | tr -d '\000' | head -c 65536 >random.bin

# Without --lossy both refuse a key the code page cannot hold, and the same way.
nat encrypt-text --key-file key-yen.txt <text.txt >/dev/null
native_code=$?
win encrypt-text --key-file key-yen.txt <text.txt >/dev/null
windows_code=$?
[ "$native_code" = 3 ] && [ "$windows_code" = 3 ] ||
    fail "a lossy key without --lossy: native exit $native_code, Windows exit $windows_code, not 3 and 3"

for key in key-yen key-private key-lost key-bestfit; do
    opts=(--lossy --key-file "$key.txt")

    nat encrypt-text "${opts[@]}" <text.txt >"$key.native.hex" || fail "$key: native encrypt-text"
    win encrypt-text "${opts[@]}" <text.txt >"$key.windows.hex" || fail "$key: Windows encrypt-text"
    same "$key.native.hex" "$key.windows.hex" "$key: encrypted text"
    nat decrypt-text "${opts[@]}" <"$key.windows.hex" >"$key.native.back" || fail "$key: native decrypt-text"
    win decrypt-text "${opts[@]}" <"$key.native.hex" >"$key.windows.back" || fail "$key: Windows decrypt-text"
    same "$key.native.back" "$key.windows.back" "$key: decrypted text"

    nat encrypt-file "${opts[@]}" plain.bin "$key.native.dvp" || fail "$key: native encrypt-file"
    win encrypt-file "${opts[@]}" plain.bin "$key.windows.dvp" || fail "$key: Windows encrypt-file"
    same "$key.native.dvp" "$key.windows.dvp" "$key: encrypted file"
    nat decrypt-file "${opts[@]}" "$key.windows.dvp" "$key.native.bin" || fail "$key: native decrypt-file"
    win decrypt-file "${opts[@]}" "$key.native.dvp" "$key.windows.bin" || fail "$key: Windows decrypt-file"
    same plain.bin "$key.native.bin" "$key: file made on Windows, opened natively"
    same plain.bin "$key.windows.bin" "$key: file made natively, opened on Windows"

    nat encrypt-file "${opts[@]}" random.bin "$key.random.dvp" || fail "$key: native encrypt random"
    od -An -tx1 -v "$key.random.dvp" | tr -d ' \n' >"$key.random.hex"
    nat decrypt-text "${opts[@]}" <"$key.random.hex" >"$key.native.random" || fail "$key: native random"
    win decrypt-text "${opts[@]}" <"$key.random.hex" >"$key.windows.random" || fail "$key: Windows random"
    same "$key.native.random" "$key.windows.random" "$key: random bytes decrypted as text"
    # Every random byte became text: far more than the first few hundred.
    [ "$(wc -c <"$key.native.random")" -gt 32768 ] ||
        fail "$key: random bytes decrypted as text: only $(wc -c <"$key.native.random") bytes"
done

# The text made of the characters GBK holds comes back whole; the rest as '?' or
# look-alikes, the same on both sides (checked above).
printf 'Zelvora \xe4\xb8\xad\xe6\x96\x87 \xef\xbf\xa5' >whole.txt
nat encrypt-text --key-file key-private.txt <whole.txt | win decrypt-text --key-file key-private.txt >whole.back
same whole.txt whole.back "a whole text through both"

# A text of several chunks (256 KiB each) goes through in pieces on both sides,
# characters cut at the chunks' ends: the same bytes as one piece gives.
awk 'BEGIN { for (i = 1; i <= 30000; i++) printf "line %d: Zelvora \344\270\255\346\226\207 \357\277\245\r\n", i }' >long.txt
nat encrypt-text --key-file key-private.txt <long.txt >long.native.hex || fail "a long text: native encrypt-text"
win encrypt-text --key-file key-private.txt <long.txt >long.windows.hex || fail "a long text: Windows encrypt-text"
same long.native.hex long.windows.hex "a long text encrypted"
win decrypt-text --key-file key-private.txt <long.native.hex >long.back || fail "a long text: Windows decrypt-text"
same long.txt long.back "a long text through both"

# Format 2 at the settings the program writes: its key is the key text as UTF-8
# on both sides, so the key no code page holds needs no --lossy; a file and a
# text each way, the text whole (its NUL and what follows it too); a wrong key
# is exit 5 with nothing written on Windows as here.
nat encrypt-file --format 2 --key-file key-lost.txt plain.bin f2.native.dvp ||
    fail "format 2: native encrypt-file"
win decrypt-file --key-file key-lost.txt f2.native.dvp f2.windows.bin ||
    fail "format 2: Windows decrypt-file"
same plain.bin f2.windows.bin "format 2: file made natively, opened on Windows"
win encrypt-file --format 2 --key-file key-lost.txt plain.bin f2.windows.dvp ||
    fail "format 2: Windows encrypt-file"
nat decrypt-file --key-file key-lost.txt f2.windows.dvp f2.native.bin ||
    fail "format 2: native decrypt-file"
same plain.bin f2.native.bin "format 2: file made on Windows, opened natively"
win encrypt-text --format 2 --key-file key-lost.txt <text.txt >f2.windows.hex ||
    fail "format 2: Windows encrypt-text"
nat decrypt-text --key-file key-lost.txt <f2.windows.hex >f2.native.back ||
    fail "format 2: native decrypt-text"
same text.txt f2.native.back "format 2: text made on Windows, read natively"
nat encrypt-text --format 2 --key-file key-lost.txt <text.txt >f2.native.hex ||
    fail "format 2: native encrypt-text"
win decrypt-text --key-file key-lost.txt <f2.native.hex >f2.windows.back ||
    fail "format 2: Windows decrypt-text"
same text.txt f2.windows.back "format 2: text made natively, read on Windows"
win decrypt-file --key-file key-yen.txt f2.native.dvp f2.wrong.bin
code=$?
[ "$code" = 5 ] || fail "format 2 under a wrong key on Windows: exit $code, not 5"
[ -e f2.wrong.bin ] && fail "format 2 under a wrong key on Windows: f2.wrong.bin was written"

# On a Windows set to another code page (Wine takes it from the locale) the key is
# converted with that one, and the refusal and --help name it, not 936.
printf '\xe5\xaf\x86\xe7\xa0\x81\n' >key-chinese.txt  # 密码: GBK holds it, 1252 does not
LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$wine" "$win_cli" encrypt-text --key-file key-chinese.txt <whole.txt \
    >/dev/null 2>western-stderr.txt
code=$?
[ "$code" = 3 ] || fail "a Chinese key under code page 1252: exit $code, not 3"
grep -q "cannot hold, the first '.*' (U+5BC6)" western-stderr.txt &&
    grep -q "code page 1252 (Western European), the code page this Windows is set to," \
        western-stderr.txt ||
    fail "the refusal under code page 1252 does not name it: $(cat western-stderr.txt)"
LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$wine" "$win_cli" --help 2>/dev/null >western-help.txt
grep -q "This Windows is set to code page 1252 (Western European)," western-help.txt ||
    fail "--help under code page 1252 does not name it"
grep -q "936 (GBK)\$" western-help.txt && fail "--help under code page 1252 names 936 as the one used"

finish_work_folder "zelvora-cli.exe under Wine and the native zelvora-cli agree on every key, text and file"
