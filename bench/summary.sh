#!/bin/bash
# The closing summary of `make bench`: the processor; each pose's frame step against the
# fill and the 3x goal, each drawing variant against the fill and the next simpler one,
# start-up time and peak memory, from the frame benchmark's JSON output; the frame's cost
# against the distance to the wall ahead; the frame's parts per pose against the fill; and
# the windowed figures of both presentations from the window benchmark's results file.
# Usage: bench/summary.sh FRAME-JSON WINDOW-RESULTS
set -euo pipefail
frame_json=$1
window=$2

# The rows of the table being built, their cells separated by tabs: "measure<TAB>figure<TAB>
# goal" each, unless the table names other columns.
rows=()
row() {
    local IFS=$'\t'
    rows+=("$*")
}

# table TITLE [COLUMN...]: prints TITLE and the rows gathered under a header of the columns
# named (measure, figure and goal if none), each column as wide as its widest cell, then
# starts a new table.
table() {
    local title=$1 header rule
    shift
    [ "$#" -gt 0 ] || set -- measure figure goal
    header=$(IFS=$'\t' && echo "$*")
    rule=$(printf -- '---\t%.0s' "$@")
    echo
    echo "$title"
    printf '%s\n' "$header" "${rule%$'\t'}" "${rows[@]}" | awk -F '\t' '
        { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) }
          if (NF > n) n = NF }
        END { for (r = 1; r <= NR; r++) {
            line = "|"
            for (i = 1; i <= n; i++) line = line sprintf(" %-*s |", w[i], cell[r, i])
            print line } }'
    rows=()
}

# met FIGURE OP LIMIT: "met" or "missed", as FIGURE OP LIMIT holds or not.
met() {
    awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
        ok = (op == "<=") ? a <= b : a < b
        print ok ? "met" : "missed" }'
}

