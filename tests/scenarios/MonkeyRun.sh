#!/usr/bin/env bash
# Seeded random taps, drags, keys, scrolls and camera changes over the headless application for
# PB_MONKEY_FRAMES frames (3,000 unless set), or for a PARTS-th of them: no crash, no sanitizer
# report. A back press that quits ends a run early; the next run starts where the frames left
# off, with the same data.
#
#   tests/scenarios/MonkeyRun.sh PICTUREBOOK [SEED] [PARTS]
set -uo pipefail
bin=$1
RANDOM=${2:-24}
frames=$(((${PB_MONKEY_FRAMES:-3000} + ${3:-1} - 1) / ${3:-1}))
dt=0.05
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"

point() { echo "[$((RANDOM % 540)), $((RANDOM % 960))]"; }

# One script of random events over `seconds`.
script() {
    local seconds=$1 at=0 list="" keys=(Escape Return Space LeftArrow RightArrow UpArrow DownArrow Tab Backspace A)
    while [ "$at" -lt $((seconds * 10)) ]; do
        local t="$((at / 10)).$((at % 10))" e
        case $((RANDOM % 10)) in
        0 | 1 | 2 | 3) e="{\"at\": $t, \"type\": \"tap\", \"pos\": $(point)}" ;;
        4) e="{\"at\": $t, \"type\": \"click\", \"pos\": $(point)}" ;;
        5) e="{\"at\": $t, \"type\": \"drag\", \"from\": $(point), \"to\": $(point), \"duration\": 0.3, \"touch\": true}" ;;
        6) e="{\"at\": $t, \"type\": \"scroll\", \"delta\": $((RANDOM % 11 - 5))}" ;;
        7) e="{\"at\": $t, \"type\": \"key\", \"key\": \"${keys[$((RANDOM % ${#keys[@]}))]}\"}" ;;
        8) e="{\"at\": $t, \"type\": \"camera\", \"book\": $([ $((RANDOM % 2)) = 0 ] && echo true || echo false), \"page\": $((RANDOM % 37)), \"distance\": 1.$((RANDOM % 9)), \"tilt\": $((RANDOM % 40 - 20)), \"blur\": $((RANDOM % 4))}" ;;
        9) e="{\"at\": $t, \"type\": \"camera\", \"motionBlur\": $((RANDOM % 20)), \"noise\": $((RANDOM % 8)), \"light\": 0.$((RANDOM % 9 + 1)), \"over\": 0.5}" ;;
        esac
        list+="${list:+,}$e"
        at=$((at + 2 + RANDOM % 8))
    done
    echo "{\"events\": [$list]}"
}

left=$frames
runs=0
while [ "$left" -gt 0 ]; do
    runs=$((runs + 1))
    script $(((left * 5 + 99) / 100)) >"$work/monkey.json"
    "$bin" --headless --frames "$left" --dt $dt --script "$work/monkey.json" \
        --data-dir "$work/data" --no-config >"$work/run.log" 2>&1
    status=$?
    if [ $status -ne 0 ] || grep -qE "AddressSanitizer|LeakSanitizer|runtime error|terminate called" "$work/run.log"; then
        tail -30 "$work/run.log"
        echo "FAIL: run $runs ended with status $status ($((frames - left)) frames done before it)"
        cp "$work/monkey.json" "${TMPDIR:-/tmp}/monkey-failed.json"
        echo "its script: ${TMPDIR:-/tmp}/monkey-failed.json"
        exit 1
    fi
    ran=$(sed -n 's/.*picturebook: ran \([0-9]*\) frames.*/\1/p' "$work/run.log" | tail -1)
    if [ -z "$ran" ] || [ "$ran" -le 0 ]; then
        ran=1 # quit before a frame: count it, so the loop ends
    fi
    left=$((left - ran))
done
echo "monkey: $frames frames in $runs runs, nothing broke"
