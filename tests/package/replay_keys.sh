#!/usr/bin/env bash
# A key script that races a recorded practice race on the first course again
# from the keyboard, to its finish, and then leaves the program through
# EXIT in the main menu.
#   replay_keys.sh REPLAY             the keys up to the race: PRACTICE, the first course
#   replay_keys.sh REPLAY FIRST_TICK  the whole script; FIRST_TICK is the retrace tick
#                                     of the race's first frame (a run of the first form
#                                     with --trace tells it)
# The replay file holds one control byte a frame after its 32-byte header:
# bits 0-5 up, down, left, right, accelerate (Z), brake (X). A race frame is
# two ticks; a key held from the tick before a frame's tick is seen in that
# frame, a key let go is seen one tick later, so keys are let go a tick
# before the others are pressed.
set -euo pipefail
replay=$1
first_tick=${2:-}
header_bytes=32

read -r low high < <(od -An -tu1 -j14 -N2 "$replay")
course=$((low + 256 * high))
[ "$course" = 0 ] || { echo "replay_keys.sh: $replay is a race on course $course, not the first" >&2; exit 1; }

# A key tapped: held six ticks.
tap() { printf '%s %s\n%s\n' "$1" "$2" $(($1 + 6)); }
tap 40 Z
tap 80 Z
[ -n "$first_tick" ] || exit 0

frames=$(($(stat -c %s "$replay") - header_bytes))
od -An -tu1 -v -j$header_bytes "$replay" | tr -s ' ' '\n' | grep -v '^$' | awk -v first="$first_tick" '
    function keys(bits,   k) {
        k = ""
        if (int(bits / 1) % 2) k = k " UP"
        if (int(bits / 2) % 2) k = k " DOWN"
        if (int(bits / 4) % 2) k = k " LEFT"
        if (int(bits / 8) % 2) k = k " RIGHT"
        if (int(bits / 16) % 2) k = k " Z"
        if (int(bits / 32) % 2) k = k " X"
        return k
    }
    {
        bits = $1 % 64
        tick = first + 2 * (NR - 1) - 1
        if (NR == 1) { print tick keys(bits); held = bits; next }
        if (bits == held) next
        kept = 0
        for (b = 1; b < 64; b *= 2) if (int(bits / b) % 2 && int(held / b) % 2) kept += b
        if (kept != held) print (tick - 1) keys(kept)
        if (bits != kept) print tick keys(bits)
        held = bits
    }'
# After the last frame nothing is held; the game books the race, saves and
# shows the course list again. ESC goes back to the main menu, where UP
# moves the cursor from PRACTICE to EXIT.
end=$((first_tick + 2 * frames))
echo "$end"
tap $((end + 600)) ESC
tap $((end + 660)) UP
tap $((end + 700)) Z
