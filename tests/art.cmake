# Tests of the art area.
