#!/bin/bash
# On an 8-bit display (a private X server at 8 bits per pixel) SDL cannot open the window, in
# the software presentation as in SDL's OpenGL one: the viewer exits with status 1 and one
# line naming the step and SDL's error. Usage: app_window_8bit.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${GC_8BIT_INNER:-}" ]; then
    export GC_8BIT_INNER=1 GC_XVFB_SCREEN=640x480x8
    exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi
# shellcheck source=child.sh
source "$here/child.sh"
cd "$SOURCE_DIR"
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
for driver in software opengl; do
    # The software presentation is the viewer's own default; OpenGL is the user's choice.
    choice=()
    [ "$driver" = opengl ] && choice=(SDL_RENDER_DRIVER=opengl)
    status=0
    env "${choice[@]}" timeout 60 "$GRIDCASTER" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$driver: exit status $status, expected 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^gridcaster: SDL_SetVideoMode failed: .' "$work/err" ||
        fail "$driver: not one line naming SDL_SetVideoMode and SDL's error"
done
echo "status 1 in both presentations: $(cat "$work/err")"
