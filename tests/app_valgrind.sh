#!/bin/bash
# A short headless session of the real viewer under valgrind's memcheck: start-up with a full
# texture folder, some frames, then SIGINT; any memory error or definite leak fails the run.
# Usage: app_valgrind.sh BMPWRITE   (GRIDCASTER and SOURCE_DIR from the environment)
set -euo pipefail
bmpwrite=$1
: "${GRIDCASTER:?}" "${SOURCE_DIR:?}"
command -v valgrind >/dev/null || { echo "FAIL: valgrind is not installed (scripts/install-deps check)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/stdout
err=$work/stderr
fail() {
    echo "FAIL [valgrind]: $*" >&2
    tail -n 5 "$out" >&2 2>/dev/null || true
    cat "$err" >&2 2>/dev/null || true
    exit 1
}

# The repository's textures where present, our own fixtures otherwise.
# shellcheck source=app_sprites.sh
source "$(dirname "$0")/app_sprites.sh"
app_sprites "$work" "$bmpwrite"

# timeout also gives the viewer a default SIGINT disposition (a background job of a script
# would have it ignored), so SDL turns the signal into a quit request.
(cd "$work" && SDL_VIDEODRIVER=dummy exec timeout -k 10 300 valgrind --error-exitcode=1 \
    --leak-check=full --errors-for-leak-kinds=definite "$GRIDCASTER" >"$out" 2>"$err") &
pid=$!
# Wait for 20 frames (the status lines), at most 120 seconds.
for _ in $(seq 1200); do
    [ "$(grep -cE "^$STATUS_LINE" "$out" 2>/dev/null || true)" -ge 20 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -INT "$pid" 2>/dev/null || fail "the viewer ended before it was interrupted"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$(grep -cE "^$STATUS_LINE" "$out")" -ge 20 ] || fail "fewer than 20 frames"
grep -q 'User-requested quit' "$out" || fail "no quit line"
grep -q 'ERROR SUMMARY: 0 errors' "$err" || fail "valgrind reported errors"
echo "valgrind: $(grep -cE "^$STATUS_LINE" "$out") frames, $(grep 'ERROR SUMMARY' "$err" | sed 's/^==[0-9]*== //')"
