#!/bin/bash
# Bad-input runs of the real viewer under SDL's dummy video driver: one broken texture folder,
# standard descriptor or video driver per case, with the exit status, stdout and stderr checked.
# Usage: app_badinput.sh CASE BMPWRITE   (GRIDCASTER and SOURCE_DIR from the environment)
set -euo pipefail

case_name=$1
bmpwrite=$2
: "${GRIDCASTER:?}" "${SOURCE_DIR:?}"

work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'echo "FAIL [$case_name]: command failed at line $LINENO: $BASH_COMMAND" >&2' ERR
chmod 755 "$work"
out=$work/stdout
err=$work/stderr

fail() {
    echo "FAIL [$case_name]: $*" >&2
    echo "--- stdout (last 20 lines):" >&2
    tail -n 20 "$out" >&2 2>/dev/null || true
    echo "--- stderr:" >&2
    cat "$err" >&2 2>/dev/null || true
    exit 1
}

# shellcheck source=app_sprites.sh
source "$(dirname "$0")/app_sprites.sh"
make_sprites() {
    app_sprites "$work" "$bmpwrite"
}

# Runs the viewer in $work under the dummy driver until it has drawn a frame, then sends
# SIGINT (SDL turns it into a quit request) and waits for the end. Sets status. Every wait has
# a deadline. Arguments: a command that runs the viewer (for example setpriv ...), if any.
# A function while_running, if defined, is called with the viewer's process id before SIGINT.
# timeout also gives the viewer a default SIGINT disposition (a background job of a script
# would have it ignored, and SDL then leaves it so).
run_and_interrupt() {
    local binary=${GRIDCASTER_COPY:-$GRIDCASTER}
    (cd "$work" && SDL_VIDEODRIVER=dummy exec timeout -k 10 180 "$@" "$binary" >"$out" 2>"$err") &
    local pid=$!
    local waited=0
    until grep -qE "^$STATUS_LINE" "$out" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            fail "the viewer ended (status $status) before drawing a frame"
        fi
        if [ "$waited" -ge 600 ]; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" || true
            fail "no frame within 60 seconds"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    if declare -F while_running >/dev/null; then
        # The viewer is timeout's child (the commands given exec it).
        local viewers
        read -ra viewers <"/proc/$pid/task/$pid/children" || true
        [ "${#viewers[@]}" -gt 0 ] || fail "the viewer's process was not found"
        while_running "${viewers[@]}"
    fi
    kill -INT "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the viewer did not end after SIGINT"
}

# Runs the viewer in $work with the video driver $1 and stdout as the caller arranged it; it
# must end by itself. The exit status goes to $work/status (the caller may be in a pipeline).
run_to_end() {
    local driver=$1 st=0
    (cd "$work" && SDL_VIDEODRIVER=$driver exec timeout -k 10 180 "$GRIDCASTER") 2>"$err" || st=$?
    echo "$st" >"$work/status"
}

# The exit status that run_to_end recorded; also fails a run that had to be stopped.
ended_status() {
    status=$(cat "$work/status")
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the viewer did not end by itself"
}

headless='gridcaster: no window is shown: the video driver in use is dummy'

# expect_first FILE NAME PATTERN...: the first lines of FILE (NAME in the message) match the
# given extended regular expressions, one a line, in order.
expect_first() {
    local file=$1 name=$2 i=1 pattern
    shift 2
    for pattern in "$@"; do
        sed -n "${i}p" "$file" | grep -qxE -- "$pattern" || fail "$name line $i does not match: $pattern"
        i=$((i + 1))
    done
}

# stderr holds exactly the given lines (extended regular expressions), in order: anything else,
# such as a sanitizer report, fails the case.
expect_stderr() {
    local n=$#
    local lines
    lines=$(wc -l <"$err")
    [ "$lines" -eq "$n" ] || fail "stderr has $lines lines, expected $n"
    expect_first "$err" stderr "$@"
}

# A normal interrupted run: status 0; stdout holds exactly the given report lines (extended
# regular expressions) first, then the status lines one per line, the quit line on a line of
# its own and one last status line with no line break; no empty line anywhere.
expect_interrupted_run() {
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    local count=$#
    local got
    got=$(grep -cE ' [0-9]+ div [1-4]=[0-9]+$' "$out" || true)
    [ "$got" -eq "$count" ] || fail "$got report lines, expected $count"
    expect_first "$out" stdout "$@"
    ! grep -qx '' "$out" || fail "stdout holds an empty line"
    sed -n "$((count + 1))p" "$out" | grep -qxE "$STATUS_LINE" || fail "no status line after the reports"
    [ "$(tail -n 2 "$out" | head -n 1)" = "User-requested quit" ] ||
        fail "the quit line is not on a line of its own before the last status line"
    tail -n 1 "$out" | grep -qxE "$STATUS_LINE" || fail "stdout does not end with a status line"
    [ "$(tail -c 1 "$out" | od -An -c | tr -d ' ')" != '\n' ] || fail "a line break after the last status line"
}

