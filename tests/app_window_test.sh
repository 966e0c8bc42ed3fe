#!/bin/bash
# Real-window tests of the viewer under an X server (run through with-xvfb.sh): the window
# and its icon are named gridcaster, the cursor is hidden over it, Escape ends the run, and
# so does a close request from the window manager. Usage: script XCLOSE-BINARY XCURSOR-BINARY
set -euo pipefail
xclose=$1
xcursor=$2
# shellcheck source=child.sh
source "$(dirname "$0")/child.sh"
# From the repository root, so that whatever textures sprites/ holds are loaded.
cd "$SOURCE_DIR"

# start NAME: runs the viewer with its console in $work/NAME.out and .err and prints the
# id of its window once that is on the screen.
start() {
    "$GRIDCASTER" >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) ||
        fail "$1: no window appeared"
}

# finish NAME: waits (generously) for the viewer to end; sets status.
finish() {
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: still running a minute after the request"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
    grep -q "no window is shown" "$work/$1.err" && fail "$1: warned of no window under X"
    return 0
}

# cursor STATE WHERE...: moves the pointer (xdotool mousemove WHERE...) and waits until the
# cursor drawn there is STATE (hidden, or shown).
cursor() {
    local want=$1 got=
    shift
    timeout 60 xdotool mousemove "$@" || fail "cursor: xdotool failed"
    for _ in $(seq 100); do
        got=$("$xcursor") || fail "cursor: xcursor failed"
        [[ $got == "$want"* ]] && return 0
        sleep 0.1
    done
    fail "cursor: $want expected at $*, but $got"
}

# Escape: the last frame's status line ends the output, and there is no quit line. Before
# it, the cursor: hidden over the window, and shown in the screen's corner beside it (the
# server's own, so that a shown cursor is seen).
start escape
[ "$(xdotool getwindowname "$wid")" = gridcaster ] || fail "the window is not titled gridcaster"
icon=$(xprop -id "$wid" WM_ICON_NAME) || fail "xprop failed"
[ "$icon" = 'WM_ICON_NAME(STRING) = "gridcaster"' ] || fail "the window's icon name is not gridcaster: $icon"
cursor hidden --window "$wid" 200 150
cursor shown 639 479
cursor hidden --window "$wid" 1 1
timeout 60 xdotool windowfocus --sync "$wid" key Escape || fail "escape: xdotool failed"
finish escape
out=$(cat "$work/escape.out")
[[ $out =~ $'\n'$STATUS_LINE$ ]] || fail "escape: the output does not end with a status line"
grep -q "User-requested quit" "$work/escape.out" && fail "escape: printed the quit line"

# Closing the window: one quit line on a line of its own, then the status line of the frame
# in which the request came; the log holds no empty line.
start close
"$xclose" "$wid" || fail "close: xclose failed"
finish close
out=$(cat "$work/close.out")
[[ $out =~ (^|$'\n')User-requested\ quit$'\n'$STATUS_LINE$ ]] ||
    fail "close: the output does not end with the quit line and a status line"
grep -qx '' "$work/close.out" && fail "close: an empty line in the log"
[ "$(grep -c "User-requested quit" "$work/close.out")" -eq 1 ] || fail "close: not one quit line"
[ "$(tail -c 1 "$work/close.out" | od -An -c | tr -d ' ')" != '\n' ] ||
    fail "close: a line break after the last status line"

echo "the window is titled gridcaster, and so is its icon; the cursor is hidden over it; escape and close both end the run with status 0"
