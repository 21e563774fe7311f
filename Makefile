# Top-level entry points: every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench fuzz web serve-web clean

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

# The page: the programs compiled to WebAssembly, in build-web/ (index.html,
# its scripts, z100.wasm). Emscripten's tools find their JavaScript parser on
# the system's module path.
web: deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build-web
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

serve-web: web
	scripts/serve-web

bench: build
	build/bench/bench-escape
	build/bench/bench-platform
	build/bench/bench-gfxlib
	build/bench/bench-window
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
	rm -rf build build-debug build-fuzz build-web
