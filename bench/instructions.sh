#!/bin/sh
# Instruction counts (callgrind, exact whatever the load) of the headless
# golden replay of course 0 as bench/replay_speed.sh runs it: start-up alone
# (--max-ticks=1), the whole replay, with --trace and with --wav, and a race
# frame (the replay less the run up to the race's first frame, over its
# frames); for each build folder given, the figures side by side.
#
#   bench/instructions.sh BUILD_DIR [REFERENCE_BUILD_DIR...]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
golden="$here/../tests/shell/golden"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" ./zoltrax --headless --keys=keys.txt -l -c3 "$@" \
        2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# The tick of the first (head) or last (tail) frame of the traced race in probe.txt.
tick_of() { grep '^frame ' probe.txt | "$1" -n 1 | sed 's/^frame [0-9]* tick=\([0-9]*\) .*/\1/'; }

printf '%-40s %14s %14s %14s %14s %12s\n' build start-up replay --trace --wav 'race frame'
for build in "$@"; do
    folder="$work/$(basename "$build")_$$"
    mkdir -p "$folder"
    cp "$build/zoltrax" "$build/zolt.dat" "$golden/zoltvtr.000" "$folder/"
    # REPLAY, the course, follow car 0 (each key held for six ticks).
    printf '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n' >"$folder/keys.txt"
    cd "$folder"
    # The race's frames and their ticks, from one traced run.
    ./zoltrax --headless --keys=keys.txt -l -c3 --max-ticks=20000 --trace=probe.txt >/dev/null 2>&1 || true
    ticks=$(($(tick_of tail) + 1))
    frames=$(grep -c '^frame ' probe.txt)
    replay=$(count --max-ticks=$ticks)
    before_race=$(count --max-ticks="$(tick_of head)")
    printf '%-40s %14s %14s %14s %14s %12s\n' "$build" "$(count --max-ticks=1)" "$replay" \
        "$(count --max-ticks=$ticks --trace=trace.txt)" "$(count --max-ticks=$ticks --wav=sound.wav)" \
        "$(((replay - before_race) / frames))"
    cd "$work"
done
