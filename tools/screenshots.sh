#!/bin/bash
# Takes the README's pictures from the real window under a private X server: the start view
# (docs/start.png), a view from inside the lettered enclosure (docs/enclosure.png), and the
# walk between them, a turn and the way into the enclosure, as an animated GIF (docs/walk.gif);
# then the web page with one column explained (docs/explain.png), in headless Chromium.
#
# Usage: tools/screenshots.sh [BUILD-DIR]   (default: build; the viewer must be built, and
# the web build with make web)
#
# The camera moves only by keys, a fixed step per frame, so the script counts frames: with
# standard output not a terminal, each frame from the second on ends the status line before
# it with a line break, right after its pause.
# Each key goes down and up early in the viewer's 30 ms pause, so it is held for an exact
# number of frames, and the pose, and with it the picture, is the same on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

# Exit status of one attempt that lost the frame count (a busy machine); it is retried.
late=3

if [ -z "${GC_SCREENSHOTS_INNER:-}" ]; then
    export GC_SCREENSHOTS_INNER=1
    for attempt in 1 2 3 4 5; do
        status=0
        bash "$root/tests/with-xvfb.sh" bash "$0" "$build" || status=$?
        [ "$status" -ne "$late" ] && exit "$status"
        echo "screenshots: a key event went out late (attempt $attempt); trying again" >&2
    done
    exit 1
fi

work=$(mktemp -d)
pid=
recorder=
cleanup() {
    if [ -n "$recorder" ]; then kill "$recorder" 2>/dev/null || true; fi
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "screenshots: $*" >&2
    if [ -s "$work/viewer.err" ]; then cat "$work/viewer.err" >&2; fi
    exit 1
}

# stamp: sets T to the time in microseconds, from the shell's own clock.
T=0
stamp() {
    local t=${EPOCHREALTIME/[.,]/}
    T=$((10#$t))
}

# A pipe nobody writes to: reading it with a timeout is a pause without a new process.
mkfifo "$work/idle"
exec 4<>"$work/idle"
pause() {
    read -r -t "$1" -u 4 _ || true
}

# The viewer, started from the repository root so that sprites/ is found. Its console goes
# through a pipe that this script reads line by line as the viewer writes it.
mkfifo "$work/console"
cd "$root"
"$build/gridcaster" >"$work/console" 2>"$work/viewer.err" &
pid=$!
exec 3<"$work/console"

# seen: frames finished so far: the first frame, then one per line break after the texture
# report lines.
# boundary_at: when the line break of frame "seen" was read, if it was waited for.
seen=1
boundary_at=0
next_line() {
    local line start
    stamp
    start=$T
    IFS= read -r -u 3 line || fail "the viewer has ended"
    if [[ "$line" == *" div "* ]]; then return; fi
    seen=$((seen + 1))
    # A line that was already waiting in the pipe says nothing about when it was written.
    stamp
    if [ $((T - start)) -gt 2000 ]; then boundary_at=$T; else boundary_at=0; fi
}

# wait_for N: waits until N frames have finished.
wait_for() {
    while [ "$seen" -lt "$1" ]; do next_line; done
}

wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) ||
    fail "no window appeared"
timeout 60 xdotool mousemove --window "$wid" 200 150 windowfocus --sync "$wid" ||
    fail "cannot focus the window"

# One xdotool reads commands from a pipe, since starting one per key takes longer than a
# frame. After each key event it reports the pointer, which shows the event has gone out.
coproc XDO { xdotool - 2>&1; }

# send N ACTION KEY: presses or releases KEY just after frame N has finished. The viewer
# reads its events right after writing a status line and then pauses 30 ms, so an event
# sent in that pause is read at the start of frame N + 2.
send() {
    wait_for "$1"
    [ "$seen" -eq "$1" ] && [ "$boundary_at" -gt 0 ] || exit "$late"
    # A little later still, in case the viewer was held up between its status line and
    # reading its events.
    pause 0.004
    local reply
    printf '%s --delay 0 %s\ngetmouselocation\n' "$2" "$3" >&"${XDO[1]}"
    IFS= read -r -t 10 -u "${XDO[0]}" reply || fail "xdotool did not answer"
    case "$reply" in
    x:*) ;;
    *) fail "xdotool: $reply" ;;
    esac
    stamp
    [ $((T - boundary_at)) -lt 20000 ] || exit "$late"
}

