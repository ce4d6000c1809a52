# Sourced by the shell tests that run zelvora-cli.exe under Wine: a fresh work
# folder to run in, a failure count, and one ending that keeps the folder when
# something failed (so the files can be looked at) and removes it otherwise.
#
#   source cli_wine_test_lib.sh
#   start_work_folder "$work"
#   ...; fail "what went wrong"; ...
#   finish_work_folder "the line said when all passed"

# Empties and enters WORK; the script ends if it cannot be entered.
start_work_folder() {  # start_work_folder WORK
    work_folder=$1
    rm -rf "$work_folder"
    mkdir -p "$work_folder"
    cd "$work_folder" || exit 1
    failures=0
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the script: exit 1 with the folder kept after any failure, else the
# success line and the folder removed.
finish_work_folder() {  # finish_work_folder SUCCESS_LINE
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s); the work folder is kept: $work_folder"
        exit 1
    fi
    echo "$1"
    cd / && rm -rf "$work_folder"
    exit 0
}
