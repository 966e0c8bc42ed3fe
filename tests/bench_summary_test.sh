#!/bin/bash
# bench/summary.sh over a fixture of the frame benchmark's JSON and the window benchmark's
# results: each table's columns line up whatever its widest cell, no line is over 100
# characters, each level's verdict against the level below is said in words, met or not,
# the processor and the fill are named, and the levels, the distance sweep and the frame's
# parts come as tables of their own.
set -euo pipefail
# shellcheck source=child.sh
source "$SOURCE_DIR/tests/child.sh"

# bench NAME FIGURES...: one benchmark of the JSON report, its figures given as key=value.
bench() {
    local name=$1 pair
    shift
    printf '    {\n      "name": "%s",\n      "run_type": "iteration",\n' "$name"
    printf '      "time_unit": "%s",\n' "${UNIT:-us}"
    for pair in "$@"; do printf '      "%s": %s,\n' "${pair%%=*}" "${pair#*=}"; done
    printf '      "iterations": 20\n    },\n'
}
{
    echo '{'
    echo '  "context": {'
    echo '    "host_name": "ci",'
    echo '    "processor": "AMD EPYC, family 26 model 2, AVX2 and AVX-512, drawn at the avx2 level",'
    echo '    "fill": "the fill is 64-byte stores, fastest of memset 4.3 us, 64-byte stores 3.1 us"'
    echo '  },'
    echo '  "benchmarks": ['
    bench BM_FRAME/start/manual_time fill_us=10.3 frame_us=30.4 ratio=2.95 ratio_p10=2.9
    bench BM_FRAME/open_field/manual_time fill_us=9.9 frame_us=42.7 ratio=4.31 ratio_p10=4.2
    bench BM_FRAME/enclosure/manual_time fill_us=10 frame_us=35 ratio=3.5 ratio_p10=3.4
    bench BM_PINNED/start/manual_time fill_us=10.1 frame_us=29.9 ratio=2.96 ratio_p10=2.9
    # Two levels in the open field, three at the wall cell, where the AVX-512 tiles are
    # slower than the AVX2 ones.
    bench BM_LEVELS/open_field portable_fill=5.64 portable_us=42.4 avx2_fill=5.14 avx2_us=38.7 \
        avx2_rays=0.5 avx2_depth=0.51 avx2_plan=0.34 avx2_flats=1.2 avx2_walls=0.54 avx2_frame=0.6
    bench BM_LEVELS/wall_cell portable_fill=6.14 portable_us=33.5 avx2_fill=4.64 avx2_us=25.3 \
        avx2_rays=0.57 avx2_depth=0.5 avx2_plan=0.36 avx2_flats=1.25 avx2_walls=0.61 \
        avx2_frame=0.64 avx2_below_rays=0.57 avx2_below_walls=0.61 avx512_fill=4.12 avx512_us=22.5 avx512_rays=0.57 avx512_depth=0.49 \
        avx512_plan=0.24 avx512_flats=0.54 avx512_walls=0.42 avx512_frame=0.44 \
        avx512_below_rays=0.99 avx512_below_depth=0.98 avx512_below_plan=0.65 \
        avx512_below_flats=0.44 avx512_below_walls=1.061 avx512_below_frame=0.68
    # Parts: the poses in the order they ran, each figure to two decimals.
    bench BM_PARTS/start fill_us=7.9 frame=4.6 part_depth=0.42 part_flats=0.95 part_plan=0.38 \
        part_rays=0.96 part_walls=1.91
    bench BM_PARTS/open_field fill_us=7.9 frame=4.888 part_depth=0.42 part_flats=0.79 \
        part_plan=0.51 part_rays=2.38 part_walls=0.77
    bench BM_SWEEP/ahead_0.25/manual_time fill_us=8 frame_us=28.8 ratio=3.59 ratio_p10=3.5
    bench BM_SWEEP/ahead_63/manual_time fill_us=7.9 frame_us=43 ratio=5.42 ratio_p10=5.4
    UNIT=ms bench BM_STARTUP/iterations:20/manual_time real_time=31.52
    UNIT=ms bench BM_PEAK_RSS/iterations:3 peak_rss_MB=16.25 under_16MB=0
    UNIT=ms bench BM_TEXTURE_SLOWEST/iterations:5 real_time=481.7
    UNIT=ms bench BM_QUIT_LOADING/iterations:5/manual_time real_time=42.3
    echo '  ]'
    echo '}'
} >"$work/frame.json"
printf '%s\n' "1 default 12.80 101.4 32" "1 software 1.70 15.2 1" \
    "2 default 120.00 1103.9 32" "2 software 103.70 16.6 1" >"$work/window.txt"

