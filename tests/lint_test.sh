#!/bin/bash
# The source's own lint: the C++ files formatted as .clang-format says (clang-format), or the
# shell scripts clean under shellcheck with .shellcheckrc. Names each file that is not.
#
# Usage: tests/lint_test.sh format|shell SOURCE_DIR
set -euo pipefail
what=$1
cd "$2"

# A missing tool skips the test (CTest's SKIP_RETURN_CODE), saying what installs it.
need() {
    command -v "$1" >/dev/null || {
        echo "lint_test: skipped, as $1 is missing (scripts/install-deps test installs it)"
        exit 77
    }
}

# The project's files: those git tracks, or in a tree without git every file but the builds'.
files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files
    else
        find . -path './build*' -prune -o -path ./node_modules -prune -o -type f -print |
            sed 's|^\./||'
    fi
}

case $what in
format)
    need clang-format
    mapfile -t sources < <(files | grep -E '\.(cpp|h)$')
    if ! out=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
        echo "$out" | grep -E '^[^ ].*: (error|warning):' >&2 || echo "$out" >&2
        echo "lint_test: not formatted as .clang-format says; clang-format -i FILE... formats" \
            "them" >&2
        exit 1
    fi
    echo "lint_test: ${#sources[@]} C++ files formatted as .clang-format says"
    ;;
shell)
    need shellcheck
    # Shell scripts by their name, or by their first line where they have no extension.
    mapfile -t scripts < <(files | while read -r f; do
        case $f in
        *.sh) echo "$f" ;;
        *.*) ;;
        *) [ -f "$f" ] && head -n1 "$f" | grep -qE '^#!/bin/(ba)?sh' && echo "$f" ;;
        esac
    done)
    shellcheck "${scripts[@]}"
    echo "lint_test: ${#scripts[@]} shell scripts clean under shellcheck"
    ;;
*)
    echo "usage: tests/lint_test.sh format|shell SOURCE_DIR" >&2
    exit 2
    ;;
esac
