#!/usr/bin/env bash
# The window under a virtual X server: it opens, a key sent with xdotool
# reaches the game (ESC in the main menu ends it with 0), F12 writes a
# screenshot, the sound plays (SDL's disk audio driver) and End mutes it,
# and closing the window ends the process with 0. Run it on the display of
# tests/host/under_xvfb.sh.
set -euo pipefail
program=$(realpath "$1")
book=$(realpath "$2")
close_window=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/zoltrax"
cp "$book" "$work/zolt.dat"
cd "$work"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"

find_window() {  # pid, its error file
    local win
    for _ in $(seq 600); do  # a minute, for a loaded or sanitized build
        win=$(xdotool search --name '^ZOLTRAX$' 2>/dev/null | head -1 || true)
        [ -n "$win" ] && { echo "$win"; return 0; }
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    echo "the window did not open; the program said:" >&2
    cat "$2" >&2
    return 1
}

wait_exit() {  # pid, seconds
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
    echo "the program did not end" >&2
    return 99
}

# 1. Keys and the screenshot.
./zoltrax -l >out1.txt 2>err1.txt &
pid=$!
win=$(find_window "$pid" err1.txt)
xdotool windowfocus --sync "$win"
sleep 1.5  # the main menu
xdotool key F12
for _ in $(seq 100); do [ -s zoltrax-0001.png ] && break; sleep 0.1; done
[ -s zoltrax-0001.png ] || { echo "F12 wrote no screenshot"; cat err1.txt; exit 1; }
head -c 8 zoltrax-0001.png | od -An -c | grep -q 'P   N   G' || { echo "the screenshot is no PNG"; exit 1; }
[ -s sound.raw ] && ! grep -q "no sound" err1.txt || { echo "no sound played"; cat err1.txt; exit 1; }
xdotool key End
for _ in $(seq 100); do xdotool search --name '^ZOLTRAX \(muted\)$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name '^ZOLTRAX \(muted\)$' >/dev/null || { echo "End did not mute"; exit 1; }
xdotool key End
# Held for a fifth of a second, as a finger would; pressed again if the
# program was still starting and did not see it.
rc=99
for _ in 1 2 3; do
    xdotool keydown Escape
    sleep 0.2
    xdotool keyup Escape
    rc=0
    wait_exit "$pid" 5 2>/dev/null || rc=$?
    [ "$rc" -ne 99 ] && break
done
[ "$rc" -eq 0 ] || { echo "ESC in the menu ended with $rc"; cat err1.txt; kill "$pid" 2>/dev/null; exit 1; }
grep -q ZOLTRAX out1.txt || { echo "no banner after ESC"; exit 1; }

# 2. Closing the window switches the machine off.
./zoltrax -l >out2.txt 2>err2.txt &
pid=$!
win=$(find_window "$pid" err2.txt)
sleep 1
"$close_window" "$win"
rc=0
wait_exit "$pid" 10 || rc=$?
[ "$rc" -eq 0 ] || { echo "closing the window ended with $rc"; cat err2.txt; kill "$pid" 2>/dev/null; exit 1; }
echo "window test passed"
