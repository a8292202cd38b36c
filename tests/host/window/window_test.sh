#!/usr/bin/env bash
# The window under a virtual X server: it opens, a key sent with xdotool
# reaches the game (ESC in the main menu ends it with 0), F12 writes a
# screenshot, the sound plays (SDL's disk audio driver) and End mutes it,
# closing the window ends the process with 0, without a sound device no
# thread of the sound driver stays but a WAV file still gets the sound, and
# SIGTERM ends the process with 0. Run it on the display of
# tests/host/window/under_xvfb.sh.
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$1" "$2"
close_window=$(realpath "$3")

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
# 1. Keys and the screenshot.
./zoltrax -l >out1.txt 2>err1.txt &
pid=$!
win=$(find_window "$pid" err1.txt)
focus "$win"
png=$(shot "$win" err1.txt)
head -c 8 "$png" | od -An -c | grep -q 'P   N   G' || fail "the screenshot is no PNG"
sounding() { [ -s sound.raw ]; }
wait_for 10 sounding || fail "no sound played" err1.txt
! grep -q "no sound" err1.txt || fail "no sound device" err1.txt
xdotool key End
wait_for 10 title_is "$win" "ZOLTRAX (muted)" || fail "End did not mute" err1.txt
xdotool key End
wait_for 10 title_is "$win" "ZOLTRAX" || fail "End again did not unmute" err1.txt

# One quick tap of ESC (xdotool lets go at once) ends the program from the
# main menu, which the screenshot has shown running.
xdotool key Escape
rc=0
wait_exit "$pid" 20 || rc=$?
[ "$rc" -eq 0 ] || { kill "$pid" 2>/dev/null; fail "ESC in the menu ended with $rc" err1.txt; }
grep -q ZOLTRAX out1.txt || fail "no banner after ESC"

# 2. Closing the window switches the machine off.
./zoltrax -l >out2.txt 2>err2.txt &
pid=$!
win=$(find_window "$pid" err2.txt)
"$close_window" "$win"
rc=0
wait_exit "$pid" 10 || rc=$?
[ "$rc" -eq 0 ] || { kill "$pid" 2>/dev/null; fail "closing the window ended with $rc" err2.txt; }

# 3. Without a sound device the window runs silent, and no thread of the
# sound driver stays behind (ALSA's looks for devices every 5 seconds); the
# sound asked for as a WAV file is still made.
SDL_AUDIODRIVER=alsa AUDIODEV=zoltrax-no-such-device ./zoltrax -l --wav=silent.wav >out3.txt 2>err3.txt &
pid=$!
find_window "$pid" err3.txt >/dev/null
said_no_sound() { grep -q "no sound" err3.txt; }
wait_for 20 said_no_sound || fail "no note of the missing sound device" err3.txt
sound_threads() { grep -h -e '^SDLAudio' -e '^SDLHotplug' /proc/"$pid"/task/*/comm; }
# A thread that looks for devices ends at its next look at the clock.
wait_for 10 eval '! sound_threads >/dev/null' ||
    fail "threads of the sound driver stayed without a device: $(sound_threads)" err3.txt
# More than the header: the samples of the run so far.
wav_header=44
wav_has_sound() { [ "$(stat -c %s silent.wav 2>/dev/null || echo 0)" -gt $wav_header ]; }
wait_for 20 wav_has_sound || fail "no sound in the WAV file without a sound device" err3.txt
# A signal to stop, which SDL's pump gathers though no X event comes,
# switches the machine off.
kill -TERM "$pid"
rc=0
wait_exit "$pid" 10 || rc=$?
[ "$rc" -eq 0 ] || { kill "$pid" 2>/dev/null; fail "SIGTERM ended the window with $rc" err3.txt; }
echo "window test passed"
