#!/bin/bash
# The real window's presentation under a private X server: by default the viewer asks SDL for
# its software presentation and runs on one thread; a user's own SDL_RENDER_DRIVER=opengl or
# SDL_FRAMEBUFFER_ACCELERATION=1 wins on its own, and SDL's OpenGL renderer brings its
# threads. Usage: app_window_presentation.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${GC_PRESENTATION_INNER:-}" ]; then
    export GC_PRESENTATION_INNER=1
    exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi
# shellcheck source=child.sh
source "$here/child.sh"

# threads NAME [VARIABLE=VALUE...]: runs the viewer with that environment until it has
# shown ten frames, prints its thread count, and ends it with Escape.
threads() {
    local name=$1
    shift
    (cd "$SOURCE_DIR" && exec env "$@" "$GRIDCASTER") >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    local wid
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) ||
        fail "$name: no window appeared"
    local waited=0
    while [ "$(grep -cE "^$STATUS_LINE" "$work/$name.out")" -lt 10 ]; do
        [ "$waited" -lt 600 ] || fail "$name: fewer than ten frames in a minute"
        sleep 0.1
        waited=$((waited + 1))
    done
    count=$(awk '$1 == "Threads:" { print $2 }' "/proc/$pid/status")
    timeout 60 xdotool windowfocus --sync "$wid" key Escape || fail "$name: xdotool failed"
    local status=0
    timeout 60 tail --pid "$pid" -f /dev/null || fail "$name: still running after Escape"
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$name: exit status $status"
}

# Neither variable from the caller's environment: the default is what is tested.
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

threads software
[ "$count" -eq 1 ] || fail "by default the viewer runs $count threads, not 1"
echo "one thread by default"

# Each variable set alone by the user wins over the viewer's choice of the other: SDL's
# OpenGL renderer then brings its threads.
for setting in SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1; do
    threads "${setting%%=*}" "$setting"
    [ "$count" -gt 1 ] ||
        fail "with the user's $setting the viewer runs $count thread(s), as without OpenGL"
    echo "$count threads with the user's $setting"
done
