#!/usr/bin/env bash
# The application and pb_detect given what is not what they expect — files that are no files,
# files nested without end, steps without end, signals — end with a clear message, in time.
#
#   tests/scenarios/HostileRuns.sh PICTUREBOOK PB_DETECT
set -uo pipefail
bin=$1
detect=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect NAME STATUS TEXT -- COMMAND...: the command ends within a minute with STATUS ("nonzero"
# for any failure) and its output holds TEXT.
expect() {
    local name=$1 status=$2 text=$3
    shift 4
    timeout --kill-after=5 60 "$@" >"$work/$name.log" 2>&1
    local got=$?
    if [ $got -eq 124 ] || [ $got -eq 137 ]; then
        fail "$name: no end within a minute"
    elif [ "$status" = nonzero ] && [ $got -eq 0 ]; then
        fail "$name: succeeded"
    elif [ "$status" != nonzero ] && [ $got -ne "$status" ]; then
        fail "$name: exit status $got, expected $status"
    elif [ $got -ge 128 ]; then
        fail "$name: ended by signal $((got - 128))"
    elif ! grep -qF -- "$text" "$work/$name.log"; then
        fail "$name: no \"$text\" in the output"
    fi
    if grep -qE "terminate called|Segmentation|AddressSanitizer|runtime error" "$work/$name.log"; then
        fail "$name: crashed"
    fi
}

deep() { # 100,000 nested objects
    yes '{"a":' | head -n 100000 | tr -d '\n'
}

base=("$bin" --headless --frames 30 --data-dir "$work/run" --skip-intro)
run=("${base[@]}" --dt 0.02)
ln -s /dev/zero "$work/zero.json"
mkfifo "$work/fifo.json"
mkdir "$work/folder.json"
deep >"$work/deep.json"

expect ConfigDevZero nonzero "it is a device" -- "${run[@]}" --config "$work/zero.json"
expect ConfigFifo nonzero "it is a FIFO" -- "${run[@]}" --config "$work/fifo.json"
expect ConfigFolder nonzero "it is a folder" -- "${run[@]}" --config "$work/folder.json"
expect ConfigDeep nonzero "nested deeper than 256 levels" -- "${run[@]}" --config "$work/deep.json"
expect ScriptFifo nonzero "it is a FIFO" -- "${run[@]}" --no-config --script "$work/fifo.json"
expect ScriptDeep nonzero "nested deeper than 256 levels" -- "${run[@]}" --no-config \
    --script "$work/deep.json"
expect HugeStep nonzero "dt must be a number" -- "${base[@]}" --no-config --dt 1e30
expect NanStep nonzero "dt must be a number" -- "${base[@]}" --no-config --dt nan

# pb_detect over a folder holding a link loop and a folder it may not read.
mkdir -p "$work/targets/locked"
cp assets/StreamingAssets/pack2/Brightmoor_markers_06.etd "$work/targets/"
ln -s loop.etd "$work/targets/loop.etd"
ln -s . "$work/targets/again"
chmod 000 "$work/targets/locked"
expect DetectLinkLoop 0 "Brightmoor_markers_06" -- "$detect" \
    assets/book/pack2/Brightmoor_markers_06.png "$work/targets"
chmod 700 "$work/targets/locked"

# A signal ends a long run after the frame under way: the line, exit 0, the last frame written,
# the settings kept.
for signal in TERM INT HUP; do
    out=$work/frames-$signal
    "$bin" --headless --frames 1000000 --dt 0.02 --data-dir "$work/sig-$signal" --no-config \
        --skip-intro --frames-out "$out" --every 1000 >"$work/sig-$signal.log" 2>&1 &
    pid=$!
    # NOTE: waits (a minute at most) for the first written frame, so the run is under way.
    for _ in $(seq 600); do
        [ -f "$out/frame_01000.png" ] && break
        sleep 0.1
    done
    kill -"$signal" $pid
    timeout 60 tail --pid=$pid -f /dev/null
    wait $pid
    status=$?
    line=$(grep -o "stopped by SIG$signal after [0-9]* frames" "$work/sig-$signal.log")
    frames=$(echo "$line" | grep -o "[0-9]*" | tail -1)
    if [ $status -ne 0 ]; then
        fail "SIG$signal: exit status $status"
    elif [ -z "$line" ]; then
        fail "SIG$signal: no \"stopped by SIG$signal after N frames\" line"
        tail -5 "$work/sig-$signal.log"
    elif [ ! -f "$out/$(printf 'frame_%05d.png' "$frames")" ]; then
        fail "SIG$signal: the last frame ($frames) was not written"
    elif [ ! -f "$work/sig-$signal/settings.db" ]; then
        fail "SIG$signal: no settings file"
    fi
done

if [ $failures -ne 0 ]; then
    echo "$failures hostile runs failed"
    exit 1
fi
echo "all hostile runs ended with a message"
