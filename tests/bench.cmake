# Tests of bench/: the closing summary of `make bench` over fixture results (the benchmark
# itself is not built by the tests).
gc_shelltest(bench_summary bench_summary_test.sh)
