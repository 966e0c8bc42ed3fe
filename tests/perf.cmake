# Tests of the perf area.