# Runs the viewer as the nobody user when root (root may open any file), from a copy that
# nobody can reach; as anyone else, as they are.
run_unprivileged_and_interrupt() {
    if [ "$(id -u)" -eq 0 ]; then
        cp "$GRIDCASTER" "$work/gridcaster"
        chmod -R a+rX "$work/gridcaster"
        chmod a+rx "$work"
        GRIDCASTER_COPY=$work/gridcaster run_and_interrupt setpriv --reuid=65534 --regid=65534 --clear-groups
    else
        run_and_interrupt
    fi
}

# The report lines of the letters after A: the repository's textures or our fixtures.
others=()
for letter in {B..Z}; do
    others+=("sprites/w$letter\\.bmp [0-9]+ div [1-4]=[0-9]+")
done
all=("sprites/wA\\.bmp [0-9]+ div [1-4]=[0-9]+" "${others[@]}")

notfound='no wall textures found: expected sprites/wA\.bmp \.\.\. sprites/wZ\.bmp under the working directory'

# The broken texture is wA.bmp: "A" is the border's letter, so it is drawn in every frame.
undecodable='gridcaster: cannot decode sprites/wA.bmp: .+'
broken=$work/sprites/wA.bmp

case "$case_name" in
no-sprites | sprites-file)
    # An empty sprites/, or a regular file of that name: the working directory's sprites is
    # used all the same (not the viewer's own textures), and the one note says none is there.
    if [ "$case_name" = no-sprites ]; then mkdir "$work/sprites"; else echo text >"$work/sprites"; fi
    run_and_interrupt
    expect_interrupted_run
    expect_stderr "$headless" "gridcaster: $notfound"
    ;;
installed-without-textures)
    # An installed viewer whose prefix holds no textures, run outside the source tree:
    # nothing but the note, never the source tree's files.
    cmake --install "$(dirname "$GRIDCASTER")" --prefix "$work/prefix" >"$work/install.log"
    rm -r "$work/prefix/share/gridcaster/sprites"
    GRIDCASTER_COPY=$work/prefix/bin/gridcaster run_and_interrupt
    expect_interrupted_run
    expect_stderr "$headless" "gridcaster: $notfound"
    ;;
empty | garbage | bm-garbage | truncated-header | truncated-pixels | huge-header)
    # Opens but cannot be decoded: the magenta stand-in, no report line, one stderr line.
    make_sprites
    case "$case_name" in
    empty) : >"$broken" ;;
    garbage) printf 'not a bitmap at all\n%.0s' {1..250} >"$broken" ;;
    bm-garbage) printf 'BM\x01\xfe\x7f\x80%.0s' {1..1250} >"$broken" ;;
    truncated-header) "$bmpwrite" "$broken" 128 128 24 && truncate -s 30 "$broken" ;;
    truncated-pixels) "$bmpwrite" "$broken" 128 128 24 && truncate -s 20000 "$broken" ;;
    huge-header) "$bmpwrite" "$broken" 60000 60000 24 header-only ;;
    esac
    run_and_interrupt
    expect_interrupted_run "${others[@]}"
    expect_stderr "$headless" "$undecodable"
    ;;
all-undecodable)
    # Every file opens and none decodes: 26 stderr lines, no report line, and no claim that
    # the folder is missing.
    make_sprites
    for letter in {A..Z}; do : >"$work/sprites/w$letter.bmp"; done
    run_and_interrupt
    expect_interrupted_run
    lines=("$headless")
    for letter in {A..Z}; do lines+=("gridcaster: cannot decode sprites/w$letter\\.bmp: .+"); done
    expect_stderr "${lines[@]}"
    ;;
