# Top-level entry points: every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench clean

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
	build/bench/bench-window
	scripts/time-programs

clean:
	rm -rf build build-debug
