#!/bin/bash
# The closing summary of `make bench`: the processor and the fill; each pose's frame step
# against the fill and the 3x goal, pinned and not, start-up time and peak memory, from the
# frame benchmark's JSON output; each vector level's frame against the fill and its kernels
# against the portable ones and the level below; the frame's cost against the distance to
# the wall ahead; the frame's parts per pose against the fill; and the windowed figures of
# both presentations from the window benchmark's results file.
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

# The processor the benchmark ran on, as it named it, and the fill it measured.
processor="" fill=""
if [ -s "$frame_json" ]; then
    processor=$(sed -n 's/^ *"processor": "\(.*\)",\{0,1\}$/\1/p' "$frame_json" | head -n 1)
    fill=$(sed -n 's/^ *"fill": "\(.*\)",\{0,1\}$/\1/p' "$frame_json" | head -n 1)
fi

# The frame's parts per pose (rays, plan, depth, flat fills, walls, the whole frame), each
# against the fill: one column per pose, in the order the benchmark ran them.
parts_poses=()
declare -A parts=()
parts_names=(part_rays part_plan part_depth part_flats part_walls frame)
parts_words=(rays "column plan" "depth buffer" "flat fills" "wall tiles" "whole frame")

# The frame step against the distance to the wall straight ahead: the distances, the ratios.
sweep_at=() sweep_ratio=()

# Per pose and vector level, its frame over the fill, and each kernel's time over the
# portable kernel's; per level above AVX2 the worst kernel's time over the level below's.
declare -A levels_fill=() levels_kernel=() worst=() worst_at=()
levels_names=(portable avx2 avx512) levels_poses=()
kernels_names=(rays depth plan flats walls frame)
kernels_words=(march "depth buffer" "column plan" "flat fills" "wall tiles" "whole frame")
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
        elif [[ $name == BM_PINNED/* ]]; then
            row "frame step / fill, $(pose_words "$name"), pinned" "$figure" "at most 3: $(met "$ratio" "<=" 3)"
        else
            row "frame step / fill, $(pose_words "$name")" "$figure" "at most 3: $(met "$ratio" "<=" 3)"
        fi
    elif [[ $name == BM_PARTS/* ]]; then
        pose=$(pose_words "$name")
        parts_poses+=("$pose")
        for part in "${parts_names[@]}"; do
            parts[$pose,$part]=$(awk -v r="$(field "$record" "$part")" 'BEGIN { printf "%.2f", r }')
        done
    elif [[ $name == BM_LEVELS/* ]]; then
        pose=$(pose_words "$name")
        levels_poses+=("$pose")
        for level in "${levels_names[@]}"; do
            f=$(field "$record" "${level}_fill")
            [ -n "$f" ] || continue
            levels_fill[$pose,$level]=$(awk -v f="$f" 'BEGIN { printf "%.2f", f }')
            for kernel in "${kernels_names[@]}"; do
                k=$(field "$record" "${level}_${kernel}")
                [ -z "$k" ] || levels_kernel[$pose,$level,$kernel]=$(awk -v k="$k" 'BEGIN { printf "%.2f", k }')
                k=$(field "$record" "${level}_below_${kernel}")
                if [ -z "$k" ] || [ "$kernel" = frame ]; then continue; fi
                if [ -z "${worst[$level]:-}" ] ||
                    awk -v a="$k" -v b="${worst[$level]}" 'BEGIN { exit !(a > b) }'; then
                    worst[$level]=$k
                    worst_at[$level]="the $kernel at the $pose"
                fi
            done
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
[ -z "$fill" ] || echo "fill: $fill" | fold -s -w 100
table "summary of the frame benchmark"

if [ "${#levels_poses[@]}" -gt 0 ]; then
    for level in "${levels_names[@]}"; do
        cells=("$level") any=""
        for pose in "${levels_poses[@]}"; do
            cells+=("${levels_fill[$pose,$level]:-}")
            any+=${levels_fill[$pose,$level]:-}
        done
        [ -z "$any" ] || row "${cells[@]}"
    done
    table "each vector level's frame step / the fill's" level "${levels_poses[@]}"
    for level in "${levels_names[@]:1}"; do
        for i in "${!kernels_names[@]}"; do
            cells=("$level ${kernels_words[$i]}") any=""
            for pose in "${levels_poses[@]}"; do
                cells+=("${levels_kernel[$pose,$level,${kernels_names[$i]}]:-}")
                any+=${levels_kernel[$pose,$level,${kernels_names[$i]}]:-}
            done
            [ -z "$any" ] || row "${cells[@]}"
        done
    done
    table "each level's kernels: time / the portable kernel's time" kernel "${levels_poses[@]}"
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

# A level's kernels stay while none takes over 1.02 of the level below's at any pose.
if [ "${#worst[@]}" -gt 0 ]; then
    echo
    echo "A level's kernel is at most 1.02 of the level below's at every pose:"
    for level in "${levels_names[@]:1}"; do
        [ -n "${worst[$level]:-}" ] || continue
        awk -v n="$level" -v r="${worst[$level]}" -v at="${worst_at[$level]}" 'BEGIN {
            printf "  %s: %s, its slowest %.2f of the level below (%s)\n",
                n, (r <= 1.02 ? "met" : "missed"), r, at }'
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
