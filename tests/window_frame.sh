#!/bin/bash
# The real window under a private X server equals, pixel for pixel in RGB, the start frame
# drawn in-process, and holding the up arrow changes it. Usage: window_frame.sh FRAME-DUMP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${GC_WINDOW_FRAME_INNER:-}" ]; then
    export GC_WINDOW_FRAME_INNER=1
    exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi
frame_dump=$1
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.out "$work"/*.err; do
        [ -e "$f" ] || continue
        echo "--- $f" >&2
        tail -n 20 "$f" >&2
        echo >&2
    done
    exit 1
}

pixels=$((400 * 300 * 3))

# The expected picture: the PPM's last 400 x 300 x 3 bytes are its RGB pixels.
"$frame_dump" "$SOURCE_DIR" "$work/expected.ppm" >"$work/dump.out" 2>"$work/dump.err" ||
    fail "frame_dump failed"
tail -c "$pixels" "$work/expected.ppm" >"$work/expected.rgb"

# The viewer, from the repository root so that sprites/ loads as in the in-process frame.
cd "$SOURCE_DIR"
"$GRIDCASTER" >"$work/viewer.out" 2>"$work/viewer.err" &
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
    differing=$(compare -metric AE -size 400x300 -depth 8 "rgb:$work/shot.rgb" \
        "rgb:$work/expected.rgb" null: 2>&1 || true)
    fail "the window never showed the in-process start frame ($differing pixels differ)"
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
echo "the window showed the in-process start frame, and holding the up arrow changed it"
