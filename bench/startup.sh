#!/usr/bin/env bash
# Start-up to the first menu frame (--headless -l --max-ticks=1), whole
# process, beside a program that links SDL2 and calls SDL_Init(0)/SDL_Quit
# and beside /bin/true (a process that does nothing), the three run in turn
# in the same run; medians of N runs each.
#   bench/startup.sh build [N]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-200}
program=$build/zoltrax
reference=$build/bench/sdl_init_reference
game=() ref=() bare=()
for _ in $(seq "$runs"); do
    # The shell's own clock: a command substitution would fork between reads.
    t0=${EPOCHREALTIME/./}
    "$program" --headless -l --max-ticks=1 >/dev/null 2>&1 || [ $? -eq 3 ]
    t1=${EPOCHREALTIME/./}
    "$reference"
    t2=${EPOCHREALTIME/./}
    /bin/true
    t3=${EPOCHREALTIME/./}
    game+=($((t1 - t0)))
    ref+=($((t2 - t1)))
    bare+=($((t3 - t2)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
g=$(median "${game[@]}")
r=$(median "${ref[@]}")
b=$(median "${bare[@]}")
awk -v g="$g" -v r="$r" -v b="$b" -v n="$runs" 'BEGIN {
    printf "start-up to the first menu frame: %.2f ms (median of %d)\n", g / 1000, n
    printf "SDL_Init(0)/SDL_Quit program:     %.2f ms (median of %d)\n", r / 1000, n
    printf "/bin/true:                        %.2f ms (median of %d)\n", b / 1000, n
    printf "ratio: %.2f of the SDL program, %.2f of /bin/true\n", g / r, g / b }'
