#!/usr/bin/env bash
# Nothing a test runs touches the user's folders: every test program started by hand with no
# environment set up, and the application as the tests start it (its own data folder, no
# configuration), leave an empty HOME empty. Left to its defaults the application does keep its
# data under HOME, so the check can see a write when there is one.
#
#   tests/scenarios/UserFoldersUntouched.sh PICTUREBOOK TEST_PROGRAM...
set -euo pipefail
bin=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir "$home"

# HOME and PATH only: no XDG_* folders, no test switches. Sanitizer options are kept.
run() {
    env -i HOME="$home" PATH="$PATH" ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        ${LSAN_OPTIONS+LSAN_OPTIONS="$LSAN_OPTIONS"} "$@" >"$work/run.log" 2>&1 || {
        cat "$work/run.log"
        echo "FAIL: $* did not succeed"
        exit 1
    }
}
untouched() {
    if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
        echo "FAIL: $1 wrote into HOME:"
        find "$home" -mindepth 1
        exit 1
    fi
}

for program in "$@"; do
    run "$program" --gtest_brief=1
    untouched "$(basename "$program")"
done

run "$bin" --headless --frames 60 --dt 0.02 --data-dir "$work/data" --no-config
untouched "picturebook --data-dir DIR --no-config"
[ -n "$(ls -A "$work/data" 2>/dev/null)" ] || { echo "FAIL: nothing kept in --data-dir"; exit 1; }

run "$bin" --headless --frames 60 --dt 0.02
[ -d "$home/.local/share/picturebook" ] || { echo "FAIL: no data under HOME by default"; exit 1; }
echo "HOME stayed empty under ${#} test programs and the application's test runs"
