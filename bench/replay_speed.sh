#!/usr/bin/env bash
# Whole-process speed of a headless replay: the golden replay of course 0
# (3 opponents) played back by the built program, from its start to the
# race's last frame, timed against real time (56.42 retraces a second).
#
#   bench/replay_speed.sh [BUILD_DIR] [RUNS] [REFERENCE_BUILD_DIR]
#
# Prints, as medians of RUNS runs (default 9): the process with and without
# the race trace (the trace adds a checksum of the drawn page per frame),
# with the sound written to a WAV file, and a run that stops at the first
# tick, the reference for the start-up, and /bin/true, the reference for
# starting any process.
#
# With REFERENCE_BUILD_DIR (another build of the program, say of the branch
# point), every run of the build is followed by the same run of the
# reference, so both see the same load on the machine, and each figure is
# also given for the reference with the build's time over the reference's.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-9}
reference=""
[ -n "${3:-}" ] && reference=$(cd "$3" && pwd)
golden="$here/../tests/shell/golden"
hz=56.42

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Folder $1 of the work folder: the program of build folder $2 with its
# record book, the replay and the keys that start it.
set_up() {
    mkdir "$work/$1"
    cp "$2/zoltrax" "$2/zolt.dat" "$golden/zoltvtr.000" "$work/$1/"
    # REPLAY, the course, follow car 0 (each key held for six ticks).
    printf '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n' >"$work/$1/keys.txt"
}
set_up build "$build"
[ -z "$reference" ] || set_up reference "$reference"
cd "$work/build"

# The tick of the race's last frame, from one traced run.
./zoltrax --headless --keys=keys.txt -l -c3 --max-ticks=20000 --trace=probe.txt >/dev/null 2>&1 || true
ticks=$(grep '^frame ' probe.txt | tail -n 1 | sed 's/^frame [0-9]* tick=\([0-9]*\) .*/\1/')
ticks=$((ticks + 1))

# The clock read by the shell itself: a `date` process between the two
# reads would add its own start (about a millisecond) to every run.
now_ns() { now=${EPOCHREALTIME/./}000; }

# One run of the program in folder $1 with "$@" after it; appends its wall
# time in nanoseconds to $1/times.txt.
time_run() {
    folder=$1
    shift
    cd "$work/$folder"
    now_ns
    t0=$now
    ./zoltrax --headless --keys=keys.txt -l -c3 "$@" >/dev/null 2>&1 || true
    now_ns
    echo $((now - t0)) >>"$work/$folder/times.txt"
}

median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Medians in nanoseconds of RUNS runs with "$@", of the build into
# $build_ns and of the reference (when there is one) into $reference_ns.
measure() {
    : >"$work/build/times.txt"
    [ -z "$reference" ] || : >"$work/reference/times.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        time_run build "$@"
        [ -z "$reference" ] || time_run reference "$@"
        i=$((i + 1))
    done
    build_ns=$(median "$work/build/times.txt")
    reference_ns=0
    [ -z "$reference" ] || reference_ns=$(median "$work/reference/times.txt")
}

# A process that does nothing, started and waited for the same way.
: >"$work/true.txt"
i=0
while [ "$i" -lt "$runs" ]; do
    now_ns
    t0=$now
    /bin/true
    now_ns
    echo $((now - t0)) >>"$work/true.txt"
    i=$((i + 1))
done
bare=$(median "$work/true.txt")

measure --max-ticks=1
start=$build_ns
reference_start=$reference_ns
measure --max-ticks=$ticks
plain=$build_ns
reference_plain=$reference_ns
measure --max-ticks=$ticks --trace=trace.txt
traced=$build_ns
reference_traced=$reference_ns
measure --max-ticks=$ticks --wav=sound.wav
sounded=$build_ns
reference_sounded=$reference_ns

report() {
    awk -v name="$1" -v ns="$2" -v start="$3" -v ticks="$ticks" -v hz="$hz" 'BEGIN {
        s = ns / 1e9
        rate = ticks / s
        printf "%-28s %8.1f ms  %9.0f ticks/s  %7.0fx real time", name, s * 1e3, rate, rate / hz
        if (ns > start) printf "  (without start-up: %7.0fx)", ticks / ((ns - start) / 1e9) / hz
        printf "\n"
    }'
}

ratio() {
    awk -v name="$1" -v ns="$2" -v ref="$3" 'BEGIN { printf "%-28s %8.2f of the reference'"'"'s time\n", name, ns / ref }'
}

echo "replay of course 0, $ticks ticks, medians of $runs runs"
awk -v ns="$bare" 'BEGIN { printf "%-28s %8.1f ms\n", "/bin/true", ns / 1e6 }'
awk -v ns="$start" 'BEGIN { printf "%-28s %8.1f ms\n", "start-up (--max-ticks=1)", ns / 1e6 }'
report "whole process, no trace" "$plain" "$start"
report "whole process, --trace" "$traced" "$start"
report "whole process, --wav" "$sounded" "$start"
[ -n "$reference" ] || exit 0
echo "reference: $reference, runs interleaved with the above"
awk -v ns="$reference_start" 'BEGIN { printf "%-28s %8.1f ms\n", "start-up (--max-ticks=1)", ns / 1e6 }'
report "whole process, no trace" "$reference_plain" "$reference_start"
report "whole process, --trace" "$reference_traced" "$reference_start"
report "whole process, --wav" "$reference_sounded" "$reference_start"
ratio "start-up" "$start" "$reference_start"
ratio "whole process, no trace" "$plain" "$reference_plain"
ratio "whole process, --trace" "$traced" "$reference_traced"
ratio "whole process, --wav" "$sounded" "$reference_sounded"
