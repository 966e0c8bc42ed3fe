# Tests of tests/ itself: the runner behind `make test` over a small CTest project of its own.
gc_shelltest(tests_runner tests_runner_test.sh)
