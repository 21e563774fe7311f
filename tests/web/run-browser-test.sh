#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the page (into PAGE-DIR) and runs the browser test against the native
# programs in BIN-DIR. Skipped (77) when Emscripten, Chromium, Node.js or the
# test's driver (its npm packages) is not installed.
#   run-browser-test.sh ROOT PAGE-DIR BIN-DIR [SCREENSHOT]
set -euo pipefail
root="$1" page="$2"
export Z100_ROOT="$root" Z100_PAGE="$page" Z100_BIN="$3" Z100_PAGE_SCREENSHOT="${4:-}"

skip() { echo "browser test skipped: $* (scripts/install-deps web)"; exit 77; }
command -v emcmake >/dev/null 2>&1 || skip "Emscripten (emcmake) is not installed"
command -v chromium >/dev/null 2>&1 || skip "Chromium is not installed"
command -v node >/dev/null 2>&1 || skip "Node.js is not installed"
for module in playwright-core pngjs; do
  [ -d "$root/tests/web/node_modules/$module" ] || skip "the test's driver ($module, from npm) is not installed"
done

# One build of the page at a time (`make web` builds the same folder).
mkdir -p "$page"
exec 9>"$page/.build-lock"
flock 9
log="$page/build.log"
# Emscripten's tools find their JavaScript parser on the system's module path.
if ! { NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root/web" -B "$page" &&
       NODE_PATH=/usr/share/nodejs cmake --build "$page" -j 4; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the page did not build" >&2
  exit 1
fi
flock -u 9

cd "$root/tests/web"
exec node --test --test-concurrency=1 browser.test.mjs
