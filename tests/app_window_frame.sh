#!/bin/bash
# The real window under a private X server equals, pixel for pixel in RGB, the start frame
# drawn in-process, and holding the up arrow changes it. With SCALE (from 2), the window is
# scaled by the SDL 1.2 layer with its nearest-pixel method, as `make run SCALE=N` does, and
# shows the same frame with each pixel drawn as an N x N block. On a SCREEN (WIDTHxHEIGHT,
# 1280x1024 by default) too small for that window, the viewer scales by the largest whole
# number that fits instead and says so in one line on stderr; otherwise stderr stays empty.
# FROM is where the viewer is started: the repository root (root, the default), an empty
# folder (elsewhere: it reads the source tree's textures), or / after an install into a
# prefix that was then moved (installed: it reads the moved prefix's); its report lines must
# name those files.
# Usage: app_window_frame.sh FRAME-DUMP [SCALE [SCREEN [FROM]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${GC_WINDOW_FRAME_INNER:-}" ]; then
    export GC_WINDOW_FRAME_INNER=1
    [ "${2:-1}" -gt 1 ] && export GC_XVFB_SCREEN=${3:-1280x1024}x24
    exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi
frame_dump=$1
asked=${2:-1}
screen=${3:-1280x1024}
screen_w=${screen%x*}
screen_h=${screen#*x}
scale=$asked
while [ "$scale" -gt 1 ] && { [ $((400 * scale)) -gt "$screen_w" ] || [ $((300 * scale)) -gt "$screen_h" ]; }; do
    scale=$((scale - 1))
done
from=${4:-root}
# shellcheck source=child.sh
source "$here/child.sh"
child_show() {
    for f in "$work"/*.out "$work"/*.err; do
        [ -e "$f" ] || continue
        echo "--- $f"
        tail -n 20 "$f"
        echo
    done
}

width=$((400 * scale))
height=$((300 * scale))
pixels=$((width * height * 3))

# The expected picture: the PPM's last 400 x 300 x 3 bytes are its RGB pixels, each then
# repeated as a scale x scale block.
"$frame_dump" "$SOURCE_DIR" "$work/expected.ppm" >"$work/dump.out" 2>"$work/dump.err" ||
    fail "frame_dump failed"
tail -c $((400 * 300 * 3)) "$work/expected.ppm" >"$work/frame.rgb"
if [ "$scale" -eq 1 ]; then
    cp "$work/frame.rgb" "$work/expected.rgb"
else
    convert -size 400x300 -depth 8 "rgb:$work/frame.rgb" -sample "${width}x${height}!" \
        -depth 8 "rgb:$work/expected.rgb" || fail "cannot scale the expected frame"
fi
[ "$(stat -c %s "$work/expected.rgb")" -eq "$pixels" ] || fail "the expected frame has the wrong size"

# The viewer, and the folder its textures must come from: the same files as in-process.
binary=$GRIDCASTER
case "$from" in
root)
    cd "$SOURCE_DIR"
    textures=sprites
    ;;
elsewhere)
    mkdir "$work/empty"
    cd "$work/empty"
    textures=$SOURCE_DIR/sprites
    ;;
installed)
    # The executable lies in the build folder.
    cmake --install "$(dirname "$GRIDCASTER")" --prefix "$work/installed" >"$work/install.out" ||
        fail "cmake --install failed"
    mv "$work/installed" "$work/moved"
    prefix=$(cd "$work/moved" && pwd -P)
    binary=$prefix/bin/gridcaster
    textures=$prefix/share/gridcaster/sprites
    cd /
    ;;
*) fail "unknown FROM $from" ;;
esac
if [ "$asked" -gt 1 ]; then
    export SDL12COMPAT_WINDOW_SCALING=$asked SDL12COMPAT_SCALE_METHOD=nearest
fi
"$binary" >"$work/viewer.out" 2>"$work/viewer.err" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) ||
    fail "no window appeared"

shot() {
    import -window "$wid" -depth 8 "rgb:$work/shot.rgb" 2>"$work/import.err" &&
        [ "$(stat -c %s "$work/shot.rgb")" -eq "$pixels" ]
}

# The window may show before its first frame is flipped; no key is held, so every frame
# shows the start pose. Waits generously (a minute) for the first.
same=no
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    if shot && cmp -s "$work/shot.rgb" "$work/expected.rgb"; then
        same=yes
        break
    fi
    sleep 0.1
done
if [ "$same" != yes ]; then
    shot || fail "no screenshot of the window: $(cat "$work/import.err")"
    differing=$(compare -metric AE -size "${width}x${height}" -depth 8 "rgb:$work/shot.rgb" \
        "rgb:$work/expected.rgb" null: 2>&1 || true)
    fail "the window never showed the in-process start frame at scale $scale ($differing pixels differ)"
fi

# The report lines name the files read, all 26 of them.
reports=$(grep -cE ' [0-9]+ div [1-4]=[0-9]+$' "$work/viewer.out" || true)
[ "$reports" -eq 26 ] || fail "$reports report lines, expected 26"
for letter in {A..Z}; do
    grep -qxF "$textures/w$letter.bmp 384 div 3=128" "$work/viewer.out" ||
        fail "no report line for $textures/w$letter.bmp"
done

# The scale line is written before the window opens.
if [ "$scale" -lt "$asked" ]; then
    printf '%s\n' "gridcaster: SDL12COMPAT_WINDOW_SCALING=$asked asks for a window of" \
        "$((400 * asked)) x $((300 * asked)), which does not fit the $screen_w x $screen_h" \
        "screen: scaled by $scale instead" | paste -sd ' ' >"$work/expected.err"
    cmp -s "$work/viewer.err" "$work/expected.err" ||
        fail "stderr is not the one line $(cat "$work/expected.err"): $(cat "$work/viewer.err")"
else
    [ ! -s "$work/viewer.err" ] || fail "stderr is not empty: $(cat "$work/viewer.err")"
fi

# Holding the up arrow walks the camera towards the void block.
timeout 60 xdotool mousemove --window "$wid" 200 150 windowfocus --sync "$wid" keydown Up ||
    fail "xdotool could not press the up arrow"
changed=no
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    if shot && ! cmp -s "$work/shot.rgb" "$work/expected.rgb"; then
        changed=yes
        break
    fi
done
xdotool keyup Up || true
[ "$changed" = yes ] || fail "the picture did not change while the up arrow was held"

xdotool key Escape 2>/dev/null || true
echo "the window showed the in-process start frame at scale $scale (asked $asked on $screen_w x $screen_h), started from $from, and holding the up arrow changed it"
