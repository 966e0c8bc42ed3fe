#!/bin/bash
# The viewer on a terminal (a pseudo-terminal from script, TERM=xterm-256color) loses its X
# server during the run: it ends with status 1, back on the main screen, where the X library's
# message shows. Run through with-xvfb.sh, which gives XVFB_PID.
set -euo pipefail
: "${GRIDCASTER:?}" "${SOURCE_DIR:?}" "${XVFB_PID:?}"
# shellcheck source=child.sh
source "$(dirname "$0")/child.sh"
child_show() { od -c "$work/terminal" | tail -n 20; }
cd "$SOURCE_DIR"

TERM=xterm-256color script -qefc "$GRIDCASTER" /dev/null >"$work/terminal" </dev/null &
pid=$!
# Running on the alternate screen: a few frames drawn.
waited=0
until [ "$(grep -ao $'\e\\[H\e\\[2J' "$work/terminal" | wc -l)" -ge 3 ]; do
    [ "$waited" -lt 600 ] || fail "no frames within a minute"
    kill -0 "$pid" 2>/dev/null || fail "the viewer ended before drawing"
    sleep 0.1
    waited=$((waited + 1))
done
kill "$XVFB_PID"
status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "still running a minute after the display went"
wait "$pid" || status=$?
pid=
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
# The main screen comes back, and the X library's message is written there, after it.
after=$(LC_ALL=C sed -n $'s/.*\e\\[?1049l//p' "$work/terminal" | tr -d '\r')
# Xlib words it as "X connection to :N broken ..." or "XIO:  fatal IO error ... on X server".
[[ $after == *"X connection to"* || $after == *"XIO:"* ]] ||
    fail "the X library's message is not on the main screen"
echo "a lost display ends the run with status 1, its message on the main screen"
