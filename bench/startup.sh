#!/usr/bin/env bash
# Whole-process start-up: from exec to the Designed-for-Families notice drawn, headless, in a
# run that skips the intro film (as every run after the first does). Frame 1 is the intro
# scene, which loads the main scene; the notice is put up by the loading screen's view on its
# first frame and drawn in frame 3, so a run of three frames ends right after it. Reports the median wall time of RUNS runs and
# the peak resident memory (/usr/bin/time -v).
#
#   bench/startup.sh [build/dev/app/picturebook] [RUNS]
set -euo pipefail
bin=${1:-build/dev/app/picturebook}
runs=${2:-7}
[ -x "$bin" ] || { echo "no executable at $bin (build the picturebook target first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install -y time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# NOTE: a data folder of its own and no configuration, so the figures do not depend on what the
# user has set, and the runs leave nothing in the user's folders.
own=(--data-dir "$work/data" --no-config)

# Once with the frames written, to check that frame 2 really holds the notice's screen.
"$bin" --headless --skip-intro --frames 3 "${own[@]}" --frames-out "$work/frames" >"$work/check.log" 2>&1
[ -f "$work/frames/frame_00003.png" ] || { echo "frame 3 was not drawn" >&2; exit 1; }
grep -q "UICanvasLoadingScreen End" "$work/check.log" ||
    { echo "the loading screen did not come up" >&2; exit 1; }

times=()
peak=0
for _ in $(seq "$runs"); do
    /usr/bin/time -v "$bin" --headless --skip-intro --frames 3 "${own[@]}" >/dev/null 2>"$work/time.txt"
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
    # m:ss.cc -> milliseconds
    ms=$(awk -v t="$wall" 'BEGIN { n = split(t, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%d", s * 1000 }')
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    times+=("$ms")
    [ "$rss" -gt "$peak" ] && peak=$rss
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
echo "start-up to the Designed-for-Families notice: median ${median} ms over ${runs} runs" \
     "(all: ${times[*]} ms); peak memory $((peak / 1024)) MiB; goal 250 ms"