bash "$SOURCE_DIR/bench/summary.sh" "$work/frame.json" "$work/window.txt" >"$work/out" ||
    fail "the summary failed"
out=$work/out

wide=$(awk 'length > 100' "$out")
[ -z "$wide" ] || fail "lines over 100 characters: $wide"

# Within each table (a run of lines starting with "|"), every line has its bars at the same
# places.
awk '/^\|/ {
        bars = ""
        for (i = 1; i <= length($0); i++) if (substr($0, i, 1) == "|") bars = bars " " i
        if (inside && bars != first) { print "misaligned: " $0; bad = 1 }
        if (!inside) first = bars
        inside = 1
        next }
    { inside = 0 }
    END { exit bad }' "$out" >"$work/aligned" || fail "columns do not line up: $(cat "$work/aligned")"
[ "$(grep -c '^|' "$out")" -eq 48 ] || fail "not 48 table lines"

# row CELL...: a table has a row of exactly those cells.
row() {
    local IFS=$'\t'
    awk -F '|' -v want="$*" '
        function trim(s) { gsub(/^ +| +$/, "", s); return s }
        /^\|/ { got = trim($2); for (i = 3; i < NF; i++) got = got "\t" trim($i)
            if (got == want) found = 1 }
        END { exit !found }' "$out" || fail "no row: $*"
}
row "frame step / fill, start" "2.95 (30.4 us / 10.3 us)" "at most 3: met"
row "frame step / fill, open field" "4.31 (42.7 us / 9.9 us)" "at most 3: missed"
row "frame step / fill, enclosure" "3.50 (35.0 us / 10.0 us)" "at most 3: missed"
row "frame step / fill, start, pinned" "2.96 (29.9 us / 10.1 us)" "at most 3: met"
row "level" "open field" "wall cell"
row "portable" "5.64" "6.14"
row "avx512" "" "4.12"
row "kernel" "open field" "wall cell"
row "avx2 flat fills" "1.20" "1.25"
row "avx512 wall tiles" "" "0.42"
row "start-up to the first flip" "31.5 ms" ""
row "peak memory, no window" "16.2 MB" "under 16 MB: missed"
row "window 1x CPU, software / default" "0.13 (1.7 % / 12.8 % of a core)" "at most 0.25: met"
row "window 2x memory, software / default" "16.6 MB / 1103.9 MB" ""
row "wall ahead at" "0.25" "63"
row "frame step / fill" "3.59" "5.42"
row "part" "start" "open field"
row "rays" "0.96" "2.38"
row "column plan" "0.38" "0.51"
row "wall tiles" "1.91" "0.77"
row "whole frame" "4.60" "4.89"
grep -qx 'processor: AMD EPYC, family 26 model 2, AVX2 and AVX-512, drawn at the avx2 level' \
    "$out" || fail "the processor is not named"
grep -qx 'fill: the fill is 64-byte stores, fastest of memset 4.3 us, 64-byte stores 3.1 us' \
    "$out" || fail "the fill is not named"
grep -qx '  avx2: met, its slowest 0.61 of the level below (the walls at the wall cell)' \
    "$out" || fail "no verdict for the AVX2 level"
grep -qx '  avx512: missed, its slowest 1.06 of the level below (the walls at the wall cell)' \
    "$out" || fail "no verdict for the AVX-512 level"
