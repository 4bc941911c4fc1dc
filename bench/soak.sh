#!/usr/bin/env bash
# A long headless run of page changes (the synthetic camera shows another page every 2 s of
# run time) that reports the resident memory near the start, at the middle and at the end, and
# its slope from the middle to the end: a leak shows as a slope that does not flatten.
#
#   bench/soak.sh [build/dev/app/picturebook] [FRAMES (180000)]
set -euo pipefail
bin=${1:-build/dev/app/picturebook}
frames=${2:-180000}
dt=0.0166667
[ -x "$bin" ] || { echo "no executable at $bin (build the picturebook target first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=$(awk -v f="$frames" -v d="$dt" 'BEGIN { printf "%d", f * d }')
{
    echo '{"events": [{"at": 0, "type": "camera", "book": true, "page": 0}'
    for ((t = 2, p = 1; t < seconds; t += 2, p++)); do
        echo ", {\"at\": $t, \"type\": \"camera\", \"page\": $((p % 37)), \"distance\": 1.$((p % 7 + 2))}"
    done
    echo ']}'
} >"$work/pages.json"

"$bin" --headless --skip-intro --frames "$frames" --dt "$dt" --script "$work/pages.json" \
    --data-dir "$work/data" --no-config >"$work/run.log" 2>&1 &
pid=$!
start=$(date +%s.%N)
: >"$work/rss"
# NOTE: sampled once a second; the run's own frame count is not visible from here, so the
# figures are placed by wall time, which runs at a steady rate in a headless run.
while kill -0 $pid 2>/dev/null; do
    rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(date +%s.%N) $rss" >>"$work/rss"
    sleep 1
done
wait $pid
tail -1 "$work/run.log"
awk -v s="$start" '
    { t[NR] = $1 - s; r[NR] = $2 / 1024; if ($2 > peak) peak = $2 }
    END {
        if (NR < 3) { print "too short a run to measure"; exit }
        a = int(NR * 0.1) + 1; m = int(NR / 2); e = NR
        slope = (r[e] - r[m]) / ((t[e] - t[m]) / 60)
        printf "resident memory: start %.0f MiB (%.0f s), middle %.0f MiB (%.0f s), end %.0f MiB (%.0f s); peak %.0f MiB; slope middle to end %.2f MiB/min\n",
            r[a], t[a], r[m], t[m], r[e], t[e], peak / 1024, slope
    }' "$work/rss"
