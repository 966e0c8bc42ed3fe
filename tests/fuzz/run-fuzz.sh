#!/bin/bash
# Runs a texture decoding fuzz target for a while from a fresh seed corpus of small BMP files
# written by the fixture writer. Usage: run-fuzz.sh [SECONDS] [BUILD_DIR] [TARGET]
# TARGET: textures_fuzz (the default, the desktop's decoding path) or textures_both_fuzz (the
# desktop's and the web's decoding compared). A crash, leak, timeout, out-of-memory input or,
# for the second, a disagreement (either decoding what the other refuses, or other texels or
# figures) is saved under BUILD_DIR/fuzz-artifacts/ and makes the run fail; it then belongs
# in tests/textures_hostile_test.cpp, or in BMP_KINDS() of tests/textures_bmp.h, as a case.
set -euo pipefail
seconds=${1:-60}
build=${2:-$(cd "$(dirname "$0")/../.." && pwd)/build-fuzz}
target=${3:-textures_fuzz}
fuzzer=$build/tests/fuzz/$target
bmpwrite=$build/tests/textures_bmpwrite
[ -x "$fuzzer" ] && [ -x "$bmpwrite" ] || {
    echo "run-fuzz.sh: build the fuzz preset first: cmake --preset fuzz && cmake --build --preset fuzz" >&2
    exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/corpus"
mkdir -p "$build/fuzz-artifacts"

# Seeds: every depth, odd sizes, top-down, RLE8, bit fields, wider and taller than 128, and
# every kind of file the two decoders are compared on.
"$bmpwrite" --kinds "$work/seeds"
n=0
seed() {
    n=$((n + 1))
    "$bmpwrite" "$work/seeds/seed$n.bmp" "$@"
}
seed 8 8 24
seed 5 3 24
seed 1 1 24
seed 6 4 24 top-down
seed 130 2 24
seed 2 130 24
seed 9 7 8
seed 11 5 8 top-down
seed 20 10 8 rle8
seed 13 5 4
seed 17 3 1
seed 6 6 16
seed 7 5 16 bitfields
seed 4 4 32
seed 3 3 32 bitfields
seed 3 2 32 top-down
seed 40000 40000 24 header-only

# The texture path is run once per input in this one process: detect_leaks stays on, and
# inputs slower than 10 s or using more than 2 GB count as failures. The fuzzer's progress
# goes to BUILD_DIR/fuzz.log (both_fuzz.log for the second target); its summary (or, on
# failure, its report) is shown here.
log=$build/${target#textures_}.log
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$fuzzer" \
    -max_total_time="$seconds" -max_len=4096 -use_value_profile=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-artifacts/${target#textures_}-" -print_final_stats=1 \
    "$work/corpus" "$work/seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$log" >&2
    echo "run-fuzz.sh: the fuzzer failed (status $status); inputs in $build/fuzz-artifacts/, log in $log" >&2
    exit 1
fi
grep -E '^(stat::|Done )' "$log"
