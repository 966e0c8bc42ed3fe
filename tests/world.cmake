# Tests of the world area.
