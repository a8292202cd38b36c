#!/usr/bin/env bash
# CPU use of the window while the screen stands still: the game sits in the
# record list (a still screen) under Xvfb for 10 seconds, measured by
# /usr/bin/time. Usage: bench/window_cpu.sh build/zoltrax
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$program" "$work/zoltrax"
cp "$(dirname "$program")/zolt.dat" "$work/"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
cd "$work"
/usr/bin/time -f "%U %S %e" -o time.txt timeout -s INT 10 ./zoltrax -l >/dev/null 2>&1 &
run_pid=$!
sleep 1.5
win=$(xdotool search --name '^ZOLTRAX$' | head -1)
xdotool windowfocus --sync "$win"
# Down to RECORD and into the record list, which then stands still.
xdotool key Down; sleep 0.3; xdotool key Down; sleep 0.3; xdotool key z
wait "$run_pid" || true
read -r user sys real < time.txt
awk -v u="$user" -v s="$sys" -v r="$real" 'BEGIN { printf "window, still screen: user %ss sys %ss over %ss = %.1f %% of one core\n", u, s, r, 100 * (u + s) / r }'
