#!/usr/bin/env bash
# Focus loss pauses the whole machine: while the window is in the background
# two F12 shots of the animated main menu a second apart are the same and
# the title says so; with the focus back the menu moves again. With
# --no-pause-on-focus-loss it moves on in the background. Run it on the
# display of tests/host/under_xvfb.sh.
#   window_focus_test.sh PROGRAM BOOK DROP_FOCUS
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$1" "$2"
drop_focus=$(realpath "$3")

# Two shots differ once the menu is up and moving.
moving() {  # window, error file
    local a b
    a=$(shot "$1" "$2")
    b=$(shot "$1" "$2")
    ! same_picture "$a" "$b"
}

./zoltrax -l >out.txt 2>err.txt &
pid=$!
win=$(find_window "$pid" err.txt)
xdotool windowfocus --sync "$win"
wait_for 30 moving "$win" err.txt || fail "the main menu does not move" err.txt

"$drop_focus"
wait_for 10 title_is "$win" "ZOLTRAX - paused" || fail "the title does not say paused" err.txt
a=$(shot "$win" err.txt)
sleep 1  # the time that must pass without a change
b=$(shot "$win" err.txt)
same_picture "$a" "$b" || fail "the machine ran on in the background"

xdotool windowfocus --sync "$win"
wait_for 10 title_is "$win" "ZOLTRAX" || fail "the title still says paused" err.txt
wait_for 10 moving "$win" err.txt || fail "the menu did not move again with the focus back" err.txt
kill "$pid"

./zoltrax -l --no-pause-on-focus-loss >out2.txt 2>err2.txt &
pid=$!
win=$(find_window "$pid" err2.txt)
xdotool windowfocus --sync "$win"
wait_for 30 moving "$win" err2.txt || fail "the main menu does not move" err2.txt
"$drop_focus"
wait_for 10 moving "$win" err2.txt || fail "with --no-pause-on-focus-loss the menu stopped in the background" err2.txt
title_is "$win" "ZOLTRAX" || fail "with --no-pause-on-focus-loss the title says paused"
kill "$pid"
echo "window focus test passed"
