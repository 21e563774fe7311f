#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library as a user gets it: the components z100gfx, window and terminal
# installed from a build tree into a temporary prefix, and programs built
# against the installed package alone, in temporary folders.
#
#   install_test.sh package CMAKE BUILD SOURCE FLAGS TWIN EXAMPLE
# The installed tree (one folder of C headers, the shared library with its
# soname, no archive), each header compiled alone as C99 and as C++, the
# library's exports (the headers' C entries, nothing else), and the outside
# program (outside/outside.c) built with gcc -std=c99 -Wall -Werror and the
# .pc, and with CMake's find_package: on every device its picture, video
# memory, console bytes, statuses and exit status are those of TWIN, the same
# file built as C++ in the tree; on the Z-100, the CGA and the EGA its video
# memory holds what it drew. Its operands refused as the programs refuse
# them. The installed examples built with pkg-config and with CMake from
# their folder draw the pictures of EXAMPLE, the tree's gfx-example.
#
#   install_test.sh displays CMAKE BUILD SOURCE FLAGS LIBDIR MODULES-FROM-BIN MODULES-DIR [CLOSE-WINDOW]
# The outside program, built with the .pc and copied to a folder of its own,
# opens the installed window module under a private Xvfb (closed: status
# 130) and shows terminal graphics in tmux from the installed module; with
# the modules removed, one line naming the folders looked in and the package.
# Exit 77 (skipped) when Xvfb or tmux is missing.
#
# FLAGS: the tree's compiler flags (a sanitizer build's library needs them
# to link its users).
set -u
what=$1 cmake=$2 build=$3 source=$4 flags=$5
work=$(cd "$(mktemp -d)" && pwd -P)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -S "$work/tmux.sock" ] && tmux -S "$work/tmux.sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
case_name=install
failed=0
fail() { echo "install_test: FAIL [$case_name]: $*" >&2; exit 1; }
# A difference that leaves the other cases worth running.
note_fail() { echo "install_test: FAIL [$case_name]: $*" >&2; failed=1; }

prefix=$work/prefix
for component in z100gfx window terminal; do
  "$cmake" --install "$build" --component $component --prefix "$prefix" >/dev/null || fail "install $component"
done
lib=$(dirname "$(find "$prefix" -name 'libz100gfx.so.0' | head -n 1)")
[ -d "$lib" ] || fail "no libz100gfx.so.0 installed"
pc() { PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --define-variable=prefix="$prefix" "$@" z100gfx; }
cflags=$(pc --cflags) && libs=$(pc --libs) || fail "pkg-config z100gfx"
# The outside program, with the .pc: FOLDER.
build_c_with_pc() {
  mkdir -p "$1"
  gcc -std=c99 -Wall -Werror $flags "$source/outside/outside.c" $cflags $libs -Wl,-rpath,"$lib" -o "$1/outside" \
    2>"$1/log" || { cat "$1/log" >&2; fail "outside.c does not build with: $cflags $libs"; }
}

