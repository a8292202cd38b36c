#!/usr/bin/env bash
# The window's CPU use under Xvfb, each figure beside a reference SDL
# program measured in the same run on the same display:
#   still screen (the record list)  beside  a window that only waits for events
#   animated main menu              beside  a 640 x 400 streaming texture
#                                           presented every retrace at scale 2
# Each is the process's own CPU time over 5 seconds.
#   bench/window_cpu.sh build/zoltrax
# (on a virtual X server of its own unless DISPLAY is set).
set -euo pipefail
program=$(realpath "$1")
build=$(dirname "$program")
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$(dirname "$0")/../tests/host/under_xvfb.sh" bash "$0" "$@"
fi
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/zoltrax"
cp "$build/zolt.dat" "$work/"
[ -f "$build/zoltrax-window.so" ] && cp "$build/zoltrax-window.so" "$work/"
cd "$work"

# Percent of one core that process $1 uses over 5 seconds.
cpu5() {
    local before after
    ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
    before=$(ticks "$1")
    sleep 5
    after=$(ticks "$1")
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * t / hz / 5 }'
}
wait_window() {  # name pattern
    for _ in $(seq 100); do
        w=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    echo "no window named $1" >&2
    return 1
}
stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# The game: the animated main menu, then down to RECORD (REPLAY is skipped
# without replays) and into the record list, which stands still. Keys are
# held as a finger would.
./zoltrax -l >/dev/null 2>&1 &
game=$!
pids+=("$game")
win=$(wait_window '^ZOLTRAX$')
xdotool windowfocus --sync "$win"
sleep 1.5
menu=$(cpu5 "$game")
tap() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; sleep 0.3; }
tap Down
tap z
sleep 1
still=$(cpu5 "$game")
stop "$game"

"$build/bench/sdl_idle_reference" &
idle=$!
pids+=("$idle")
wait_window '^ZOLTRAX reference$' >/dev/null
sleep 0.5
idle_cpu=$(cpu5 "$idle")
stop "$idle"

"$build/bench/sdl_present_reference" &
present=$!
pids+=("$present")
wait_window '^ZOLTRAX reference$' >/dev/null
sleep 0.5
present_cpu=$(cpu5 "$present")
stop "$present"

echo "still screen (record list): $still % of one core; an SDL window waiting for events: $idle_cpu %"
echo "animated main menu: $menu % of one core; an SDL program presenting a 640x400 streaming texture every retrace: $present_cpu %"
awk -v m="$menu" -v p="$present_cpu" 'BEGIN { if (p > 0) printf "menu / presenting reference: %.2f\n", m / p }'
