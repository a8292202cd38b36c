#!/usr/bin/env bash
# The window shows the game's own picture after the screen has been brought
# up to date line by line: from the animated main menu down to RECORD and
# into the record list, the X window's picture must be the game's F12 shot
# at scale 2, with each renderer (the one the window chooses, and OpenGL
# named in SDL_RENDER_DRIVER). Run it on the display of
# tests/host/window/under_xvfb.sh --screen=1920x1080 (scale 2 fits).
#   window_picture_test.sh PROGRAM BOOK
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$1" "$2"

# A tap: pressed and let go at once, the window holds the key for the few
# retraces the menus sense, and the next comes a while after. (A key held
# for a time on the host's clock can run on under load into the menu's
# repeat, past RECORD to EXIT.)
tap() { xdotool key "$1"; sleep 0.3; }
# The main menu moves: two shots in a row differ.
moving() {  # window, error file
    local a b
    a=$(shot "$1" "$2")
    b=$(shot "$1" "$2")
    ! same_picture "$a" "$b"
}
# The record list stands still: two shots in a row are the same.
standing() {  # window, error file
    local a b
    a=$(shot "$1" "$2")
    b=$(shot "$1" "$2")
    same_picture "$a" "$b" && echo "$b" >still.name
}
for renderer in chosen opengl; do
    if [ "$renderer" = chosen ]; then
        ./zoltrax -l --scale=2 >"$renderer.out" 2>"$renderer.err" &
    else
        SDL_RENDER_DRIVER=$renderer ./zoltrax -l --scale=2 >"$renderer.out" 2>"$renderer.err" &
    fi
    pid=$!
    win=$(find_window "$pid" "$renderer.err")
    focus "$win"
    # The menu is up once it moves (keys typed while it starts are dropped).
    wait_for 30 moving "$win" "$renderer.err" || fail "$renderer: the main menu does not move" "$renderer.err"
    tap Down
    tap z
    # Each try takes the still picture anew, so a late frame cannot stand in it.
    grab() {
        standing "$win" "$renderer.err" || return 1
        convert "$(cat still.name)" -filter point -resize 200% expected.png
        import -window "$win" window.png && same_picture window.png expected.png
    }
    wait_for 30 grab || fail "$renderer: the window's picture is not the game's shot at scale 2" "$renderer.err"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
echo "window picture test passed"