if [ "$what" = package ]; then
  twin=$6 example=$7

  case_name=installed-tree
  headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
  [ "$headers" = "./z100gfx/gd.h ./z100gfx/run.h ./z100gfx/world.h " ] || fail "installed headers: $headers"
  for h in "$prefix"/include/z100gfx/*.h; do
    others=$(grep '^#include' "$h" | grep -v -e '<stdint.h>' -e '<stddef.h>')
    [ -z "$others" ] || note_fail "$(basename "$h") includes $others"
  done
  [ -z "$(find "$prefix" -name '*.a')" ] || fail "an archive is installed: $(find "$prefix" -name '*.a')"
  [ -L "$lib/libz100gfx.so" ] || fail "no link libz100gfx.so"
  soname=$(readelf -d "$lib/libz100gfx.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = libz100gfx.so.0 ] || fail "soname '$soname'"

  # Each header alone, as C99 and as C++, warnings as errors.
  case_name=headers
  for h in gd world run; do
    for compiler in "gcc -x c -std=c99 -pedantic" "g++ -x c++ -std=c++11 -pedantic"; do
      echo "#include <z100gfx/$h.h>" | $compiler -Wall -Wextra -Werror $cflags -fsyntax-only - 2>"$work/h.log" ||
        { cat "$work/h.log" >&2; note_fail "<z100gfx/$h.h> with $compiler"; }
    done
  done

  # The exports: the C entries the headers declare, each once, nothing else.
  case_name=exports
  declared=$(cat "$prefix"/include/z100gfx/*.h | sed -n 's/^[a-z0-9_]* \([a-z0-9_]*\)(.*/\1/p' | sort)
  exported=$(nm -D --defined-only "$lib/libz100gfx.so.0" | awk '{ print $3 }' | sed 's/@.*//' |
             grep -v '^Z100GFX_0$' | sort)
  [ "$(echo "$declared" | wc -l)" -ge 40 ] || fail "too few entries found in the headers: $declared"
  [ "$declared" = "$exported" ] ||
    fail "exported and declared differ: $(diff <(echo "$declared") <(echo "$exported") | grep '^[<>]' | tr '\n' ' ')"

  # The outside program with the .pc and with CMake.
  case_name=outside-build
  build_c_with_pc "$work/c-pc"
  cp -R "$source/outside" "$work/src"
  "$cmake" -S "$work/src" -B "$work/c-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" >"$work/cmake.log" 2>&1 &&
    "$cmake" --build "$work/c-cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "the CMake build"; }

  # On every device, the three builds run alike.
  case_name=outside-runs
  run() {  # PROGRAM OUT-PREFIX ARGS...
    local program=$1 out=$2
    shift 2
    "$program" "$@" --display=none --screenshot "$out.png" --dump-video "$out.video" </dev/null >"$out.console" 2>"$out.err"
    echo $? >"$out.status"
  }
  for device in z100 cga ega z100-card cga-card ega-card bios-card cga400-card; do
    mkdir -p "$work/runs/$device"
    for b in twin c-pc c-cmake; do
      program=$work/c-pc/outside
      [ $b = twin ] && program=$twin
      [ $b = c-cmake ] && program=$work/c-cmake/outside
      run "$program" "$work/runs/$device/$b" "$device"
    done
    [ "$(cat "$work/runs/$device/twin.status")" = 0 ] ||
      note_fail "$device: exit status $(cat "$work/runs/$device/twin.status"): $(cat "$work/runs/$device/twin.err")"
    file "$work/runs/$device/twin.png" | grep -q 'PNG image data' || note_fail "$device: no picture"
    for b in c-pc c-cmake; do
      for what in png video console err status; do
        cmp -s "$work/runs/$device/twin.$what" "$work/runs/$device/$b.$what" ||
          note_fail "$device: the $b build's $what differs from the C++ build's"
      done
    done
  done

  # What the dots are, on the three devices that draw them.
  case_name=outside-dots
  video=
  expect_text() {  # what, expected, actual file
    [ "$(cat "$3")" = "$2" ] || note_fail "$1: expected $(printf '%s' "$2" | tr '\n' ' '), got $(tr '\n' ' ' <"$3")"
  }
  byte() { od -An -tx1 -j "$1" -N 1 "$video" | tr -d ' \n'; }
  expect_byte() {  # offset in the dump, value
    local got
    got=$(byte "$1")
    [ "$got" = "$2" ] || note_fail "$device: dump offset $1: expected $2, got $got"
  }
  expect_dump() {  # size, number of nonzero bytes
    local nonzero
    [ "$(wc -c <"$video")" -eq "$1" ] || note_fail "$device: dump size"
    nonzero=$(od -An -tx1 -v "$video" | tr -s ' ' '\n' | grep -c -v -e '^00$' -e '^$' || true)
    [ "$nonzero" -eq "$2" ] || note_fail "$device: expected $2 nonzero bytes in the dump, got $nonzero"
  }

  # The Z-100: planes C000h, D000h, E000h, 65536 bytes each.
  device=z100 video=$work/runs/z100/c-pc.video
  expect_text "z100 statuses" "gd_init_default 00
gd_set_color 00
gd_plot 00
gd_set_color 28
gd_plot 0C
gd_line_to 00
gd_close 00" "$work/runs/z100/c-pc.err"
  printf '\033x5\033z\033m70\033E' >"$work/console.expected"
  cmp -s "$work/runs/z100/c-pc.console" "$work/console.expected" || note_fail "console bytes differ"
  expect_dump 196608 7
  expect_byte 30592 80                # (0, 0) colour 5: C000h and D000h
  expect_byte $(( 65536 + 30592 )) 80
  expect_byte $(( 131072 + 30592 )) 00
  expect_byte 17871 01                # (639, 100) colour 1: C000h
  expect_byte $(( 65536 + 29952 )) 60   # (1, 5) and (2, 5) colour 6: D000h and E000h
  expect_byte $(( 131072 + 29952 )) 60
  expect_byte $(( 65536 + 29824 )) 18   # (3, 6) and (4, 6)
  expect_byte $(( 131072 + 29824 )) 18

  # The CGA in 320 x 200: its 16 KiB, odd rows from 2000h, two bits a pixel.
  device=cga video=$work/runs/cga/c-pc.video
  expect_text "cga statuses" "gd_init_default 00
