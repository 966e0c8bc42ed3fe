#!/bin/bash
# bench/summary.sh over a fixture of the frame benchmark's JSON and the window benchmark's
# results: each table's columns line up whatever its widest cell, no line is over 100
# characters, each drawing variant's verdict is said in words, kept or not, the processor
# is named, and the distance sweep and the frame's parts come as tables of their own.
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
    echo '    "processor": "AMD EPYC, family 26 model 2, AVX2 and AVX-512, drawn with avx2"'
    echo '  },'
    echo '  "benchmarks": ['
    bench BM_FRAME/start/manual_time fill_us=10.3 frame_us=30.4 ratio=2.95 ratio_p10=2.9
    bench BM_FRAME/open_field/manual_time fill_us=9.9 frame_us=42.7 ratio=4.31 ratio_p10=4.2
    bench BM_FRAME/enclosure/manual_time fill_us=10 frame_us=35 ratio=3.5 ratio_p10=3.4
    # The reference's figures are as long as they come: three digits before the point.
    bench BM_VARIANTS/open_field reference_fill=123.45 reference_us=1271.1 portable_fill=5.64 \
        portable_simpler=0.241906 portable_us=42.4 avx2_fill=5.14 avx2_simpler=0.9349 avx2_us=38.7
    # Four variants at the wall cell, the AVX-512 one only there.
    bench BM_VARIANTS/wall_cell reference_fill=20.39 reference_us=111.3 portable_fill=6.14 \
        portable_simpler=0.292516 portable_us=33.5 avx2_fill=4.64 avx2_simpler=0.931 avx2_us=25.3 \
        avx512_fill=4.12 avx512_simpler=0.887 avx512_us=22.5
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
[ "$(grep -c '^|' "$out")" -eq 34 ] || fail "not 34 table lines"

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
row "variant" "open field" "wall cell"
row "reference" "123" "20.4"
row "avx2" "5.14" "4.64"
row "avx512" "" "4.12"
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
grep -qx 'processor: AMD EPYC, family 26 model 2, AVX2 and AVX-512, drawn with avx2' "$out" ||
    fail "the processor is not named"
grep -qx '  portable kept: 0.24 of the reference time at the open field' "$out" ||
    fail "no verdict for the portable variant"
grep -qx '  AVX2 not kept: at best 0.93 of the portable time, at the wall cell' "$out" ||
    fail "no verdict for the AVX2 variant"
grep -qx '  AVX-512 kept: 0.89 of the avx2 time at the wall cell' "$out" ||
    fail "no verdict for the AVX-512 variant"
