#!/usr/bin/env bash
# The window's CPU use under Xvfb, each figure beside a reference SDL
# program measured in the same run on the same display:
#   still screen (the record list)  beside  a window that only waits for events
#   animated main menu              beside  a 640 x 400 streaming texture
#                                           presented every retrace at scale 2,
#                                           once with the accelerated renderer
#                                           and once with SDL's software one
# Each figure is the CPU time of all the process's threads over 5 seconds,
# in percent of one core, the median of ROUNDS rounds (default 3) taken in
# turn, so that a change in the machine's load falls on all of them alike.
# On its own virtual X server the server's CPU is given too, as work can
# move from the program into the server.
#   bench/window_cpu.sh build/zoltrax [ROUNDS]
# (on a virtual 1920 x 1080 X server of its own, where the game's window is
# at scale 2 as the references are, unless DISPLAY is set).
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-3}
build=$(dirname "$program")
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$(dirname "$0")/../tests/host/window/under_xvfb.sh" --screen=1920x1080 bash "$0" "$@"
fi
# The X server of tests/host/window/under_xvfb.sh is this script's sibling.
server=$(pgrep -P "$PPID" -x Xvfb || true)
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

# CPU time of every thread of process $1, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s / 1000 }'; }
# Percent of one core that process $1 (and the X server) use over 5
# seconds: "PROCESS SERVER".
cpu5() {
    local before after server_before=0 server_after=0
    before=$(cpu_us "$1")
    [ -n "$server" ] && server_before=$(cpu_us "$server")
    sleep 5
    after=$(cpu_us "$1")
    [ -n "$server" ] && server_after=$(cpu_us "$server")
    awk -v t=$((after - before)) -v x=$((server_after - server_before)) 'BEGIN { printf "%.2f %.2f", t / 5e4, x / 5e4 }'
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
record() { echo "$2" >>"$work/$1.txt"; }  # figure name, "PROCESS SERVER"
tap() { xdotool key "$1"; sleep 0.3; }  # the window holds a tap for the retraces the menu senses

# The game: the animated main menu, then down to RECORD (REPLAY is skipped
# without replays) and into the record list, which stands still.
game_round() {
    ./zoltrax -l >/dev/null 2>&1 &
    local game=$!
    pids+=("$game")
    local win
    win=$(wait_window '^ZOLTRAX$')
    xdotool windowfocus --sync "$win"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    game_size="${WIDTH}x${HEIGHT}"
    sleep 1.5
    record menu "$(cpu5 "$game")"
    tap Down
    tap z
    sleep 1
    record still "$(cpu5 "$game")"
    stop "$game"
}
reference_round() {  # figure name, program, arguments...
    local name=$1
    shift
    "$@" >"$work/$name.renderer" &
    local pid=$!
    pids+=("$pid")
    wait_window '^ZOLTRAX reference$' >/dev/null
    sleep 0.5
    record "$name" "$(cpu5 "$pid")"
    stop "$pid"
}

for _ in $(seq "$rounds"); do
    game_round
    reference_round idle "$build/bench/sdl_idle_reference"
    reference_round present "$build/bench/sdl_present_reference"
    reference_round present_software "$build/bench/sdl_present_reference" --software
done

median() {  # figure name, column (1 process, 2 server)
    awk -v c="$2" '{ print $c }' "$work/$1.txt" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
figure() {  # figure name: "P % (X server Q %)" or "P %"
    if [ -n "$server" ]; then echo "$(median "$1" 1) % (X server $(median "$1" 2) %)"; else echo "$(median "$1" 1) %"; fi
}
renderer() { sed -n 's/^renderer: //p' "$work/$1.renderer"; }
ratio() { awk -v a="$(median "$1" 1)" -v b="$(median "$2" 1)" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "-" }'; }

echo "medians of $rounds rounds, CPU of one core over 5 s; game window $game_size"
echo "still screen (record list): $(figure still)"
echo "  reference, an SDL window waiting for events: $(figure idle)"
echo "  still screen - reference: $(awk -v a="$(median still 1)" -v b="$(median idle 1)" 'BEGIN { printf "%.2f", a - b }') points (goal: still screen <= 1 %)"
echo "animated main menu: $(figure menu) (goal: <= 15 %)"
echo "  reference, a 640x400 streaming texture presented every retrace,"
echo "    accelerated renderer, $(renderer present): $(figure present)"
echo "    software renderer, $(renderer present_software): $(figure present_software)"
echo "  menu / accelerated reference: $(ratio menu present)"
echo "  menu / software reference: $(ratio menu present_software)"
