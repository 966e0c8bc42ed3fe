#!/bin/bash
# The viewer on an X server (run through with-xvfb.sh) started with standard input or error
# closed: it draws frames, and SIGTERM ends it with status 0 (the X connection must not take
# the closed descriptor, or diagnostics go into it and the viewer waits for X for ever).
set -euo pipefail
: "${GRIDCASTER:?}" "${SOURCE_DIR:?}" "${STATUS_LINE:?}"
# shellcheck source=child.sh
source "$(dirname "$0")/child.sh"
# An empty sprites/: the start-up writes a diagnostic, after the X connection is open.
mkdir "$work/sprites"
cd "$work"

for fd in 0 2; do
    log=$work/closed-$fd.out
    bash -c "exec \"\$@\" $fd<&-" close "$GRIDCASTER" >"$log" 2>"$work/closed-$fd.err" &
    pid=$!
    waited=0
    until [ "$(grep -cE "^$STATUS_LINE" "$log")" -ge 3 ]; do
        [ "$waited" -lt 600 ] || fail "descriptor $fd closed: no frames within a minute"
        kill -0 "$pid" 2>/dev/null || fail "descriptor $fd closed: the viewer ended before drawing"
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -TERM "$pid"
    timeout 60 tail --pid="$pid" -f /dev/null ||
        fail "descriptor $fd closed: still running a minute after SIGTERM"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "descriptor $fd closed: exit status $status"
done
echo "with standard input or error closed at start, the viewer draws and SIGTERM ends it"
