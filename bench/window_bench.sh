#!/bin/bash
# The viewer in a real window under a private Xvfb: CPU time (share of one core), peak
# resident memory and threads over a fixed number of seconds, in SDL's default presentation
# (its OpenGL renderer) and in the software presentation the viewer asks for, alternating
# in the same run, at scale 1 and at scale 2.
#
# Usage: bench/window_bench.sh VIEWER [RESULTS-FILE]
#   GC_WINDOW_SECONDS   seconds measured per run (default 6)
#   GC_WINDOW_ROUNDS    runs of each presentation at each scale (default 3); the median counts
# RESULTS-FILE gets one line per scale and presentation: scale name cpu_percent rss_MB threads.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

if [ -z "${GC_WINDOW_BENCH_INNER:-}" ]; then
    if ! command -v Xvfb >/dev/null; then
        echo "window bench: skipped, Xvfb is not installed (scripts/install-deps bench installs it)"
        exit 0
    fi
    export GC_WINDOW_BENCH_INNER=1
    # Room for the doubled window.
    export GC_XVFB_SCREEN=1280x1024x24
    exec bash "$root/tests/with-xvfb.sh" bash "$0" "$@"
fi

viewer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
results=${2:-/dev/null}
seconds=${GC_WINDOW_SECONDS:-6}
rounds=${GC_WINDOW_ROUNDS:-3}
ticks=$(getconf CLK_TCK)
CHILD_WHO="window bench"
# shellcheck source=../tests/child.sh
source "$root/tests/child.sh"
child_show() {
    for f in "$work"/*.err; do
        [ -s "$f" ] && tail -n 5 "$f"
    done
    return 0
}

# The presentations. SDL's own choice on X11 is its first renderer, OpenGL, with framebuffer
# acceleration: that is what the viewer got before it asked for the software one. The
# viewer's console and SDL's or Mesa's warnings go to files, away from the figures.
presentation_env() {
    case $1 in
    default) echo "SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1" ;;
    software) echo "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0" ;;
    esac
}

# measure NAME SCALE: runs the viewer until its first frame, then measures it for $seconds
# seconds; prints "cpu_percent rss_MB threads".
measure() {
    local name=$1 scale=$2
    # shellcheck disable=SC2046
    (cd "$root" && exec env $(presentation_env "$name") SDL12COMPAT_WINDOW_SCALING="$scale" \
        SDL12COMPAT_SCALE_METHOD=nearest "$viewer") >"$work/viewer.out" 2>"$work/$name.err" &
    pid=$!
    local waited=0
    until grep -qE '^[0-9]+ [0-9]+\.[0-9]{3}' "$work/viewer.out"; do
        kill -0 "$pid" 2>/dev/null || fail "the viewer ended before its first frame"
        [ "$waited" -lt 600 ] || fail "no frame in a minute"
        sleep 0.1
        waited=$((waited + 1))
    done
    local before after
    # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    local rss threads
    rss=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")
    threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$pid/status")
    # SDL turns SIGTERM into a quit request; the viewer ends with status 0.
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the viewer ended with status $status"
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v rss="$rss" -v th="$threads" \
        'BEGIN { printf "%.2f %.1f %d\n", 100 * t / hz / s, rss / 1024, th }'
}

# median FILE COLUMN: the median of a column of numbers.
median() {
    sort -g -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

echo "window bench: ${rounds} runs of ${seconds} s per presentation and scale, under a private Xvfb"
: >"$results"
for scale in 1 2; do
    : >"$work/default.$scale"
    : >"$work/software.$scale"
    for round in $(seq "$rounds"); do
        # Alternating order, so that neither presentation always runs first.
        if [ $((round % 2)) -eq 1 ]; then order="default software"; else order="software default"; fi
        for name in $order; do
            figures=$(measure "$name" "$scale")
            echo "$figures" >>"$work/$name.$scale"
            read -r cpu rss threads <<<"$figures"
            printf 'window bench: %dx %-8s run %d: CPU %5.1f %% of a core, peak RSS %5.1f MB, %d threads\n' \
                "$scale" "$name" "$round" "$cpu" "$rss" "$threads"
        done
    done
    for name in default software; do
        echo "$scale $name $(median "$work/$name.$scale" 1) $(median "$work/$name.$scale" 2) $(median "$work/$name.$scale" 3)" >>"$results"
    done
done

awk '$2 == "default" { c[$1] = $3; m[$1] = $4 } $2 == "software" { sc[$1] = $3; sm[$1] = $4 }
    END { for (k = 1; k <= 2; k++) if (c[k] > 0)
        printf "window bench: %dx medians, software / default: CPU %.1f %% / %.1f %% = %.2f, %s\n",
            k, sc[k], c[k], sc[k] / c[k], sprintf("RSS %.1f / %.1f MB", sm[k], m[k]) }' "$results"
