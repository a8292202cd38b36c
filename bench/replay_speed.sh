#!/bin/sh
# Whole-process speed of a headless replay: the golden replay of course 0
# (3 opponents) played back by the built program, from its start to the
# race's last frame, timed against real time (56.42 retraces a second).
#
#   bench/replay_speed.sh [BUILD_DIR] [RUNS]
#
# Prints, as medians of RUNS runs (default 9): the process with and without
# the race trace (the trace adds a checksum of the drawn page per frame), and
# a run that stops at the first tick, the reference for the start-up.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-9}
golden="$here/../tests/shell/golden"
hz=56.42

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/zoltrax" "$build/zolt.dat" "$golden/zoltvtr.000" "$work/"
cd "$work"
# REPLAY, the course, follow car 0 (each key held for six ticks).
printf '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n' >keys.txt

# The tick of the race's last frame, from one traced run.
./zoltrax --headless --keys=keys.txt -l -c3 --max-ticks=20000 --trace=probe.txt >/dev/null 2>&1 || true
ticks=$(grep '^frame ' probe.txt | tail -n 1 | sed 's/^frame [0-9]* tick=\([0-9]*\) .*/\1/')
ticks=$((ticks + 1))

now_ns() { date +%s%N; }

# Median wall time in nanoseconds of RUNS runs of the program with "$@".
median_ns() {
    i=0
    : >times.txt
    while [ "$i" -lt "$runs" ]; do
        t0=$(now_ns)
        ./zoltrax --headless --keys=keys.txt -l -c3 "$@" >/dev/null 2>&1 || true
        t1=$(now_ns)
        echo $((t1 - t0)) >>times.txt
        i=$((i + 1))
    done
    sort -n times.txt | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

start=$(median_ns --max-ticks=1)
plain=$(median_ns --max-ticks=$ticks)
traced=$(median_ns --max-ticks=$ticks --trace=trace.txt)

report() {
    awk -v name="$1" -v ns="$2" -v start="$start" -v ticks="$ticks" -v hz="$hz" 'BEGIN {
        s = ns / 1e9
        rate = ticks / s
        printf "%-28s %8.1f ms  %9.0f ticks/s  %7.0fx real time", name, s * 1e3, rate, rate / hz
        if (ns > start) printf "  (without start-up: %7.0fx)", ticks / ((ns - start) / 1e9) / hz
        printf "\n"
    }'
}

echo "replay of course 0, $ticks ticks, medians of $runs runs"
awk -v ns="$start" 'BEGIN { printf "%-28s %8.1f ms\n", "start-up (--max-ticks=1)", ns / 1e6 }'
report "whole process, no trace" "$plain"
report "whole process, --trace" "$traced"
