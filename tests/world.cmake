# Tests of the world area: the map, the camera step and the ray casting.
gc_gtest(world_map_test world_map_test.cpp)
gc_gtest(world_camera_test world_camera_test.cpp)
gc_gtest(world_raycast_test world_raycast_test.cpp)
