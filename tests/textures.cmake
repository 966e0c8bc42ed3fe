# Tests of the textures area: pixel helpers, loading and the bank, the column drawing,
# and the real window against the frame drawn in-process.
gc_gtest(texture_pixels_test texture_pixels_test.cpp)
gc_gtest(texture_load_test texture_load_test.cpp)
gc_gtest(columns_test columns_test.cpp)

# The first frame drawn in-process, as a PPM, for the comparison with the real window.
add_executable(frame_dump frame_dump.cpp)
target_link_libraries(frame_dump PRIVATE gridcaster_testharness)
gc_shelltest(window_frame window_frame.sh $<TARGET_FILE:frame_dump>)
# The same in a window doubled by the SDL 1.2 layer's scaling (make run SCALE=2).
gc_shelltest(window_frame_scaled window_frame.sh $<TARGET_FILE:frame_dump> 2)
