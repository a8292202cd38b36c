#!/usr/bin/env bash
# Focus loss pauses the whole machine: while the window is in the background
# two F12 shots of the animated main menu a second apart are the same and
# the title says so; with the focus back the menu moves again. With
# --no-pause-on-focus-loss it moves on in the background. Without a window
# manager the focus goes to no window at all; under one (which would give it
# back to the game) another program's window is activated, and minimising
# the window pauses it too. Run it on the display of
# tests/host/window/under_xvfb.sh [--wm=NAME].
#   window_focus_test.sh PROGRAM BOOK DROP_FOCUS OTHER_WINDOW
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$1" "$2"
drop_focus=$(realpath "$3")
other=$(realpath "$4")

# The focus leaves the game's window.
focus_away() {
    if [ -n "$window_manager" ]; then
        [ -n "${other_id:-}" ] || other_id=$(other_window "$other")
        focus "$other_id"
    else
        "$drop_focus"
    fi
}

# Paused: the title says so and the picture stands still for a second.
stands_still() {  # window, error file, what paused it
    local a b
    wait_for 10 title_is "$1" "ZOLTRAX - paused" || fail "$3: the title does not say paused" "$2"
    a=$(shot "$1" "$2")
    sleep 1  # the time that must pass without a change
    b=$(shot "$1" "$2")
    same_picture "$a" "$b" || fail "$3: the machine ran on"
}

# Running again: the title is the plain one and the menu moves.
runs_again() {  # window, error file, what resumed it
    wait_for 10 title_is "$1" "ZOLTRAX" || fail "$3: the title still says paused" "$2"
    wait_for 10 moving "$1" "$2" || fail "$3: the menu did not move again" "$2"
}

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
focus "$win"
wait_for 30 moving "$win" err.txt || fail "the main menu does not move" err.txt

focus_away
stands_still "$win" err.txt "in the background"
focus "$win"
runs_again "$win" err.txt "with the focus back"

if [ -n "$window_manager" ]; then
    xdotool windowminimize --sync "$win"
    stands_still "$win" err.txt "minimised"
    focus "$win"
    runs_again "$win" err.txt "restored"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true  # its lock on the record book goes with it

./zoltrax -l --no-pause-on-focus-loss >out2.txt 2>err2.txt &
pid=$!
win=$(find_window "$pid" err2.txt)
focus "$win"
wait_for 30 moving "$win" err2.txt || fail "the main menu does not move" err2.txt
focus_away
wait_for 10 moving "$win" err2.txt || fail "with --no-pause-on-focus-loss the menu stopped in the background" err2.txt
title_is "$win" "ZOLTRAX" || fail "with --no-pause-on-focus-loss the title says paused"
kill "$pid"
echo "window focus test${window_manager:+ under $window_manager} passed"