# hold KEY N: holds KEY for exactly N frames, starting at the next frame boundary that
# the script sees as it happens.
hold() {
    # Skips the lines that piled up meanwhile, up to one that the script waited for.
    next_line
    while [ "$boundary_at" -eq 0 ]; do next_line; done
    local first=$((seen + 1))
    send "$first" keydown "$1"
    send $((first + $2)) keyup "$1"
}

# shot FILE: grabs the window once the frame after next has been drawn; no key changes
# meanwhile, so it shows the pose the keys left.
shot() {
    wait_for $((seen + 2))
    import -window "$wid" -strip -define png:exclude-chunks=date,time "png:$1" ||
        fail "cannot grab the window"
}

mkdir -p "$root/docs"

# The start pose: (1.5, 1.5) looking along +x at the void block.
wait_for 3
shot "$root/docs/start.png"

# record: grabs the window over and over, about ten times a second, into $work/walk/ until
# $work/walk/stop exists. It runs beside the key schedule, so the frames it catches vary
# a little from run to run; the key schedule, and so the walk, does not.
record() {
    local n=0
    while [ ! -e "$work/walk/stop" ]; do
        import -window "$wid" -depth 8 "miff:$work/walk/$(printf %05d "$n").miff" 2>/dev/null &&
            n=$((n + 1))
        pause 0.06
    done
}
mkdir "$work/walk"
stamp
walk_start=$T
record &
recorder=$!

# Into the enclosure: 13.5 cells along +x, a quarter turn, 13 cells along +y to (15, 14.5),
# then a turn to heading 315, which looks into its far corner across six lettered walls.
hold Up 135
hold Right 18
hold Up 130
hold Left 27

touch "$work/walk/stop"
wait "$recorder" || true
recorder=
stamp
walk_frames=$(find "$work/walk" -name '*.miff' | wc -l)
[ "$walk_frames" -gt 0 ] || fail "no frame of the walk was recorded"
# Each frame is shown for the walk's length over the frames caught, in hundredths of a
# second, so the GIF plays at about the walk's own speed; the last one rests for two seconds.
delay=$(((T - walk_start) / walk_frames / 10000))
convert -delay "$delay" "$work"/walk/*.miff -delay 200 "$(find "$work/walk" -name '*.miff' | sort | tail -n 1)" \
    -loop 0 -layers OptimizePlus "$root/docs/walk.gif" || fail "cannot write docs/walk.gif"

shot "$root/docs/enclosure.png"

printf 'key Escape\n' >&"${XDO[1]}"
while IFS= read -r -u 3 _; do :; done
wait "$pid" 2>/dev/null || true
pid=
echo "wrote docs/start.png, docs/walk.gif ($walk_frames frames) and docs/enclosure.png"

# The web page explaining one column (docs/explain.png): headless Chromium on the site of
# make web, driven by puppeteer-core from npm ci's node_modules.
site="$root/build-web/site"
[ -f "$site/gridcaster.wasm" ] || fail "docs/explain.png needs the web build: run make web"
[ -d "$root/node_modules/puppeteer-core" ] ||
    fail "docs/explain.png needs puppeteer-core: run scripts/install-deps check (it runs npm ci)"
command -v chromium >/dev/null || fail "docs/explain.png needs chromium: run scripts/install-deps check"
(cd "$root" && node tools/page_screenshot.js "$site" docs/explain.png) ||
    fail "cannot take the page's picture"
