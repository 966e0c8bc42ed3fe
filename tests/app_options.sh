#!/bin/bash
# The viewer's arguments, without a display: --help and --version answer on stdout with
# status 0 and open no window; anything else is refused with one line that names it and
# points at --help, status 2.
# Usage: app_options.sh VERSION   (GRIDCASTER from the environment)
set -euo pipefail
version=$1
# shellcheck source=child.sh
source "$(dirname "$0")/child.sh"

# args STATUS STDOUT-REGEX STDERR-REGEX ARG...: runs the viewer with ARG... and no display.
args() {
    local want=$1 out=$2 err=$3 status=0
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$GRIDCASTER" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$want" ] || fail "$*: exit status $status, expected $want"
    [[ $(cat "$work/out") =~ ^$out$ ]] || fail "$*: unexpected stdout"
    [[ $(cat "$work/err") =~ ^$err$ ]] || fail "$*: unexpected stderr"
}

v=${version//./\\.}
args 0 "gridcaster $v" "" --version
# The usage: what it is, the keys, the environment, where the textures are, the manual.
args 0 "gridcaster $v: a first-person view .*Keys: Left and Right turn.*Environment:.*DISPLAY.*SDL_VIDEODRIVER.*SDL12COMPAT_WINDOW_SCALING.*GRIDCASTER_SIMD.*Textures: wA\.bmp \.\.\. wZ\.bmp, from sprites/ .*otherwise from $SOURCE_DIR/sprites/.*man gridcaster" "" --help
[ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "--help: no final line break"
refused="gridcaster: no such argument '%s': gridcaster takes none, or --help or --version \(see gridcaster --help\)"
# shellcheck disable=SC2059
for arg in -h --HELP --help= foo ''; do
    args 2 "" "$(printf "$refused" "$arg")" "$arg"
done
args 2 "" "gridcaster: unexpected argument 'extra' after '--help': see gridcaster --help" --help extra
echo "--help and --version answer without a display; other arguments are refused with status 2"