directory | fifo | device-link | dangling-link | looping-link | no-permission)
    # An existing name that cannot be opened as a file: the magenta stand-in and one line with
    # the reason; nothing may block on opening it.
    make_sprites
    rm "$broken"
    reason='not a regular file'
    case "$case_name" in
    directory) mkdir "$broken" ;;
    fifo) mkfifo "$broken" ;;
    device-link) ln -s /dev/zero "$broken" ;;
    dangling-link)
        ln -s nowhere.bmp "$broken"
        reason='No such file or directory \(a link to a missing file\)'
        ;;
    looping-link)
        ln -s wA.bmp "$broken"
        reason='Too many levels of symbolic links'
        ;;
    no-permission)
        "$bmpwrite" "$broken" 128 128 24
        chmod 200 "$broken"
        reason='Permission denied'
        ;;
    esac
    if [ "$case_name" = no-permission ]; then run_unprivileged_and_interrupt; else run_and_interrupt; fi
    expect_interrupted_run "${others[@]}"
    expect_stderr "$headless" "gridcaster: cannot open sprites/wA\.bmp: $reason"
    ;;
read-only)
    # Loads normally.
    make_sprites
    chmod 444 "$broken"
    run_unprivileged_and_interrupt
    expect_interrupted_run 'sprites/wA\.bmp 384 div 3=128' "${others[@]}"
    expect_stderr "$headless"
    ;;
small-stack)
    # Texture records travel in place: start-up fits in a 128 KB stack.
    make_sprites
    run_and_interrupt prlimit --stack=131072
    expect_interrupted_run "${all[@]}"
    expect_stderr "$headless"
    ;;
one-by-one | palettised-8 | bits-16 | bits-32 | rle-8 | top-down | odd-size)
    make_sprites
    case "$case_name" in
    one-by-one) "$bmpwrite" "$broken" 1 1 24 && line='4 div 3=1' ;;
    palettised-8) "$bmpwrite" "$broken" 128 128 8 && line='128 div 1=128' ;;
    bits-16) "$bmpwrite" "$broken" 128 128 16 && line='256 div 2=128' ;;
    bits-32) "$bmpwrite" "$broken" 128 128 32 && line='512 div 4=128' ;;
    rle-8) "$bmpwrite" "$broken" 128 128 8 rle8 && line='128 div 1=128' ;;
    top-down) "$bmpwrite" "$broken" 128 128 24 top-down && line='384 div 3=128' ;;
    odd-size) "$bmpwrite" "$broken" 333 7 24 && line='1000 div 3=333' ;;
    esac
    run_and_interrupt
    expect_interrupted_run "sprites/wA\\.bmp $line" "${others[@]}"
    expect_stderr "$headless"
    ;;
stdin-closed | stderr-closed)
    # Closed at start, the descriptor is opened on /dev/null before SDL starts, so that no
    # descriptor a library opens takes its place (diagnostics would go into it).
    make_sprites
    fd=0
    [ "$case_name" = stdin-closed ] || fd=2
    while_running() {
        local is
        is=$(readlink "/proc/$1/fd/$fd") || fail "descriptor $fd of the viewer is closed"
        [ "$is" = /dev/null ] || fail "descriptor $fd of the viewer is $is, not /dev/null"
    }
    run_and_interrupt bash -c "exec \"\$@\" $fd<&-" close
    expect_interrupted_run "${all[@]}"
    if [ "$fd" -eq 2 ]; then expect_stderr; else expect_stderr "$headless"; fi
    ;;
stdout-full)
    make_sprites
    run_to_end dummy >/dev/full
    ended_status
    [ "$status" -eq 28 ] || fail "exit status $status, expected 28 (ENOSPC)"
    expect_stderr "$headless" 'gridcaster: cannot write to standard output: No space left on device'
    ;;
stdout-closed)
    # Checked before SDL starts: only the line that says so.
    make_sprites
    run_to_end dummy >&-
    ended_status
    [ "$status" -eq 9 ] || fail "exit status $status, expected 9 (EBADF)"
    expect_stderr 'gridcaster: cannot write to standard output: Bad file descriptor'
    ;;
stdout-pipe-closed)
    # The reader takes the first bytes and goes away; a later write then fails.
    make_sprites
    run_to_end dummy | head -c 15 >"$out"
    ended_status
    [ "$status" -eq 32 ] || fail "exit status $status, expected 32 (EPIPE)"
    [ "$(cat "$out")" = "sprites/wA.bmp " ] || fail "the first bytes did not reach the pipe"
    expect_stderr "$headless"
    ;;
no-such-driver)
    make_sprites
    run_to_end nosuchdriver >"$out"
    ended_status
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ ! -s "$out" ] || fail "stdout is not empty"
    expect_stderr 'gridcaster: SDL_Init failed: .+'
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
