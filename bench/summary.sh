#!/bin/bash
# The closing summary of `make bench`: each pose's frame step against the fill and the 4x
# goal, each drawing variant against the fill and the next simpler one, start-up time and
# peak memory from the frame benchmark's JSON output, and the windowed figures of both
# presentations from the window benchmark's results file.
# Usage: bench/summary.sh FRAME-JSON WINDOW-RESULTS
set -euo pipefail
frame_json=$1
window=$2

row() {
    printf '| %-44s | %-38s | %-24s |\n' "$1" "$2" "$3"
}

# met FIGURE OP LIMIT: "met" or "missed", as FIGURE OP LIMIT holds or not.
met() {
    awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
        ok = (op == "<=") ? a <= b : a < b
        print ok ? "met" : "missed" }'
}

echo
echo "summary"
row measure figure goal
row "---" "---" "---"

# One record per benchmark of the JSON report: name, then each figure as key=value.
records=""
if [ -s "$frame_json" ]; then
    records=$(awk '
        /^ *"name": / { name = $2; gsub(/[",]/, "", name); line = name }
        /^ *"[a-zA-Z_0-9]+": [-0-9.e+]+,?$/ && name != "" {
            key = $1; gsub(/[":]/, "", key); value = $2; gsub(/,/, "", value)
            line = line " " key "=" value }
        /^ *"time_unit": / && name != "" { unit = $2; gsub(/[",]/, "", unit); line = line " unit=" unit }
        /^ *}/ && name != "" { print line; name = "" }' "$frame_json")
fi

# field RECORD KEY: the value of KEY in a record.
field() {
    tr ' ' '\n' <<<"$1" | awk -F= -v k="$2" '$1 == k { print $2 }'
}

while IFS= read -r record; do
    [ -n "$record" ] || continue
    name=${record%% *}
    ratio=$(field "$record" ratio)
    if [ -n "$ratio" ]; then
        pose=${name#BM_}
        pose=${pose#FRAME/}
        pose=${pose%/manual_time}
        figure=$(awk -v r="$ratio" -v f="$(field "$record" frame_us)" -v b="$(field "$record" fill_us)" \
            'BEGIN { printf "%.2f (%.1f us / %.1f us)", r, f, b }')
        row "frame step / fill, $pose" "$figure" "at most 4: $(met "$ratio" "<=" 4)"
    elif [[ $name == BM_VARIANTS/* ]]; then
        # Each variant's ratio to the fill, and in brackets its time over the next simpler
        # variant's (a variant is kept while below 0.9 at some pose).
        figure=""
        for variant in reference portable avx2; do
            fill=$(field "$record" "${variant}_fill")
            [ -n "$fill" ] || continue
            simpler=$(field "$record" "${variant}_simpler")
            figure+=$(awk -v n="$variant" -v f="$fill" -v s="$simpler" \
                'BEGIN { printf "%s%s %.2f", (n == "reference" ? "" : ", "), n, f
                         if (s != "") printf " (%.2f)", s }')
        done
        row "variants / fill, ${name#BM_VARIANTS/}" "$figure" "kept: below 0.90 at a pose"
    elif [[ $name == BM_STARTUP* ]]; then
        row "start-up to the first flip" \
            "$(awk -v t="$(field "$record" real_time)" 'BEGIN { printf "%.1f", t }') $(field "$record" unit)" ""
    elif [[ $name == BM_PEAK_RSS* ]]; then
        rss=$(field "$record" peak_rss_MB)
        row "peak resident memory, no window" "$(awk -v m="$rss" 'BEGIN { printf "%.1f MB", m }')" \
            "under 16 MB: $(met "$rss" "<" 16)"
    fi
done <<<"$records"
[ -n "$records" ] || row "frame benchmark" "no figures" ""

if [ -s "$window" ]; then
    for scale in 1 2; do
        read -r _ _ dcpu drss dthreads < <(awk -v s="$scale" '$1 == s && $2 == "default"' "$window")
        read -r _ _ scpu srss sthreads < <(awk -v s="$scale" '$1 == s && $2 == "software"' "$window")
        cpu_ratio=$(awk -v a="$scpu" -v b="$dcpu" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
        cpu_goal="" rss_goal=""
        if [ "$scale" -eq 1 ]; then
            cpu_goal="at most 0.25: $(met "$cpu_ratio" "<=" 0.25)"
            rss_goal="under 24 MB: $(met "$srss" "<" 24)"
        fi
        row "window ${scale}x CPU, software / default" "$cpu_ratio ($(printf "%.1f %% / %.1f %%" "$scpu" "$dcpu") of a core)" "$cpu_goal"
        row "window ${scale}x peak memory, software / default" "$srss MB / $drss MB" "$rss_goal"
        row "window ${scale}x threads, software / default" "$sthreads / $dthreads" ""
    done
else
    row "window" "not measured (no Xvfb)" ""
fi
