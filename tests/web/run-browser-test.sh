#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the page (build-web/) and runs the browser test against the native
# programs. Skipped (77) only when Emscripten or Chromium is not installed.
#   run-browser-test.sh ROOT EXPLORER DIRECT TRIANGLE GFX_EXAMPLE [SCREENSHOT]
set -euo pipefail
root="$1"
export MANDELBROT_EXPLORER="$2" MANDELBROT_DIRECT="$3" SIERPINSKI_TRIANGLE="$4" GFX_EXAMPLE="$5"
export Z100_ROOT="$root" Z100_PAGE_SCREENSHOT="${6:-}"

skip() { echo "browser test skipped: $*"; exit 77; }
command -v emcmake >/dev/null 2>&1 || skip "Emscripten (emcmake) is not installed"
command -v chromium >/dev/null 2>&1 || skip "Chromium is not installed"
if ! command -v node >/dev/null 2>&1 || [ ! -d "$root/tests/web/node_modules/playwright-core" ] ||
   [ ! -d "$root/tests/web/node_modules/pngjs" ]; then
  echo "the browser test needs node and its test driver: run scripts/install-deps" >&2
  exit 1
fi

# One build of the page at a time (the release and the sanitizer test runs share it).
mkdir -p "$root/build-web"
exec 9>"$root/build-web/.build-lock"
flock 9
log="$root/build-web/build.log"
# Emscripten's tools find their JavaScript parser on the system's module path.
if ! { NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root/web" -B "$root/build-web" &&
       NODE_PATH=/usr/share/nodejs cmake --build "$root/build-web" -j 4; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the page did not build" >&2
  exit 1
fi
flock -u 9

cd "$root/tests/web"
exec node --test --test-concurrency=1 browser.test.mjs
