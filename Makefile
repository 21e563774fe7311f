# SPDX-License-Identifier: MIT
# Top-level entry points: each installs the Debian packages it needs first
# (scripts/install-deps GROUP...), and only those.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps deps-test build build-only run test package install bench fuzz web serve-web clean

all: build

deps:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps test web package

build: deps build-only

# The tests and benchmarks are built for the targets that run them (their
# libraries are not in the build group): a new build/ is configured without
# them. A build/ that has them keeps them, and builds them with the programs:
# turned off, its test programs would stay as they were built, older than the
# sources, for ctest to run.
TESTS ?= $(if $(wildcard build/CMakeCache.txt),,OFF)
build-only:
	cmake --preset default $(if $(TESTS),-DBUILD_TESTING=$(TESTS))
	cmake --build --preset default -j $(JOBS)

# The main job: the explorer headless with its defaults, its picture as a PNG.
MAIN_PROGRAM ?= mandelbrot-explorer
run: build
	build/bin/$(MAIN_PROGRAM) --display=none --screenshot $(MAIN_PROGRAM).png < /dev/null > /dev/null
	@echo "wrote $(MAIN_PROGRAM).png"

test: deps-test
	$(MAKE) build-only TESTS=ON
	ctest --preset default -j $(JOBS)

# The Debian packages (debian/), in build/: the source package (.dsc, the
# upstream tarball of the commit, .debian.tar.xz) and the binaries built from
# it, z100-fractals_VERSION_ARCH.deb and the others beside them.
package:
	@scripts/install-deps package
	scripts/make-packages build

# Into PREFIX (default /usr/local), as `cmake --install` puts it.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# The page: the programs compiled to WebAssembly, in build/web/ (index.html,
# its scripts, z100.wasm). Emscripten's tools find their JavaScript parser on
# the system's module path.
web:
	@scripts/install-deps web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build/web
	NODE_PATH=/usr/share/nodejs cmake --build build/web -j $(JOBS)

serve-web: web
	scripts/serve-web

bench: deps-test
	$(MAKE) build-only TESTS=ON
	build/bench/bench-escape
	build/bench/bench-platform
	build/bench/bench-gfxlib
	build/bench/bench-window
	scripts/time-programs

# The fuzz harnesses (clang, ASan + UBSan, in build-fuzz), each run for
# FUZZ_SECONDS after its seed corpus; FUZZ_JOBS of them side by side.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz:
	@scripts/install-deps test
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf build build-dev build-debug build-fuzz
