#!/bin/bash
# The committed wall textures are exactly what the generator paints: regenerates them into
# a temporary folder and compares every byte. Usage: sprites_textures.sh MAKE-TEXTURES-BINARY
# (SOURCE_DIR comes from the test).
set -euo pipefail
generator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work"

status=0
for letter in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z; do
    name="w$letter.bmp"
    # 54 header bytes and 128 rows of 384 bytes.
    size=$(stat -c %s "$work/$name")
    if [ "$size" -ne 49206 ]; then
        echo "FAIL: the generator wrote $name with $size bytes, not 49206" >&2
        status=1
    fi
    if ! cmp "$work/$name" "$SOURCE_DIR/sprites/$name"; then
        echo "FAIL: sprites/$name differs from the generator's output;" \
            "run build/tools/make_textures sprites and commit the result" >&2
        status=1
    fi
done
count=$(find "$work" -type f | wc -l)
if [ "$count" -ne 26 ]; then
    echo "FAIL: the generator wrote $count files, not 26" >&2
    status=1
fi
exit "$status"
