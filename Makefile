# Top-level entry points: every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The main job: the explorer headless with its defaults, its picture as a PNG.
MAIN_PROGRAM ?= mandelbrot-explorer
run: build
	build/bin/$(MAIN_PROGRAM) --display=none --screenshot $(MAIN_PROGRAM).png < /dev/null > /dev/null
	@echo "wrote $(MAIN_PROGRAM).png"

test: build
	ctest --preset default -j $(JOBS)

bench: build
	build/bench/bench-escape
	build/bench/bench-platform
	build/bench/bench-gfxlib
	scripts/time-programs

# The fuzz harnesses (clang, ASan + UBSan, in build-fuzz), each run for
# FUZZ_SECONDS after its seed corpus; FUZZ_JOBS of them side by side.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf build build-debug build-fuzz
