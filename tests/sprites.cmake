# Tests of sprites/: the committed textures are byte for byte what the texture generator
# paints.
gc_shelltest(sprites_textures sprites_textures.sh $<TARGET_FILE:make_textures>)
