#!/bin/bash
# `make bench`: the frame benchmark, then the window benchmark, then a summary of both.
# The frame benchmark's messages on stderr (the viewer's own no-window note, any error) are
# shown after its table, not in it. No line is wider than 100 characters.
# Usage: bench/run-all.sh BUILD-DIR [frame benchmark options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$build/gridcaster_bench" --benchmark_out="$work/frame.json" --benchmark_out_format=json "$@" \
    2>"$work/frame.err" || status=$?
if [ -s "$work/frame.err" ]; then
    echo
    echo "frame bench: its messages on stderr:"
    sed 's/^/  /' "$work/frame.err" | fold -s -w 100
fi
[ "$status" -eq 0 ] || { echo "frame bench: failed with status $status" >&2; exit "$status"; }
echo
bash "$here/window_bench.sh" "$build/gridcaster" "$work/window.txt"
bash "$here/summary.sh" "$work/frame.json" "$work/window.txt"
