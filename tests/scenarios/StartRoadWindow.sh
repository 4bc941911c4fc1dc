#!/usr/bin/env bash
# The start road in the real window: Xvfb, the mouse and keys through xdotool, the synthetic
# camera. Keeps a picture of each step (the window's own frames) in OUT:
# 1-notice.png, 2-instructions.png, 3-hud-over-page.png. Exit 77 (skipped) where no X server
# can start.
#
#   tests/scenarios/StartRoadWindow.sh build/dev/app/picturebook [OUT]
set -euo pipefail
bin=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -rf "$out/frames" "$out/data" "$out"/*.png
for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# NOTE: the server picks a free display itself and tells its number: a number chosen here could
# belong to another test's server, and the run would then talk to that one.
fifo=$out/.display
rm -f "$fifo"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$fifo" >"$out/xvfb.log" 2>&1 &
xvfb=$!
number=
read -r -t 10 number <"$fifo" || true
rm -f "$fifo"
[ -n "$number" ] || { echo "SKIP: Xvfb could not start"; exit 77; }
display=":$number"
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display

# Waits up to $2 seconds (default 20) for the command in $1 to succeed.
wait_for() {
    local what=$1 limit=${2:-20} t=0
    until eval "$what" >/dev/null 2>&1; do
        t=$((t + 1))
        [ "$t" -le $((limit * 10)) ] || { echo "timed out waiting for: $what" >&2; return 1; }
        sleep 0.1
    done
}
logged() { grep -qF "$1" "$out/run.log"; }
# The newest frame the window showed, saved under the step's name once a frame newer than the
# step's event has been drawn.
keep() {
    local marker=$out/.marker
    touch "$marker"
    wait_for "[ -n \"\$(find '$out/frames' -name 'frame_*.png' -newer '$marker' | head -1)\" ]"
    sleep 0.3
    cp "$(ls "$out"/frames/frame_*.png | tail -1)" "$out/$1"
}

wait_for "xdpyinfo" 10 || { echo "SKIP: Xvfb could not start"; exit 77; }

# NOTE: as a test run: a data folder of its own, no user configuration.
# LeakSanitizer's tracer crashes in a process holding the X11 and audio driver threads, so leak
# checking is off for the windowed run (the same paths run headless with it on).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
"$bin" --data-dir "$out/data" --no-config --skip-intro --frames-out "$out/frames" --every 5 >"$out/run.log" 2>&1 &
app=$!
wait_for "xdotool search --name '^picturebook( |$)'" 20
wid=$(xdotool search --name '^picturebook( |$)' | head -1)
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

# The window is 540 x 960; the screens' canvas (1080 x 1920 units) is scaled by a half.
wait_for "logged 'UICanvasLoadingScreen End'"
keep 1-notice.png
click 270 695 # the notice's OK
wait_for "logged 'UICanvasInstructions End'"
keep 2-instructions.png
click 350 700 # the third page's toggle
click 270 785 # "Let's go!"
wait_for "logged 'UICanvasInstructionsHideCommand'"
wait_for "logged 'Found'" 30
keep 3-hud-over-page.png
xdotool key --window "$wid" b # the book leaves the camera
wait_for "logged ' lost'" 20
xdotool key --window "$wid" Escape # the HUD quits on the back key
wait_for "! kill -0 $app" 10
wait "$app"
status=$?
app=
[ "$status" -eq 0 ] || { echo "picturebook ended with status $status" >&2; exit 1; }
for f in 1-notice.png 2-instructions.png 3-hud-over-page.png; do
    [ -s "$out/$f" ] || { echo "missing $f" >&2; exit 1; }
done
echo "start road in the window: pictures in $out"