# A benchmark's pose in words: open_field is "open field".
pose_words() {
    local pose=${1#BM_*/}
    pose=${pose%/manual_time}
    printf '%s' "${pose//_/ }"
}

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

# The processor the benchmark ran on, as it named it.
processor=""
[ ! -s "$frame_json" ] ||
    processor=$(sed -n 's/^ *"processor": "\(.*\)",\{0,1\}$/\1/p' "$frame_json" | head -n 1)

# The frame's parts per pose (rays, plan, depth, flat fills, walls, the whole frame), each
# against the fill: one column per pose, in the order the benchmark ran them.
parts_poses=()
declare -A parts=()
parts_names=(part_rays part_plan part_depth part_flats part_walls frame)
parts_words=(rays "column plan" "depth buffer" "flat fills" "wall tiles" "whole frame")

# The frame step against the distance to the wall straight ahead: the distances, the ratios.
sweep_at=() sweep_ratio=()

# Per drawing variant, its best (lowest) time over the next simpler variant's, and where.
declare -A best=() best_pose=() simpler_of=()

# Per pose and drawing variant, its frame over the fill, simplest variant first.
declare -A variants_fill=()
variants_names=(reference portable avx2 avx512) variants_poses=()
while IFS= read -r record; do
    [ -n "$record" ] || continue
    name=${record%% *}
    ratio=$(field "$record" ratio)
    if [ -n "$ratio" ]; then
        figure=$(awk -v r="$ratio" -v f="$(field "$record" frame_us)" -v b="$(field "$record" fill_us)" \
            'BEGIN { printf "%.2f (%.1f us / %.1f us)", r, f, b }')
        if [[ $name == BM_SWEEP/* ]]; then
            ahead=$(pose_words "$name")
            sweep_at+=("${ahead#ahead }")
            sweep_ratio+=("$(awk -v r="$ratio" 'BEGIN { printf "%.2f", r }')")
        else
            row "frame step / fill, $(pose_words "$name")" "$figure" "at most 3: $(met "$ratio" "<=" 3)"
        fi
    elif [[ $name == BM_PARTS/* ]]; then
        pose=$(pose_words "$name")
        parts_poses+=("$pose")
        for part in "${parts_names[@]}"; do
            parts[$pose,$part]=$(awk -v r="$(field "$record" "$part")" 'BEGIN { printf "%.2f", r }')
        done
    elif [[ $name == BM_VARIANTS/* ]]; then
        # Each variant's time over the fill's; each one's time over the next simpler one's
        # (its "_simpler" figure) is weighed across the poses below the table.
        pose=$(pose_words "$name")
        variants_poses+=("$pose")
        previous=""
        for variant in "${variants_names[@]}"; do
            fill=$(field "$record" "${variant}_fill")
            [ -n "$fill" ] || continue
            variants_fill[$pose,$variant]=$(awk -v f="$fill" \
                'BEGIN { printf (f >= 100 ? "%.0f" : f >= 10 ? "%.1f" : "%.2f"), f }')
            simpler=$(field "$record" "${variant}_simpler")
            if [ -n "$simpler" ] && [ -n "$previous" ]; then
                simpler_of[$variant]=$previous
                if [ -z "${best[$variant]:-}" ] ||
                    awk -v a="$simpler" -v b="${best[$variant]}" 'BEGIN { exit !(a < b) }'; then
                    best[$variant]=$simpler
                    best_pose[$variant]=$(pose_words "$name")
                fi
            fi
            previous=$variant
        done
    elif [[ $name == BM_STARTUP* ]]; then
        row "start-up to the first flip" \
            "$(awk -v t="$(field "$record" real_time)" 'BEGIN { printf "%.1f", t }') $(field "$record" unit)" ""
    elif [[ $name == BM_TEXTURE_SLOWEST* ]]; then
        ms=$(field "$record" real_time)
        row "the slowest texture file's loading" "$(awk -v t="$ms" 'BEGIN { printf "%.0f ms", t }')" \
            "about a second at most: $(met "$ms" "<=" 1000)"
    elif [[ $name == BM_QUIT_LOADING* ]]; then
        ms=$(field "$record" real_time)
        row "a quit during the loading, to the end" \
            "$(awk -v t="$ms" 'BEGIN { printf "%.0f ms", t }')" "at most 100 ms: $(met "$ms" "<=" 100)"
    elif [[ $name == BM_PEAK_RSS* ]]; then
        rss=$(field "$record" peak_rss_MB)
        row "peak memory, no window" "$(awk -v m="$rss" 'BEGIN { printf "%.1f MB", m }')" \
            "under 16 MB: $(met "$rss" "<" 16)"
    fi
done <<<"$records"
[ -n "$records" ] || row "frame benchmark" "no figures" ""
if [ -n "$processor" ]; then
    echo
    echo "processor: $processor" | fold -s -w 100
fi
table "summary of the frame benchmark"

if [ "${#variants_poses[@]}" -gt 0 ]; then
    for variant in "${variants_names[@]}"; do
        cells=("$variant") any=""
        for pose in "${variants_poses[@]}"; do
            cells+=("${variants_fill[$pose,$variant]:-}")
            any+=${variants_fill[$pose,$variant]:-}
        done
        [ -z "$any" ] || row "${cells[@]}"
    done
    table "each drawing variant's frame step / the fill's" variant "${variants_poses[@]}"
fi

if [ "${#sweep_at[@]}" -gt 0 ]; then
    row "frame step / fill" "${sweep_ratio[@]}"
    table "the frame step against the distance to the wall straight ahead, in cells" \
        "wall ahead at" "${sweep_at[@]}"
fi

if [ "${#parts_poses[@]}" -gt 0 ]; then
    for i in "${!parts_names[@]}"; do
        cells=("${parts_words[$i]}")
        for pose in "${parts_poses[@]}"; do cells+=("${parts[$pose,${parts_names[$i]}]}"); done
        row "${cells[@]}"
    done
    table "where the frame's time goes: each part's time / the fill's" part "${parts_poses[@]}"
fi

# A variant is kept while it takes under 0.90 of the next simpler one's time at some pose.
if [ "${#best[@]}" -gt 0 ]; then
    echo
    echo "A drawing variant is kept while under 0.90 of the next simpler one's time at a pose:"
    for variant in "${variants_names[@]:1}"; do
        [ -n "${best[$variant]:-}" ] || continue
        shown=$variant
        [ "$variant" != avx2 ] || shown=AVX2
        [ "$variant" != avx512 ] || shown=AVX-512
        awk -v n="$shown" -v r="${best[$variant]}" -v s="${simpler_of[$variant]}" \
            -v at="${best_pose[$variant]}" 'BEGIN {
            if (r < 0.9) printf "  %s kept: %.2f of the %s time at the %s\n", n, r, s, at
            else printf "  %s not kept: at best %.2f of the %s time, at the %s\n", n, r, s, at }'
    done
fi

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
        row "window ${scale}x memory, software / default" "$srss MB / $drss MB" "$rss_goal"
        row "window ${scale}x threads, software / default" "$sthreads / $dthreads" ""
    done
else
    row "window" "not measured (no Xvfb)" ""
fi
table "summary in a real window"
