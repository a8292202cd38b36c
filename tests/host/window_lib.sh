# Helpers of the window tests (sourced): a scratch folder with the program and
# its record book, and waits for conditions, each with a time-out.
# Usage: source window_lib.sh PROGRAM BOOK
program=$(realpath "$1")
book=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/zoltrax"
cp "$(dirname "$program")/zoltrax-window.so" "$work/"  # the window's shared object, beside the program
cp "$book" "$work/zolt.dat"
export XDG_CONFIG_HOME="$work/config"  # the key map made on first start goes here
cd "$work"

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

geometry_is() {  # window, WIDTHxHEIGHT, optionally X,Y
    local WIDTH HEIGHT X Y WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    [ "${WIDTH}x${HEIGHT}" = "$2" ] && { [ -z "${3:-}" ] || [ "$X,$Y" = "$3" ]; }
}

window_place() {  # window: X,Y
    local WIDTH HEIGHT X Y WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X,$Y"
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
