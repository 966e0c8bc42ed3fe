# Tests of the art area: the committed textures in sprites/ are byte for byte what the
# texture generator paints.
gc_shelltest(art_textures art_textures.sh $<TARGET_FILE:make_textures>)
