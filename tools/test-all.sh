#!/usr/bin/env bash
# `make test`: builds the three presets and runs every test family, even when an
# earlier one fails, then ends with one line that adds them up. Exits non-zero
# on any build or test failure.
set -uo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/test-summary.log
: > "$log"
failed_steps=()

run_family() {
    local name=$1; shift
    echo "==== $name ===="
    if ! cmake --preset "$name" >/dev/null || ! cmake --build --preset "$name"; then
        failed_steps+=("$name build")
        return
    fi
    if [ "$name" = windows ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" tools/test-windows.sh | tee -a "$log"
    else
        ctest --preset "$name" | tee -a "$log"
    fi
    [ "${PIPESTATUS[0]}" -eq 0 ] || failed_steps+=("$name tests")
}

echo "==== format ===="
tools/format.sh --check || failed_steps+=("format")

# clang-tidy's bugprone and performance checks (.clang-tidy) over the
# program's portable sources; about two minutes.
echo "==== tidy ===="
tools/tidy.sh || failed_steps+=("tidy")

run_family native
run_family sanitize
run_family windows

# ctest prints "NN% tests passed, F tests failed out of T" for each family.
read -r passed failed < <(awk '/tests passed, [0-9]+ tests failed out of/ {
        t += $NF; f += $(NF-5) } END { print t - f, f + 0 }' "$log")
echo
echo "all: $passed passed, $failed failed"
if [ ${#failed_steps[@]} -gt 0 ]; then
    echo "FAILED: ${failed_steps[*]}"
    exit 1
fi
