# Tests of world/: the map, the camera step, and the long soak of random key sequences
# through the frame step.
gc_gtest(world_map_test world_map_test.cpp)
gc_gtest(world_camera_test world_camera_test.cpp)

set(GC_SOAK_FRAMES 100000 CACHE STRING "Frames of the soak test")
add_executable(world_soak_test world_soak_test.cpp)
target_link_libraries(world_soak_test PRIVATE gridcaster_testharness GTest::gtest_main)
target_compile_definitions(world_soak_test PRIVATE GC_SOAK_FRAMES=${GC_SOAK_FRAMES})
gtest_discover_tests(world_soak_test
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" ENVIRONMENT_MODIFICATION "${GC_LEAKCHECK}"
        TIMEOUT 900
    DISCOVERY_TIMEOUT 60)
