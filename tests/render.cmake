# Tests of render/: the ray casting and the rays' end points, the column drawing, and every way of drawing the frame
# that the processor runs against the reference renderer, bit for bit.
gc_gtest(render_raycast_test render_raycast_test.cpp)
gc_gtest(render_rayends_test render_rayends_test.cpp)
gc_gtest(render_columns_test render_columns_test.cpp)
gc_gtest(render_differential_test render_differential_test.cpp)
