# Helpers of the window tests (sourced): a scratch folder with the program and
# its record book, and waits for conditions, each with a time-out.
# Usage: source window_lib.sh PROGRAM BOOK
program=$(realpath "$1")
book=$(realpath "$2")
work=$(mktemp -d)
# The other windows, if any were opened, go with the scratch folder.
leave() {
    if [ -f "$work/other.pid" ]; then
        # shellcheck disable=SC2046
        kill $(cat "$work/other.pid") 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap leave EXIT
cp "$program" "$work/zoltrax"
cp "$(dirname "$program")/zoltrax-window.so" "$work/"  # the window's shared object, beside the program
cp "$book" "$work/zolt.dat"
export XDG_CONFIG_HOME="$work/config"  # the key map made on first start goes here
cd "$work"
window_manager=${WINDOW_MANAGER:-}  # its name, as tests/host/window/under_xvfb.sh --wm=NAME started it

# wait_for SECONDS COMMAND...: polls COMMAND every tenth of a second until it
# succeeds (0) or the time is up (1).
wait_for() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

fail() {  # message, then the program's error file if named
    echo "$1" >&2
    [ -n "${2:-}" ] && [ -f "$2" ] && cat "$2" >&2
    exit 1
}

# The window of the running program: its id once it is there, a minute at
# most for a loaded or sanitized build.
find_window() {  # pid, its error file
    local win
    for _ in $(seq 600); do
        win=$(xdotool search --all --pid "$1" --name '^ZOLTRAX' 2>/dev/null | head -1 || true)
        [ -n "$win" ] && { echo "$win"; return 0; }
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    fail "the window did not open; the program said:" "$2"
}

wait_exit() {  # pid, seconds; gives the exit code, 99 when it did not end
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
    return 99
}

title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

# The window's place and size on the screen (its inside, without a window
# manager's frame): X Y WIDTH HEIGHT. xwininfo gives the place on the
# screen also when a window manager has put the window into its frame.
window_box() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {if (h == "") exit 1; print x, y, w, h}'
}

geometry_is() {  # window, WIDTHxHEIGHT, optionally X,Y
    local box x y w h
    box=$(window_box "$1") || return 1
    read -r x y w h <<<"$box"
    [ "${w}x${h}" = "$2" ] && { [ -z "${3:-}" ] || [ "$x,$y" = "$3" ]; }
}

window_place() {  # window: X,Y
    local x y w h
    read -r x y w h <<<"$(window_box "$1")"
    echo "$x,$y"
}

# The window with its frame (the window manager's _NET_FRAME_EXTENTS: left,
# right, top, bottom; none without one) inside a WIDTHxHEIGHT area at the
# screen's top left. Under a window manager the frame must be known.
framed_within() {  # window, WIDTHxHEIGHT
    local x y w h left=0 right=0 top=0 bottom=0 extents
    read -r x y w h <<<"$(window_box "$1")"
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    if [ -n "$extents" ]; then
        IFS=, read -r left right top bottom <<<"$extents"
    elif [ -n "$window_manager" ]; then
        return 1
    fi
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
        [ $((x + w + right)) -le "${2%x*}" ] && [ $((y + h + bottom)) -le "${2#*x}" ]
}

# Another program's window (tests/host/window/tools/x11_other_window.c) with the
# given options; gives its id once it is mapped. It stays until the test
# ends.
other_window() {  # tool, options...
    local tool=$1
    shift
    rm -f other.id
    "$tool" "$@" >other.id &
    echo $! >>other.pid
    wait_for 10 test -s other.id || fail "the other window did not open"
    cat other.id
}

# The keyboard focus to a window: under a window manager it is asked to
# activate it, as a click would; without one the focus is set directly.
focus() {  # window
    if [ -n "$window_manager" ]; then
        # A window the manager has not taken in yet cannot be activated: try
        # until it is the active one.
        # (ids compared as numbers: xdotool gives decimal, X tools hex)
        activated() {
            local active
            xdotool windowactivate "$1" 2>/dev/null || return 1
            active=$(xdotool getactivewindow 2>/dev/null) && [ "$((active))" -eq "$(($1))" ] && return 0
            # A manager that turns the request down still lets the focus be set.
            xdotool windowfocus "$1" 2>/dev/null && active=$(xdotool getwindowfocus 2>/dev/null) &&
                [ "$((active))" -eq "$(($1))" ]
        }
        wait_for 20 activated "$1" || fail "the window $1 could not be activated"
    else
        xdotool windowfocus --sync "$1"
    fi
}

# shot WINDOW ERRORFILE: F12 sent to the window (focused or not); waits for
# the program to say it saved the file, then gives its name.
saved_more_than() { [ "$(grep -c 'screenshot saved as' "$1" || true)" -gt "$2" ]; }
shot() {
    local before name
    before=$(grep -c 'screenshot saved as' "$2" || true)
    xdotool key --window "$1" F12
    wait_for 20 saved_more_than "$2" "$before" || fail "F12 wrote no screenshot" "$2"
    name=$(grep 'screenshot saved as' "$2" | tail -1 | sed 's/.*saved as //')
    echo "$name"
}

same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
