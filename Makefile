# Thin wrapper over the CMake presets: `make run` opens the viewer, `make test` runs every test.
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench check

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Started from the repository root, so that sprites/ is found beside the working directory.
run: build
	./build/gridcaster

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# Beyond the tests: the whole suite under the sanitizers, then a minute of fuzzing.
check:
	scripts/ci-extra

# Frame cost against a fill of the frame's buffers, start-up time, peak resident memory.
bench: build
	./build/gridcaster_bench