gd_set_color 00
gd_plot 00
gd_set_color 0A
gd_plot 0C
gd_line_to 00
gd_close_default 00" "$work/runs/cga/c-pc.err"
  [ ! -s "$work/runs/cga/c-pc.console" ] || note_fail "cga: console bytes"
  expect_dump 16384 5
  expect_byte $(( 8192 + 99 * 80 )) c0  # (0, 0) colour 3, row 199
  expect_byte $(( 8192 + 49 * 80 + 79 )) 02  # (319, 100) colour 2, row 99
  expect_byte $(( 97 * 80 )) 14         # (1, 5) and (2, 5) colour 1, row 194
  expect_byte $(( 8192 + 96 * 80 )) 01  # (3, 6), row 193
  expect_byte $(( 8192 + 96 * 80 + 1 )) 40  # (4, 6)

  # The EGA: four planes of 64 KiB in plane order, rows of 80 bytes.
  device=ega video=$work/runs/ega/c-pc.video
  expect_text "ega statuses" "gd_init_display 00
gd_set_color 00
gd_plot 00
gd_set_color 43
gd_plot 0C
gd_line_to 00
gd_close_display 00" "$work/runs/ega/c-pc.err"
  expect_dump 262144 7
  expect_byte $(( 2 * 65536 + 349 * 80 )) 80  # (0, 0) colour 12: planes 2 and 3
  expect_byte $(( 3 * 65536 + 349 * 80 )) 80
  expect_byte $(( 249 * 80 + 79 )) 01         # (639, 100) colour 1: plane 0
  expect_byte $(( 65536 + 344 * 80 )) 60      # (1, 5) and (2, 5) colour 6: planes 1 and 2
  expect_byte $(( 2 * 65536 + 344 * 80 )) 60
  expect_byte $(( 65536 + 343 * 80 )) 18      # (3, 6) and (4, 6)
  expect_byte $(( 2 * 65536 + 343 * 80 )) 18

  # The cards draw: a card's picture is not its device's blank screen.
  case_name=outside-cards
  for device in z100-card cga-card ega-card bios-card cga400-card; do
    colours=$(od -An -tx1 -v "$work/runs/$device/twin.video" | tr -s ' ' '\n' | grep -v '^$' | sort -u | wc -l)
    [ "$colours" -gt 4 ] || note_fail "$device: its video memory holds $colours byte values"
  done

  # The program's own words, taken and refused through the C callback.
  case_name=outside-operands
  "$work/c-pc/outside" nope --display=none </dev/null >/dev/null 2>"$work/nope.err"
  status=$?
  [ $status = 2 ] || note_fail "an unknown device: status $status"
  expect_text "an unknown device" "outside: unknown device 'nope': use z100 cga ega z100-card cga-card ega-card bios-card cga400-card
Try 'outside --help' for more information." "$work/nope.err"
  "$work/c-pc/outside" z100 cga --display=none </dev/null >/dev/null 2>"$work/extra.err"
  status=$?
  [ $status = 2 ] || note_fail "an extra operand: status $status"
  expect_text "an extra operand" "outside: extra operand 'cga'
Try 'outside --help' for more information." "$work/extra.err"
  "$work/c-pc/outside" --help >"$work/help" || note_fail "--help: status $?"
  head -n 2 "$work/help" >"$work/help.2"
  expect_text "--help" "Usage: outside [DEVICE] [OPTION]...
A library user's program in C." "$work/help.2"

  # The examples installed with the -dev package: built from their folder
  # with the lines of their README, they draw what the tree's gfx-example draws.
  case_name=examples
  examples=$prefix/share/doc/libz100gfx-dev/examples
  for f in README.md CMakeLists.txt gfx_example.cpp; do [ -f "$examples/$f" ] || fail "no examples/$f"; done
  grep -qF 'c++ gfx_example.cpp $(pkg-config --cflags --libs z100gfx) -o gfx-example' "$examples/README.md" ||
    note_fail "the README has no pkg-config line for gfx-example"
  grep -qF 'cmake -S /usr/share/doc/libz100gfx-dev/examples -B build && cmake --build build' "$examples/README.md" ||
    note_fail "the README has no CMake lines"
  mkdir -p "$work/ex-pc"
  c++ $flags "$examples/gfx_example.cpp" $cflags $libs -Wl,-rpath,"$lib" -o "$work/ex-pc/gfx-example" 2>"$work/ex.log" ||
    { cat "$work/ex.log" >&2; fail "gfx_example.cpp does not build with pkg-config"; }
  "$cmake" -S "$examples" -B "$work/ex-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$flags" >"$work/ex.log" 2>&1 &&
    "$cmake" --build "$work/ex-cmake" >>"$work/ex.log" 2>&1 || { cat "$work/ex.log" >&2; fail "the examples' CMake build"; }
  for mode in z100-240 z100-480 cga-320 cga-640 cga-400 ega bios-4 bios-10h; do
    mkdir -p "$work/ex/$mode"
    run "$example" "$work/ex/$mode/tree" "$mode"
    run "$work/ex-pc/gfx-example" "$work/ex/$mode/pc" "$mode"
    run "$work/ex-cmake/gfx-example" "$work/ex/$mode/cmake" "$mode"
    for b in pc cmake; do
      for what in png video console err status; do
        cmp -s "$work/ex/$mode/tree.$what" "$work/ex/$mode/$b.$what" ||
          note_fail "gfx-example $mode: the installed example's $what ($b) differs from the tree's"
      done
    done
  done
  exit $failed
