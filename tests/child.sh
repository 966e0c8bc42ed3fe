# Test helper for the scripts, sourced after `set -euo pipefail`: a scratch folder $work that
# goes at the end, the viewer's process $pid that is killed at the end if it still runs, and
# fail, which says what went wrong and shows the end of what the runs wrote into $work.
# CHILD_WHO, if set, names the script in fail's message instead of "FAIL".
# shellcheck shell=bash
work=$(mktemp -d)
pid=
child_cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap child_cleanup EXIT

# fail MESSAGE: prints MESSAGE and the last 20 lines of each file in $work (through
# child_show instead, when the script defines one), then exits with status 1.
fail() {
    echo "${CHILD_WHO:-FAIL}: $*" >&2
    if declare -F child_show >/dev/null; then
        child_show >&2
    else
        local f
        for f in "$work"/*; do
            [ -f "$f" ] || continue
            echo "--- $f" >&2
            tail -n 20 "$f" >&2
            echo >&2
        done
    fi
    exit 1
}
