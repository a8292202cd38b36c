#!/usr/bin/env bash
# Start-up to the first menu frame (--headless -l --max-ticks=1), whole
# process, beside a program that links SDL2 and calls SDL_Init(0)/SDL_Quit,
# the two run in turn in the same run; medians of N runs each.
#   bench/startup.sh build [N]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-200}
program=$build/zoltrax
reference=$build/bench/sdl_init_reference
now_us() { echo "${EPOCHREALTIME/./}"; }
game=() ref=()
for _ in $(seq "$runs"); do
    t0=$(now_us)
    "$program" --headless -l --max-ticks=1 >/dev/null 2>&1 || [ $? -eq 3 ]
    t1=$(now_us)
    "$reference"
    t2=$(now_us)
    game+=($((t1 - t0)))
    ref+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
g=$(median "${game[@]}")
r=$(median "${ref[@]}")
awk -v g="$g" -v r="$r" -v n="$runs" 'BEGIN {
    printf "start-up to the first menu frame: %.2f ms (median of %d)\n", g / 1000, n
    printf "SDL_Init(0)/SDL_Quit program:     %.2f ms (median of %d)\n", r / 1000, n
    printf "ratio: %.2f\n", g / r }'
