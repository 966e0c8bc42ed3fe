#!/bin/bash
# The layers of the native code, app/ -> render/ -> textures/ -> world/: from each layer's own
# include directories its own and lower layers' headers build, a higher layer's and SDL's do not
# (but in app/), and no module includes itself round a loop of others.
#
# Usage: tests/layers_test.sh SOURCE_DIR CXX LAYER=DIR:DIR... (the layers bottom first)
set -euo pipefail
source_dir=$1
cxx=$2
shift 2

# One header of each layer, which includes the layers below it in turn.
declare -A header=([world]=world/map.h [textures]=textures/bank.h [render]=render/frame.h
    [app]=app/shell.h)

failures=0
fail() {
    echo "layers_test: $*" >&2
    failures=$((failures + 1))
}

# Compiles a file of one line with the layer's include directories; prints the compiler's
# words, and succeeds where the compiler does.
probe() {
    local dirs=$1 line=$2 flags=()
    IFS=: read -ra list <<<"$dirs"
    for dir in "${list[@]}"; do flags+=("-I$dir"); done
    echo "$line" | "$cxx" -std=c++20 -fsyntax-only -x c++ "${flags[@]}" - 2>&1
}

layers=()
for arg in "$@"; do layers+=("${arg%%=*}"); done
for arg in "$@"; do
    layer=${arg%%=*}
    dirs=${arg#*=}
    below=yes
    for other in "${layers[@]}"; do
        line="#include \"${header[$other]}\""
        if [ "$below" = yes ]; then
            probe "$dirs" "$line" >/dev/null || fail "$layer/ cannot include ${header[$other]}"
        elif words=$(probe "$dirs" "$line"); then
            fail "$layer/ can include ${header[$other]} of a layer above it"
        elif ! grep -q "No such file" <<<"$words"; then
            fail "$layer/ including ${header[$other]} fails otherwise than by not finding it: $words"
        fi
        [ "$other" = "$layer" ] && below=no
    done
    if [ "$layer" != app ] && probe "$dirs" "#include <SDL.h>" >/dev/null; then
        fail "$layer/ can include SDL's header"
    fi
done

# The modules' include graph: an edge from each file's module (its path without the extension)
# to each module of the four layers it includes, itself apart. tsort names any loop.
cd "$source_dir"
edges=$(grep -Ho '^#include "\(app\|render\|textures\|world\)/[^"]*"' \
    app/* render/* textures/* world/* |
    sed 's/^\([^.]*\)\.[a-z]*:#include "\([^.]*\)\.h"$/\1 \2/' | awk '$1 != $2')
if ! loops=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
    fail "modules include each other round a loop: $loops"
fi

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "layers_test: ${#layers[@]} layers, each including only itself and those below; no include loop"
