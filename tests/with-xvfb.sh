#!/bin/bash
# Runs a command against a private Xvfb server: picks a free display itself (-displayfd),
# exports DISPLAY (and the server's XVFB_PID), and stops it afterwards.
# Usage: with-xvfb.sh command args...
# The screen is 640 x 480 at 24 bits unless GC_XVFB_SCREEN names another (e.g. 1280x1024x24).
set -euo pipefail
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${GC_XVFB_SCREEN:-640x480x24}" -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
# shellcheck disable=SC2317 # run by the trap below
cleanup() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$fifo_dir"
}
trap cleanup EXIT
read -r -t 20 display <"$fifo_dir/display" || { echo "Xvfb did not start:" >&2; cat "$fifo_dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
# For a test that takes the display away under the viewer.
export XVFB_PID=$xvfb_pid
unset SDL_VIDEODRIVER GC_XVFB_SCREEN
status=0
"$@" || status=$?
exit "$status"
