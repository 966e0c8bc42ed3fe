# Tests of the perf area.
# The frame against the straightforward renderer kept in the test, bit for bit.
gc_gtest(perf_differential_test perf_differential_test.cpp)
