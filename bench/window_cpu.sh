#!/usr/bin/env bash
# CPU use of the window while the screen stands still: the game sits in the
# record list (a still screen) under Xvfb; the whole 10-second run (start-up
# and animated menu included) measured by /usr/bin/time, and the still
# screen alone from the process's CPU time. Usage: bench/window_cpu.sh build/zoltrax
# (on a virtual X server of its own unless DISPLAY is set).
set -euo pipefail
program=$(realpath "$1")
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$(dirname "$0")/../tests/host/under_xvfb.sh" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/zoltrax"
cp "$(dirname "$program")/zolt.dat" "$work/"
cd "$work"
/usr/bin/time -f "%U %S %e" -o time.txt timeout -s INT 10 ./zoltrax -l >/dev/null 2>&1 &
run_pid=$!
sleep 1.5
win=$(xdotool search --name '^ZOLTRAX$' | head -1)
xdotool windowfocus --sync "$win"
# Down to RECORD (REPLAY is skipped without replays) and into the record
# list, which then stands still. Keys are held as a finger would.
tap() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; sleep 0.3; }
tap Down
tap z
# The still screen alone: the process's own CPU time over 5 seconds.
pid=$(pgrep -n -f '^./zoltrax -l')
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks); sleep 5; after=$(ticks)
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "still screen alone: %.1f %% of one core over 5 s\n", 100 * t / hz / 5 }'
wait "$run_pid" || true
read -r user sys real < <(tail -1 time.txt)
awk -v u="$user" -v s="$sys" -v r="$real" 'BEGIN { printf "window, still screen: user %ss sys %ss over %ss = %.1f %% of one core\n", u, s, r, 100 * (u + s) / r }'
