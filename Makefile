# Thin wrapper over the CMake presets. Each target installs and builds only what it needs:
# `make run` the viewer, `make test` the tests, `make bench` the benchmark, `make check`
# the sanitizer, fuzzing and valgrind runs, `make web` and `make bench-web` the web build and
# its benchmark, `make install` and `make package` the viewer.
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: all run test bench bench-compare check web bench-web install package

all: run

# Started from the repository root, so that sprites/ is found beside the working directory.
# SCALE=2 or 3 draws each pixel as a sharp 2 x 2 or 3 x 3 block, through the SDL 1.2
# layer's own window scaling; the frame itself stays 400 x 300.
run:
ifneq ($(SCALE),)
	@case "$(SCALE)" in ''|*[!0-9]*|0*) \
		echo "make run: SCALE must be a whole number from 1, e.g. make run SCALE=2" >&2; exit 2;; \
	esac
endif
	@scripts/install-deps run
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target gridcaster
ifneq ($(SCALE),)
	SDL12COMPAT_WINDOW_SCALING=$(SCALE) SDL12COMPAT_SCALE_METHOD=$${SDL12COMPAT_SCALE_METHOD:-nearest} ./build/gridcaster
else
	./build/gridcaster
endif

# Every test, through tests/run-tests.sh: a line as each test ends, a failure's output in
# full, the skipped tests with their reasons, then CTest's summary.
test:
	@scripts/install-deps test
	@cmake --preset $(PRESET) -DGC_TESTS=ON >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	tests/run-tests.sh --preset $(PRESET) -j $(JOBS)

# Beyond the tests: a session under valgrind, the whole suite under the sanitizers, a minute
# of fuzzing, then the web build in a headless browser.
check:
	scripts/ci-extra

# The frame step against a fill of the frame's buffers, start-up time, peak resident memory,
# then the real window in both of SDL's presentations, and a summary of both.
bench:
	@scripts/install-deps bench
	@cmake --preset $(PRESET) -DGC_BENCH=ON >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target gridcaster gridcaster_bench
	bench/run-all.sh build

# The frame benchmark of the commit BASE against the working tree, each built in
# build-compare/, run in turns on one processor (ROUNDS=20 times each by default): per pose
# each one's median, their ratio and their spread. E.g. make bench-compare BASE=main.
bench-compare:
	@scripts/install-deps bench
	@bench/compare.sh "$(BASE)" $(ROUNDS)

# The viewer for a web page: the site folder build-web/site/ holds index.html, gridcaster.js,
# .wasm and .data, and nothing else. Serve that folder over HTTP, e.g.
# python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000.
web:
	@scripts/install-deps web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# The web frame step in node and in headless Chromium (driven by the pinned puppeteer-core,
# which downloads no browser), built twice by the web preset (with WebAssembly SIMD, as the
# page runs it, and without), against a fill of the frame's buffers in the same run.
bench-web:
	@scripts/install-deps bench-web
	@npm ci --no-audit --no-fund --loglevel=error
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS) --target gridcaster_webbench_simd gridcaster_webbench_scalar
	node bench/web_bench.js build-web

# The viewer, its textures, README and licence under PREFIX (bin/, share/gridcaster/sprites/,
# share/doc/gridcaster/); DESTDIR=... stages them below another root, as for packaging.
PREFIX ?= /usr/local
install:
	@scripts/install-deps run
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target gridcaster
	cmake --install build --prefix "$(PREFIX)"

# The Debian package build/gridcaster_<version>_<arch>.deb, for /usr. Install it with
# apt-get install ./build/gridcaster_*.deb, which also installs what it depends on.
package:
	@scripts/install-deps package
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target gridcaster
	cd build && cpack -G DEB
