#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs as a user gets them installed, away from the build tree:
#  - `cmake --install` into a prefix: the programs in PREFIX/bin, the modules
#    in PREFIX/LIBDIR/z100-fractals, and the window opened from there (under a
#    private Xvfb, when it is installed);
#  - the .deb, made by CPack and unpacked into a scratch root: each program
#    headless from there gives the build tree's picture and console bytes,
#    terminal graphics in tmux find their module, and the package has a man
#    page for each program, valid menu entries, their icons and the
#    completion file.
# Usage: package_test.sh CMAKE CPACK BUILD-DIR LIBDIR
# Exit 77 (skipped) when dpkg-deb or dpkg-shlibdeps is not installed.
set -u
cmake=$1 cpack=$2 build=$3 libdir=$4
programs=(mandelbrot-explorer mandelbrot-direct sierpinski-triangle gfx-example)
menu_programs=(mandelbrot-explorer mandelbrot-direct sierpinski-triangle)
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package_test: $tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
case_name=setup
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -S "$work/tmux.sock" ] && tmux -S "$work/tmux.sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: FAIL [$case_name]: $*" >&2; exit 1; }

# The build tree's runs, to compare with.
mkdir -p "$work/ref"
run_headless() {  # BIN-DIR PROGRAM OUT-PREFIX
  "$1/$2" --display=none --clock 12:00:00.00 --screenshot "$3.png" --dump-video "$3.video" \
    </dev/null >"$3.out" 2>"$3.err"
  echo $? >"$3.status"
}
for p in "${programs[@]}"; do run_headless "$build/bin" "$p" "$work/ref/$p"; done

# --- cmake --install into a prefix.
case_name=cmake-install
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install"; }
for p in "${programs[@]}"; do [ -x "$prefix/bin/$p" ] || fail "no $p in PREFIX/bin"; done
ls "$prefix/$libdir/z100-fractals/"z100-*.so >/dev/null 2>&1 || fail "no modules in PREFIX/$libdir/z100-fractals"
ls "$prefix/bin/"*.so >/dev/null 2>&1 && fail "modules in PREFIX/bin"
ls "$prefix/bin/"*-live >/dev/null 2>&1 && fail "twin programs in PREFIX/bin"

# The window from the installed tree: its module is the installed one.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  case_name=installed-window
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  (cd "$work" && DISPLAY=:$(head -n 1 "$work/display") SDL_VIDEODRIVER=x11 \
     exec "$prefix/bin/mandelbrot-explorer" --display=window </dev/null >"$work/window.out" 2>"$work/window.err") &
  pid=$!
  pids+=("$pid")
  wid=
  for _ in $(seq 100); do
    wid=$(DISPLAY=:$(head -n 1 "$work/display") xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/window.err" >&2; fail "ended before its window opened"; }
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window"
  grep -q "$prefix/$libdir/z100-fractals/z100-window.so" "/proc/$pid/maps" ||
    fail "the window module is not the installed one: $(grep -o '/[^ ]*z100-window.so' "/proc/$pid/maps" | head -n 1)"
  kill "$pid"
fi

# --- The package, unpacked into a scratch root.
case_name=package
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work/pkg/"z100-fractals_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no z100-fractals_VERSION_ARCH.deb"
dpkg-deb -f "$deb" Depends | grep -q libpng || fail "no dependency on libpng: $(dpkg-deb -f "$deb" Depends)"
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"

case_name=package-headless
mkdir -p "$work/got"
for p in "${programs[@]}"; do
  run_headless "$root/usr/bin" "$p" "$work/got/$p"
  for what in png video out status; do
    cmp -s "$work/ref/$p.$what" "$work/got/$p.$what" || fail "$p: its $what differs from the build tree's"
  done
done

case_name=package-documents
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || fail "no man page for $p"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$p's man page does not render"
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q -- "--display" || fail "$p's man page lacks the options"
  fi
  [ -f "$root/usr/share/bash-completion/completions/$p" ] || fail "no completion for $p"
done
for p in "${menu_programs[@]}"; do
  entry=$root/usr/share/applications/$p.desktop
  [ -f "$entry" ] || fail "no menu entry for $p"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "$p.desktop is not valid"
  fi
  grep -qx "Exec=$p --display=window" "$entry" || fail "$p.desktop does not open the window"
  for size in 16 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$p.png" | grep -q "PNG image data, $size x $size" ||
      fail "no ${size}x${size} icon for $p"
  done
done
for doc in copyright changelog.gz changelog.Debian.gz; do
  [ -f "$root/usr/share/doc/z100-fractals/$doc" ] || fail "no $doc"
done
grep -q "^License: MIT" "$root/usr/share/doc/z100-fractals/copyright" || fail "copyright names no MIT licence"

# The completion, as bash-completion loads it, offers the options' values.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(bash -c '. /usr/share/bash-completion/bash_completion; . "$1"
    COMP_WORDS=(mandelbrot-explorer --display=w); COMP_CWORD=1; COMP_LINE="mandelbrot-explorer --display=w"
    COMP_POINT=${#COMP_LINE}; _z100_fractals; printf "%s\n" "${COMPREPLY[@]}"' \
    sh "$root/usr/share/bash-completion/completions/mandelbrot-explorer")
  [ "$got" = window ] || fail "completion of --display=w gave \"$got\""
fi

# Terminal graphics from the scratch root: its module found from the
# program's own folder, the picture shown in block symbols.
if command -v tmux >/dev/null 2>&1; then
  case_name=package-terminal
  tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
  tm new-session -d -s pkg -x 100 -y 40 \
    "env LANG=C.UTF-8 TERM=xterm-256color $root/usr/bin/mandelbrot-direct --display=terminal --term-graphics=symbols --keys 'x\\r\\r\\rx'; sleep 30" ||
    fail "tmux"
  blocks=0
  for _ in $(seq 100); do
    blocks=$(tm capture-pane -p -t pkg | perl -CSD -ne '$n += () = /[\x{2580}-\x{259F}]/g; END { print $n + 0 }')
    [ "$blocks" -gt 1000 ] && break
    sleep 0.1
  done
  [ "$blocks" -gt 1000 ] || { tm capture-pane -p -t pkg >&2; fail "no picture in the pane ($blocks block symbols)"; }
fi
echo "package_test: all cases passed"
