#!/usr/bin/env bash
# The window's size on a screen of WIDTHxHEIGHT: by default the largest whole
# scale that fits, a larger --scale lowered with one line on standard error;
# the window lies on the screen (centred without a window manager; with one,
# the window and its frame inside the work area). Given "fullscreen", also
# F11 there and back: the X screen's picture must be the game's own F12 shot,
# scaled and letterboxed, then the window's size, place and picture come
# back. Given "integer", the program is asked for --scale-mode=integer;
# given "fit=TOOL", the fullscreen picture must instead fill the screen's
# height or width, the shot fitted by TOOL (tools/picture_fit.cpp). Given
# "panel=ROWS" (under a window manager), a panel keeps that many rows at the
# bottom of the screen and the window must fit above it. Run it on the
# display of tests/host/window/under_xvfb.sh --screen=WIDTHxHEIGHT [--wm=NAME].
#   window_screen_test.sh PROGRAM BOOK OTHER_WINDOW WIDTHxHEIGHT FITTING_SCALE TOO_LARGE [fullscreen] [integer|fit=TOOL] [panel=ROWS]
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$1" "$2"
other=$(realpath "$3")
screen=$4 fitting=$5 too_large=$6
shift 6
fullscreen='' panel=0 fit_tool='' mode=()
for word in "$@"; do
    case "$word" in
    fullscreen) fullscreen=1 ;;
    integer) mode=(--scale-mode=integer) ;;
    fit=*) fit_tool=$(realpath "${word#fit=}") ;;
    panel=*) panel=${word#panel=} ;;
    *) fail "unknown case $word" ;;
    esac
done
sw=${screen%x*} sh=${screen#*x}
expected="$((640 * fitting))x$((400 * fitting))"
centre="$(((sw - 640 * fitting) / 2)),$(((sh - 400 * fitting) / 2))"
usable="${sw}x$((sh - panel))"

open() {  # name, options...: starts the program, gives its window
    local name=$1
    shift
    ./zoltrax -l "$@" >"$name.out" 2>"$name.err" &
    echo $! >"$name.pid"
}

open_beside() {  # name, options...: a second copy, in a folder of its own (one copy a book)
    local name=$1
    shift
    mkdir "$name"
    cp zoltrax zoltrax-window.so zolt.dat "$name/"
    (cd "$name" && exec ./zoltrax -l "$@" >"../$name.out" 2>"../$name.err") &
    echo $! >"$name.pid"
}

placed() {  # window: the expected size, on the screen
    if [ -n "$window_manager" ]; then
        geometry_is "$1" "$expected" && framed_within "$1" "$usable"
    else
        geometry_is "$1" "$expected" "$centre"
    fi
}

workarea_is() {  # WIDTHxHEIGHT: the window manager's work area on the first desktop
    [ "$(xprop -root -notype _NET_WORKAREA | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *\([0-9]*\).*/\1x\2/p')" = "$1" ]
}

if [ "$panel" -gt 0 ]; then
    [ -n "$window_manager" ] || fail "a panel needs a window manager"
    other_window "$other" --panel="$panel" >/dev/null
    wait_for 10 workarea_is "$usable" || fail "the panel did not shrink the work area to $usable"
fi

# 1. The default scale, and the window on the screen.
open default "${mode[@]}"
win=$(find_window "$(cat default.pid)" default.err)
wait_for 10 placed "$win" ||
    fail "default scale on $screen: $(window_box "$win"), expected $expected within $usable" default.err
[ ! -s default.err ] || fail "the default scale said something" default.err

# 2. A scale too large is lowered, with one line.
open_beside lowered --scale="$too_large"
win2=$(find_window "$(cat lowered.pid)" lowered.err)
wait_for 10 placed "$win2" ||
    fail "--scale=$too_large on $screen: $(window_box "$win2"), expected $expected within $usable" lowered.err
[ "$(wc -l <lowered.err)" -eq 1 ] && grep -q "^zoltrax: --scale=$too_large .* scale $fitting is used$" lowered.err ||
    fail "--scale=$too_large was not lowered with one line; the program said:" lowered.err
kill "$(cat lowered.pid)"

if [ -n "$fullscreen" ]; then
    # 3. Fullscreen fills the screen; the picture is checked while the
    # machine is paused (the focus taken by a window the screen does not
    # show), so that the menu's animation stands still between the shot and
    # the grab.
    focus "$win"
    place=$(window_place "$win")
    xdotool key F11
    wait_for 10 geometry_is "$win" "$screen" 0,0 || fail "F11 did not fill the screen" default.err
    other_window "$other" --hidden >/dev/null
    wait_for 10 title_is "$win" "ZOLTRAX - paused" || fail "the window did not pause" default.err
    png=$(shot "$win" default.err)
    if [ -n "$fit_tool" ]; then
        convert "$png" -depth 8 rgb:shot.rgb
        read -r fx fy fw fh <<<"$("$fit_tool" "$sw" "$sh" shot.rgb fitted.rgb)"
        [ "$fh" = "$sh" ] || [ "$fw" = "$sw" ] || fail "the fit leaves the picture at ${fw}x$fh on $screen"
        convert -size "$screen" -depth 8 rgb:fitted.rgb expected_full.png
        what="the game's shot fitted at ${fw}x$fh+$fx+$fy"
    else
        full=$(largest=$((sw / 640 < sh / 400 ? sw / 640 : sh / 400)); echo "$largest")
        convert "$png" -filter point -resize "$((100 * full))%" -background black -gravity center \
            -extent "$screen" expected_full.png
        what="the game's shot at scale $full, letterboxed"
    fi
    grab_full() { import -window root screen.png && same_picture screen.png expected_full.png; }
    wait_for 10 grab_full || fail "the fullscreen picture is not $what"

    # 4. And back: the window's size, place and picture.
    xdotool key --window "$win" F11
    wait_for 10 geometry_is "$win" "$expected" "$place" ||
        fail "back from fullscreen: $(window_box "$win"), expected $expected at $place" default.err
    # The F11 may give the window the focus back for a moment, and the menu
    # move on: the window must show the game's own shot of the moment, taken
    # again while the machine stands paused.
    other_window "$other" --hidden >/dev/null
    wait_for 10 title_is "$win" "ZOLTRAX - paused" || fail "the window did not pause again" default.err
    grab_window() {
        png=$(shot "$win" default.err)
        convert "$png" -filter point -resize "$((100 * fitting))%" expected_window.png
        import -window "$win" window.png && same_picture window.png expected_window.png
    }
    wait_for 20 grab_window || fail "back from fullscreen the window's picture is not the game's shot"
fi
kill "$(cat default.pid)"
echo "window screen test on $screen${window_manager:+ under $window_manager} passed"
