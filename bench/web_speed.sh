#!/bin/sh
# Game time of the browser build beside the native program: the golden
# replay of course 0 watched RACES times in a row, headless, by the native
# program and by the node build, each run once to the first race's start and
# once to the last race's end; the game time is the difference (start-up,
# node's and the module's compiling included in both, drops out). Runs of
# the two are interleaved so both see the same load.
#
#   bench/web_speed.sh [NATIVE_BUILD] [WEB_BUILD] [RUNS] [RACES]
#
# Prints the medians of RUNS runs (default 9) of RACES races (default 10)
# and node's time over native's.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "${1:-$here/../build}" && pwd)
web=$(cd "${2:-$here/../build-web}" && pwd)
runs=${3:-9}
races=${4:-10}
golden="$here/../tests/shell/golden"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$native/zoltrax" "$native/zolt.dat" "$golden/zoltvtr.000" "$work/"
# REPLAY, the course; then follow car 0, again as each replay has ended
# and the view point select is back (each key held for six ticks).
period=6500
{
    printf '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n'
    k=0
    while [ "$k" -lt "$races" ]; do
        t=$((80 + k * period))
        printf '%d Z\n%d\n' "$t" $((t + 6))
        k=$((k + 1))
    done
} >"$work/keys.txt"
cd "$work"
first=80
last=$((80 + races * period))

now_ns() { date +%s%N; }
# Wall time in nanoseconds of one run to tick $2 by program kind $1.
run_to() {
    t0=$(now_ns)
    case $1 in
    native) ./zoltrax --headless --keys=keys.txt -l -c3 --max-ticks="$2" >/dev/null 2>&1 || true ;;
    node) node --no-experimental-fetch "$web/node/zoltrax.js" --headless --keys=keys.txt -l -c3 --max-ticks="$2" \
        >/dev/null 2>&1 || true ;;
    esac
    echo $(($(now_ns) - t0))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >native.txt
: >node.txt
i=0
while [ "$i" -lt "$runs" ]; do
    for kind in native node; do
        a=$(run_to $kind "$first")
        b=$(run_to $kind "$last")
        echo $((b - a)) >>$kind.txt
    done
    i=$((i + 1))
done
native_ns=$(median <native.txt)
node_ns=$(median <node.txt)
echo "golden replay of course 0 watched $races times, ticks $first-$last, medians of $runs interleaved runs"
awk -v a="$native_ns" -v b="$node_ns" 'BEGIN {
    printf "native game time %8.1f ms\n", a / 1e6
    printf "node   game time %8.1f ms\n", b / 1e6
    printf "node / native    %8.2f\n", b / a
}'
