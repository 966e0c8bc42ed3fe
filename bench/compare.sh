#!/bin/bash
# `make bench-compare BASE=<commit>`: the frame benchmark of a commit against the working tree,
# both built in build-compare/ and run in turns on one core; per pose the medians, ratio, spread.
#
# Usage: bench/compare.sh BASE [ROUNDS]
#   BASE    a commit (a hash, a branch, HEAD~3 ...), built from git archive as it was committed
#   ROUNDS  how many times each build runs, in turns: base, work, work, base, ... (default 20)
# Environment: PIN=<cpu> runs both on that processor (default: the last one this process may
# use; PIN=none runs them unpinned), MIN_TIME=<seconds> per pose and run (default 0.2).
set -euo pipefail
usage() {
    echo "usage: make bench-compare BASE=<commit> [ROUNDS=<n>]   (or bench/compare.sh BASE [ROUNDS])" >&2
    exit 2
}
[ $# -ge 1 ] && [ -n "$1" ] || usage
cd "$(dirname "$0")/.."
source_dir=$PWD
rounds=${2:-20}
min_time=${MIN_TIME:-0.2}
case $rounds in '' | *[!0-9]* | 0*) usage ;; esac

say() {
    echo "bench-compare: $*" >&2
}

commit=$(git rev-parse --verify --quiet "$1^{commit}") || {
    say "no commit named '$1' in this repository"
    exit 2
}
short=$(git rev-parse --short "$commit")
head=$(git rev-parse --short HEAD)
changes=""
git diff --quiet HEAD -- 2>/dev/null || changes=", with uncommitted changes"

scratch=$source_dir/build-compare
mkdir -p "$scratch"

# Both builds with the default preset's build type, the benchmark and nothing else.
build() {
    local name=$1 src=$2 dir=$3
    local log=$dir.log
    say "building $name in ${dir#"$source_dir"/} (log: ${log#"$source_dir"/})"
    local start=$SECONDS
    if ! { cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGC_BENCH=ON \
        -DGC_TESTS=OFF && cmake --build "$dir" -j "${JOBS:-6}" --target gridcaster_bench; } \
        >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        say "building $name failed; the whole log is in ${log#"$source_dir"/}"
        exit 1
    fi
    say "built $name in $((SECONDS - start)) s"
}

# The base's sources as committed, unpacked once per commit.
base_src=$scratch/base-src
if [ "$(cat "$base_src/.commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$base_src" "$scratch/base"
    mkdir -p "$base_src"
    git archive --format=tar "$commit" | tar -x -C "$base_src"
    echo "$commit" >"$base_src/.commit"
fi
build "base $short" "$base_src" "$scratch/base"
build "the working tree" "$source_dir" "$scratch/work"

# The processor both run on.
pin=()
cpu=${PIN:-}
if [ "$cpu" != none ] && command -v taskset >/dev/null; then
    if [ -z "$cpu" ]; then
        cpu=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
    fi
    pin=(taskset -c "$cpu")
    where="on processor $cpu"
else
    where="unpinned"
fi

say "base $short against the working tree ($head$changes), $rounds rounds each, $where"
results=$scratch/results.csv
: >"$results"
# One run of a build's frame benchmark: a line "build,pose,frame_us" per pose.
run() {
    local name=$1 err=$scratch/$1-run.err
    if ! "${pin[@]}" "$scratch/$name/gridcaster_bench" --benchmark_filter='^BM_FRAME/' \
        --benchmark_min_time="$min_time" --benchmark_format=csv 2>"$err" >"$scratch/$name.csv"; then
        cat "$err" >&2
        say "the $name build's benchmark failed"
        exit 1
    fi
    awk -F, -v build="$name" '
        /^name,/ { for (i = 1; i <= NF; i++) if ($i == "\"frame_us\"") col = i; next }
        col && /^"BM_FRAME\// { split($1, part, "/"); print build "," part[2] "," $col }
    ' "$scratch/$name.csv" >>"$results"
}
for ((r = 1; r <= rounds; r++)); do
    # ABBA: each build runs first in every other round.
    if ((r % 2)); then order=(base work); else order=(work base); fi
    # On a terminal the count is rewritten in place; in a log, a line each.
    if [ -t 2 ]; then end='\r'; else end='\n'; fi
    printf "bench-compare: round %d of %d$end" "$r" "$rounds" >&2
    for name in "${order[@]}"; do run "$name"; done
done
[ -t 2 ] && echo >&2

# Per pose: each build's median over the rounds and its spread (half the interquartile range,
# as a share of the median), the ratio of the medians, and the median and range of the rounds'
# own ratios (each round's work against the same round's base).
echo "frame step in µs, the median of $rounds runs of each build ($where):"
awk -F, -v base="$short" '
    function sort(a, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) {
            t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
    }
    function at(a, n, q,    x, i) {
        x = 1 + (n - 1) * q; i = int(x)
        return i >= n ? a[n] : a[i] + (x - i) * (a[i + 1] - a[i])
    }
    {
        if (!($2 in seen)) { seen[$2] = 1; poses[++npose] = $2 }
        k = $1 SUBSEP $2; n[k]++; v[k, n[k]] = $3
    }
    END {
        printf "%-12s %9s %7s %9s %7s %10s  %s\n", "pose", "base", "spread", "work", "spread",
            "work/base", "each round"
        for (p = 1; p <= npose; p++) {
            pose = poses[p]
            for (b = 1; b <= 2; b++) {
                name = b == 1 ? "base" : "work"; k = name SUBSEP pose; m = n[k]
                delete a
                for (i = 1; i <= m; i++) a[i] = v[k, i]
                sort(a, m)
                med[b] = at(a, m, 0.5)
                spread[b] = med[b] > 0 ? 50 * (at(a, m, 0.75) - at(a, m, 0.25)) / med[b] : 0
            }
            m = n["work" SUBSEP pose]
            if (n["base" SUBSEP pose] < m) m = n["base" SUBSEP pose]
            delete a
            for (i = 1; i <= m; i++) a[i] = v["work", pose, i] / v["base", pose, i]
            sort(a, m)
            printf "%-12s %9.2f %6.1f%% %9.2f %6.1f%% %10.3f  %.3f (%.3f ... %.3f)\n", pose,
                med[1], spread[1], med[2], spread[2], (med[1] > 0 ? med[2] / med[1] : 0),
                at(a, m, 0.5), a[1], a[m]
        }
        printf "base: %s; work: the working tree. spread: half the interquartile range of the\n", base
        printf "rounds, as a share of the median. each round: the median and range of work/base\n"
        printf "within a round.\n"
    }
' "$results"