fi

# --- displays: the outside program away from the build tree and the prefix.
libdir=$6 modules_from_bin=$7 modules_dir=$8 close_window=${9:-}
for tool in Xvfb xdotool tmux; do
  command -v $tool >/dev/null 2>&1 || { echo "install_test: $tool is not installed: skipped"; exit 77; }
done
[ -f "$prefix/$libdir/z100-fractals/z100-window.so" ] && [ -f "$prefix/$libdir/z100-fractals/z100-termgfx.so" ] ||
  fail "the modules are not installed in PREFIX/$libdir/z100-fractals"
elsewhere=$work/elsewhere
build_c_with_pc "$elsewhere"
cd "$elsewhere" || fail "cd"

case_name=window
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=:$(head -n 1 "$work/display")
DISPLAY=$display SDL_VIDEODRIVER=x11 ./outside z100-card --display=window </dev/null >"$work/window.out" 2>"$work/window.err" &
pid=$!
pids+=("$pid")
wid=
for _ in $(seq 100); do
  wid=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "ended before its window opened: $(cat "$work/window.err")"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window"
grep -q "$prefix/$libdir/z100-fractals/z100-window.so" "/proc/$pid/maps" ||
  fail "the window module is not the installed one: $(grep -o '/[^ ]*z100-window.so' "/proc/$pid/maps" | head -n 1)"
if [ -n "$close_window" ]; then
  # Closed while the C main flow waits for a key: the run ends from inside
  # the library's key wait, through the C program's frames.
  DISPLAY=$display "$close_window" "$wid" || fail "close_window"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window was closed"
  wait "$pid"
  status=$?
  [ $status = 130 ] || fail "closed: exit status $status: $(cat "$work/window.err")"
else
  kill "$pid"
fi

case_name=terminal
tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
tm new-session -d -s outside -x 100 -y 40 \
  "env LANG=C.UTF-8 TERM=xterm-256color $elsewhere/outside z100-card --display=terminal --term-graphics=symbols 2>$work/term.err; echo ended >$work/term.done; sleep 30" ||
  fail "tmux"
blocks=0
for _ in $(seq 100); do
  blocks=$(tm capture-pane -p -t outside | perl -CSD -ne '$n += () = /[\x{2580}-\x{259F}]/g; END { print $n + 0 }')
  [ "$blocks" -gt 100 ] && break
  sleep 0.1
done
[ "$blocks" -gt 100 ] || { tm capture-pane -p -t outside >&2; fail "no picture in the pane ($blocks block symbols): $(cat "$work/term.err")"; }
tm send-keys -t outside x
for _ in $(seq 100); do [ -f "$work/term.done" ] && break; sleep 0.1; done
[ -f "$work/term.done" ] || fail "the program did not end at a key"
[ ! -s "$work/term.err" ] || fail "it said: $(cat "$work/term.err")"

# The modules removed: where the program looked, and the package to install.
case_name=modules-missing
rm "$prefix/$libdir/z100-fractals/"z100-*.so
folders="$elsewhere/, $(cd "$elsewhere" && realpath -m "$modules_from_bin")/, $prefix/$libdir/z100-fractals/ and $modules_dir/"
DISPLAY=:4077 ./outside --display=window </dev/null >/dev/null 2>"$work/missing.err"
status=$?
[ $status = 3 ] || fail "no window module: status $status"
[ "$(cat "$work/missing.err")" = "outside: --display=window: the window module (z100-window.so) is not installed (looked in $folders): install the package z100-fractals-window" ] ||
  fail "no window module: $(cat "$work/missing.err")"
rm -f "$work/term.done"
tm new-session -d -s missing -x 100 -y 40 \
  "env LANG=C.UTF-8 TERM=xterm-256color $elsewhere/outside z100-card --display=terminal --term-graphics=symbols 2>$work/term.err; echo ended >$work/term.done; sleep 30" ||
  fail "tmux"
sleep 1
tm send-keys -t missing x
for _ in $(seq 100); do [ -f "$work/term.done" ] && break; sleep 0.1; done
[ -f "$work/term.done" ] || fail "the program did not end at a key"
[ "$(cat "$work/term.err")" = "outside: terminal graphics: the termgfx module (z100-termgfx.so) is not installed (looked in $folders): install the package z100-fractals-terminal" ] ||
  fail "no terminal-graphics module: $(cat "$work/term.err")"
echo "install_test: the displays found from the prefix"
