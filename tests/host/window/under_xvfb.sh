#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, optionally with a window
# manager that owns the screen before the command starts:
#   under_xvfb.sh [--screen=WIDTHxHEIGHT] [--wm=NAME] COMMAND...   (default 1280x1024, no window manager)
# The command finds the window manager's name in WINDOW_MANAGER (empty
# without one).
set -euo pipefail
screen=1280x1024
wm=
while :; do
    case "${1:-}" in
    --screen=*) screen=${1#--screen=}; shift ;;
    --wm=*) wm=${1#--wm=}; shift ;;
    *) break ;;
    esac
done
work=$(mktemp -d)
xvfb_pid='' wm_pid=''
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# A window manager owns the screen once the root window names its check
# window and that window names itself (EWMH's _NET_SUPPORTING_WM_CHECK).
wm_check_window() {  # window (default the root): the check window it names
    local where=(-root)
    [ -n "${1:-}" ] && where=(-id "$1")
    xprop "${where[@]}" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
wm_owns_screen() {
    local check
    check=$(wm_check_window)
    [ -n "$check" ] && [ "$(wm_check_window "$check")" = "$check" ]
}
if [ -n "$wm" ]; then
    command -v "$wm" >/dev/null || { echo "window manager $wm is not installed (./build.sh installs it)"; exit 1; }
    # Its own settings folder: the user's configuration plays no part.
    XDG_CONFIG_HOME="$work/wm-config" "$wm" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do wm_owns_screen && break; kill -0 "$wm_pid" 2>/dev/null || break; sleep 0.1; done
    wm_owns_screen || { echo "$wm did not take the screen"; cat "$work/wm.log"; exit 1; }
fi
WINDOW_MANAGER=$wm "$@"
