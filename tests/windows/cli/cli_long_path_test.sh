#!/usr/bin/env bash
# zelvora-cli.exe under Wine with files 300 characters deep (nested folders, a
# Chinese one among them): encrypted and decrypted by full name, by a relative
# name with "." , ".." and "/", over an existing output; and what it says about
# a long name it cannot read or write names the file as it was given, never in
# the "\\?\" form the file layer hands the system.
#
#   cli_long_path_test.sh WINDOWS_CLI WINE WORK_DIR
#
# Run by ctest in the Windows build, with the Wine environment of
# tools/test-windows.sh. The work folder is kept when something fails.
set -uo pipefail
cli=$(realpath "$1") wine=$2 work=$3
source "$(dirname "${BASH_SOURCE[0]}")/cli_wine_test_lib.sh"

start_work_folder "$work"
# The Windows name of a file here: Wine shows / as Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }

printf 'secret\n' >key
deep="$work/长路径 folder"
while [ "${#deep}" -lt 270 ]; do deep="$deep/nested folder ${#deep}"; done
mkdir -p "$deep"
# Each name exactly 300 characters as Windows sees it (Z: in front).
name() {  # name START
    local path="$deep/$1"
    while [ $((${#path} + 2)) -lt 300 ]; do path="${path}n"; done
    printf '%s' "$path"
}
plain=$(name plain) encrypted=$(name encrypted) back=$(name back)
[ "$(windows "$plain" | wc -m)" = 300 ] || fail "the test's names are not 300 characters"
head -c 100000 /dev/urandom >"$plain"

"$wine" "$cli" encrypt-file --key-file key "$(windows "$plain")" "$(windows "$encrypted")" 2>err ||
    fail "encrypt-file at 300 characters: $(cat err)"
"$wine" "$cli" decrypt-file --key-file key "$(windows "$encrypted")" "$(windows "$back")" 2>err ||
    fail "decrypt-file at 300 characters: $(cat err)"
cmp -s "$plain" "$back" || fail "the file decrypted at 300 characters differs"

# Relative, with "." and ".." and "/", from inside the first folder; the file of
# the step above goes first, so only this run can have written it.
rm -f "$back"
relative="./../${deep#"$work/"}/${back##*/}"
(cd "$work/长路径 folder" && "$wine" "$cli" decrypt-file --key-file ../key \
    "$(windows "$encrypted")" "$relative" 2>../err) ||
    fail "decrypt-file to a relative name: $(cat err)"
cmp -s "$plain" "$back" || fail "the file decrypted by a relative name differs"

# Over an existing output: replaced whole, and nothing else left beside it.
printf 'old' >"$back"
"$wine" "$cli" decrypt-file --key-file key "$(windows "$encrypted")" "$(windows "$back")" 2>err ||
    fail "decrypt-file over an existing file: $(cat err)"
cmp -s "$plain" "$back" || fail "the replaced file differs"
leftover=$(find "$deep" -name '.zelvora-*')
[ -z "$leftover" ] || fail "a temporary file was left: $leftover"

# Failures name the file as given.
missing="$(windows "$(name missing)")"
"$wine" "$cli" encrypt-file --key-file key "$missing" "$(windows "$deep")\\out" 2>err &&
    fail "a missing input was not refused"
grep -qF "$missing" err || fail "the message does not name the missing input: $(cat err)"
grep -qF '\\?\' err && fail "a message shows the \\\\?\\ form: $(cat err)"
nowhere="$(windows "$deep")\\..\\no such folder\\$(printf 'o%.0s' $(seq 40))"
"$wine" "$cli" encrypt-file --key-file key "$(windows "$plain")" "$nowhere" 2>err &&
    fail "an output in a missing folder was not refused"
grep -qF "$nowhere" err || fail "the message does not name the output as given: $(cat err)"
grep -qF '\\?\' err && fail "a message shows the \\\\?\\ form: $(cat err)"

finish_work_folder "cli long path: all passed"
