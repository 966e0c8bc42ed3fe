# Tests of the perf area.
# Every way of drawing the frame that the processor runs, against the reference renderer,
# bit for bit.
gc_gtest(perf_differential_test perf_differential_test.cpp)
