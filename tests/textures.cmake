# Tests of the textures area.
