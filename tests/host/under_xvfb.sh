#!/usr/bin/env bash
# Runs a command on a virtual X server of its own:
#   under_xvfb.sh [--screen=WIDTHxHEIGHT] COMMAND...   (default 1280x1024)
set -euo pipefail
screen=1280x1024
case "${1:-}" in --screen=*) screen=${1#--screen=}; shift ;; esac
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=":$(head -1 "$work/display")" "$@"
