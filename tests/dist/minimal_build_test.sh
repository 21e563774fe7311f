#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The build a packager makes without the live displays or the tests: it
# configures and builds with no pkg-config module to be found (so neither
# SDL2 nor chafa, nor their headers, can be used), and its programs say in one
# line that this build has no window.
# Usage: minimal_build_test.sh CMAKE SOURCE-DIR
set -u
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "minimal_build_test: FAIL: $*" >&2; exit 1; }
export PKG_CONFIG_LIBDIR=$work/none PKG_CONFIG_PATH=
"$cmake" -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${CXXFLAGS:-}" \
  -DZ100_WINDOW=OFF -DZ100_TERMINAL_GRAPHICS=OFF -DBUILD_TESTING=OFF >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "configure"; }
"$cmake" --build "$work/build" -j "$(nproc 2>/dev/null || echo 2)" >"$work/log" 2>&1 ||
  { tail -n 40 "$work/log" >&2; fail "build"; }
ls "$work/build/bin/"*.so >/dev/null 2>&1 && fail "modules built: $(ls "$work/build/bin/"*.so)"
DISPLAY=:0 "$work/build/bin/mandelbrot-explorer" --display=window </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" = 3 ] || fail "--display=window: status $status, expected 3"
[ "$(cat "$work/err")" = "mandelbrot-explorer: --display=window: this build has no window" ] ||
  fail "--display=window said: $(cat "$work/err")"
"$work/build/bin/mandelbrot-explorer" --display=none --screenshot "$work/shot.png" </dev/null >/dev/null ||
  fail "headless run"
# Without configuring an option off, a missing library is one clear message.
"$cmake" -S "$source" -B "$work/build2" -DBUILD_TESTING=OFF >"$work/log" 2>&1 && fail "configured without SDL2"
grep -q "install the Debian package libsdl2-dev" "$work/log" || { cat "$work/log" >&2; fail "no message naming libsdl2-dev"; }
echo "minimal_build_test: passed"
