# A texture folder for the end-to-end runs, sourced by their scripts: the repository's files
# where present, our own 128 x 128 24-bit fixtures for any letter that is missing.
# Usage: app_sprites DIR BMPWRITE   (SOURCE_DIR from the environment); makes DIR/sprites.
# shellcheck shell=bash
app_sprites() {
    local dir=$1 bmpwrite=$2 letter
    mkdir "$dir/sprites"
    for letter in {A..Z}; do
        if [ -f "$SOURCE_DIR/sprites/w$letter.bmp" ]; then
            cp "$SOURCE_DIR/sprites/w$letter.bmp" "$dir/sprites/"
        else
            "$bmpwrite" "$dir/sprites/w$letter.bmp" 128 128 24 "seed=$(printf %d "'$letter")"
        fi
    done
    # Readable by every user: one run drops to an unprivileged user.
    chmod -R a+rX "$dir/sprites"
}
