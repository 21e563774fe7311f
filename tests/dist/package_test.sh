#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs as a user gets them installed, away from the build tree:
#  - `cmake --install` into a prefix: the programs in PREFIX/bin, the modules
#    in PREFIX/LIBDIR/z100-fractals, and the window opened from there (under a
#    private Xvfb, when it is installed);
#  - the Debian packages, built twice from clean copies of the sources
#    (scripts/make-packages) and compared byte for byte, then unpacked into
#    scratch roots: the programs' package alone (headless runs give the build
#    tree's picture and console bytes; the window and terminal graphics name
#    the package that has them), then every package (hardening and debug
#    files of every binary and the shared library, terminal graphics finding
#    their module, a C client of the library built with pkg-config that
#    finds the window module beside the library), the man pages, menu
#    entries, icons, completion, AppStream metadata and the README's links;
#    lintian.
# Usage: package_test.sh CMAKE SOURCE-DIR BUILD-DIR LIBDIR
# Exit 77 (skipped) when a tool that builds or checks the packages is missing.
set -u
cmake=$1 source=$2 build=$3 libdir=$4
programs=(mandelbrot-explorer mandelbrot-direct sierpinski-triangle gfx-example)
menu_programs=(mandelbrot-explorer mandelbrot-direct sierpinski-triangle)
for tool in dpkg-buildpackage dh dpkg-deb hardening-check appstreamcli pkg-config git; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package_test: $tool is not installed (scripts/install-deps package): skipped"; exit 77; }
done
dpkg-checkbuilddeps "$source/debian/control" >/dev/null 2>&1 ||
  { echo "package_test: the packages' build dependencies are not installed: skipped"; exit 77; }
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

# --- The packages, built twice from clean copies: the same bytes.
case_name=package-build
JOBS=2 "$source/scripts/make-packages" "$work/pkg" >/dev/null 2>"$work/pkg.err" &
first=$!
JOBS=2 "$source/scripts/make-packages" "$work/again" >/dev/null 2>"$work/again.err"
again_status=$?
wait "$first" || { cat "$work/pkg.err" >&2; fail "make-packages"; }
[ "$again_status" = 0 ] || { cat "$work/again.err" >&2; fail "make-packages, the second build"; }
version=$(head -n 1 "$source/VERSION")
arch=$(dpkg --print-architecture)
deb() { echo "$work/pkg/$1_${version}-1_${arch}.deb"; }
packages=(z100-fractals z100-fractals-window z100-fractals-terminal libz100gfx0 libz100gfx-dev)
dbgsym=(z100-fractals-dbgsym z100-fractals-window-dbgsym z100-fractals-terminal-dbgsym libz100gfx0-dbgsym)
for p in "${packages[@]}" "${dbgsym[@]}"; do
  [ -f "$(deb "$p")" ] || fail "no $(basename "$(deb "$p")")"
done
for f in "$work/pkg/"*.deb; do
  cmp -s "$f" "$work/again/$(basename "$f")" || fail "two builds of one commit differ: $(basename "$f")"
done

case_name=package-relations
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
depends=$(field z100-fractals Depends)
# giflib is opened when a recording is written, not linked: named by hand.
for lib in libpng16-16 libstdc++6 libc6 "libgif7 (>= 5.1)"; do
  [[ $depends == *"$lib"* ]] || fail "z100-fractals does not depend on $lib: $depends"
done
for lib in sdl2 chafa glib; do
  [[ $depends == *"$lib"* ]] && fail "z100-fractals depends on $lib, which a headless run does not link: $depends"
done
recommends=$(field z100-fractals Recommends)
for p in z100-fractals-window z100-fractals-terminal; do
  [[ $recommends == *"$p (= ${version}-1)"* ]] || fail "z100-fractals does not recommend $p: $recommends"
  [[ $(field "$p" Depends) == *"z100-fractals (= ${version}-1)"* ]] || fail "$p does not depend on z100-fractals"
done
[[ $(field z100-fractals-window Depends) == *libsdl2* ]] || fail "the window's package does not depend on SDL2"
[[ $(field z100-fractals-terminal Depends) == *libchafa* ]] || fail "terminal graphics' package does not depend on chafa"
# The -dev package's CMake package and .pc ask for the shared library alone;
# the library opens giflib by its soname, as the programs do.
[[ $(field libz100gfx-dev Depends) == *"libz100gfx0 (= ${version}-1)"* ]] || fail "libz100gfx-dev does not depend on libz100gfx0"
for lib in libpng16-16 libstdc++6 "libgif7 (>= 5.1)"; do
  [[ $(field libz100gfx0 Depends) == *"$lib"* ]] || fail "libz100gfx0 does not depend on $lib: $(field libz100gfx0 Depends)"
done

# --- The programs' package alone.
case_name=programs-alone
alone=$work/alone
dpkg-deb -x "$(deb z100-fractals)" "$alone" || fail "dpkg-deb -x"
ls "$alone/usr/lib/$(basename "$libdir")/z100-fractals" >/dev/null 2>&1 && fail "a module in the programs' package"
mkdir -p "$work/got"
for p in "${programs[@]}"; do
  run_headless "$alone/usr/bin" "$p" "$work/got/$p"
  for what in png video out status; do
    cmp -s "$work/ref/$p.$what" "$work/got/$p.$what" || fail "$p: its $what differs from the build tree's"
  done
done
# The packaged program records with the system's giflib, found by its soname.
"$alone/usr/bin/mandelbrot-explorer" --display=none --record "$work/got/drawing.gif" </dev/null >/dev/null 2>"$work/got/record.err" ||
  fail "--record: $(cat "$work/got/record.err")"
[ "$(head -c 6 "$work/got/drawing.gif")" = GIF89a ] || fail "--record wrote no GIF"
DISPLAY=:4077 "$alone/usr/bin/mandelbrot-explorer" --display=window </dev/null >/dev/null 2>"$work/window-alone.err"
status=$?
[ "$status" = 3 ] || fail "--display=window without its package: status $status"
# Where it looked: its own folder, the module folder from there, and the
# installed module folder (a module there, installed on this machine, would
# have been found).
multiarch=$(basename "$libdir")
looked="$(realpath -m "$alone")/usr/bin/, $(realpath -m "$alone")/usr/lib/$multiarch/z100-fractals/ and /usr/lib/$multiarch/z100-fractals/"
if [ ! -e "/usr/lib/$multiarch/z100-fractals/z100-window.so" ]; then
  [ "$(cat "$work/window-alone.err")" = "mandelbrot-explorer: --display=window: the window module (z100-window.so) is not installed (looked in $looked): install the package z100-fractals-window" ] ||
    fail "--display=window without its package said: $(cat "$work/window-alone.err")"
fi
tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
if command -v tmux >/dev/null 2>&1; then
  tm new-session -d -s alone -x 100 -y 40 \
    "env LANG=C.UTF-8 TERM=xterm-256color $alone/usr/bin/mandelbrot-direct --display=terminal --term-graphics=symbols --keys 'x' 2>$work/term-alone.err; echo ended >$work/term-alone.done; sleep 30" ||
    fail "tmux"
  # The text as the program asks; then the answers, the picture and the end.
  for _ in $(seq 100); do tm capture-pane -p -t alone | grep -q "ACORNER" && break; sleep 0.1; done
  tm capture-pane -p -t alone | grep -q "ACORNER" || fail "no text in the terminal without terminal graphics"
  tm send-keys -t alone Enter Enter Enter x
  for _ in $(seq 100); do [ -f "$work/term-alone.done" ] && break; sleep 0.1; done
  [ -f "$work/term-alone.done" ] || fail "mandelbrot-direct in a terminal did not end"
  [ -e "/usr/lib/$multiarch/z100-fractals/z100-termgfx.so" ] ||
    [ "$(cat "$work/term-alone.err")" = "mandelbrot-direct: terminal graphics: the termgfx module (z100-termgfx.so) is not installed (looked in $looked): install the package z100-fractals-terminal" ] ||
    fail "terminal graphics without their package said: $(cat "$work/term-alone.err")"
fi

# --- Every package.
case_name=package
root=$work/root
for p in "${packages[@]}" "${dbgsym[@]}"; do
  dpkg-deb -x "$(deb "$p")" "$root" || fail "dpkg-deb -x $p"
done

# Hardening: each feature this release's dpkg-buildflags enables with
# hardening=+all, in every binary and module; stripped, no .comment, and a
# debug file by build id.
case_name=package-hardening
features=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening |
           awk '/^Feature:/ { f = $2 } /^Enabled: yes/ { print f }')
skip=()
[[ $features == *bindnow* ]] || skip+=(--nobindnow)
[[ $features == *pie* ]] || skip+=(--nopie)
[[ $features == *relro* ]] || skip+=(--norelro)
[[ $features == *stackprotector* ]] || skip+=(--nostackprotector)
[[ $features == *fortify* ]] || skip+=(--nofortify)
[[ $features == *branch* ]] || skip+=(--nocfprotection)
binaries=("$root/usr/bin/"* "$root/usr/lib/$(basename "$libdir")/z100-fractals/"*.so "$root/usr/lib/$(basename "$libdir")/"libz100gfx.so.*.*.*)
[ ${#binaries[@]} -eq 7 ] || fail "expected 4 programs, 2 modules and the shared library: ${binaries[*]}"
for b in "${binaries[@]}"; do
  checked=$(hardening-check "${skip[@]}" "$b")
  if [ $? -ne 0 ]; then
    # A module whose every call of the fortified functions has sizes known
    # only at run time has no _chk call to be seen: compiled with fortify all
    # the same (the build's compile lines say), that is a pass.
    again=$(hardening-check "${skip[@]}" --nofortify "$b") || fail "$b: $again"
    grep -q "Fortify Source functions: no, only unprotected functions found" <<<"$checked" || fail "$b: $checked"
    [[ $features == *fortify* ]] && ! grep -q "_FORTIFY_SOURCE=2" "$work/pkg/package-build.log" && fail "$b: no fortify in the build"
  fi
  readelf -S "$b" | grep -q '\.comment' && fail "$b keeps its .comment section"
  readelf -S "$b" | grep -q '\.debug_info' && fail "$b is not stripped"
  id=$(readelf -n "$b" | awk '/Build ID:/ { print $3 }')
  [ -n "$id" ] || fail "$b has no build id"
  [ -f "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug file for $b (build id $id)"
done

case_name=package-documents
warn_man() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null; }
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || fail "no man page for $p"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO" "REPORTING BUGS"; do
    grep -qx "$section" <<<"$text" || fail "$p's man page has no $section"
  done
  for word in --display --keys DISPLAY WAYLAND_DISPLAY TERM LANG 130; do
    grep -q -- "$word" <<<"$text" || fail "$p's man page does not mention $word"
  done
  see_also=$(sed -n '/^SEE ALSO$/,/^[A-Z]/p' <<<"$text")
  grep -q "$p(1)" <<<"$see_also" && fail "$p's SEE ALSO lists the page itself"
  for other in "${programs[@]}"; do
    [ "$other" = "$p" ] || grep -q "$other(1)" <<<"$see_also" || fail "$p's SEE ALSO lacks $other"
  done
  warnings=$(warn_man "$page")
  [ -z "$warnings" ] || fail "$p's man page: $warnings"
  help=$("$root/usr/bin/$p" --help)
  long=$(awk 'length > 79' <<<"$help")
  [ -z "$long" ] || fail "$p --help passes 80 columns: $long"
done
for p in mandelbrot-explorer mandelbrot-direct; do
  for word in ACORNER BCORNER SIDE -2.0 -1.25 2.9; do
    grep -q -- "$word" <<<"$(LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/$p.1.gz" 2>/dev/null)" ||
      fail "$p's man page does not say what it asks: $word"
  done
done
# A section 3 page for every entry of the library's header.
entries=$(grep -o '^void gd_[a-z_]*' "$root/usr/include/z100gfx/gd.h" | cut -c6-)
[ -n "$entries" ] || fail "no entries found in gd.h"
for e in $entries z100gfx; do
  page=$root/usr/share/man/man3/$e.3.gz
  [ -e "$page" ] || fail "no section 3 page for $e"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "$e" || fail "the page of $e does not name it"
  warnings=$(warn_man "$page")
  [ -z "$warnings" ] || fail "$e's man page: $warnings"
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
  metainfo=$(grep -l "<launchable type=\"desktop-id\">$p.desktop</launchable>" "$root/usr/share/metainfo/"*.metainfo.xml)
  [ -n "$metainfo" ] || fail "no AppStream metadata for $p"
  said=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "$metainfo: $said"
  grep -qE '^ *[EWIP]: ' <<<"$said" && fail "$metainfo: $said"
done
doc=$root/usr/share/doc/z100-fractals
for f in copyright changelog.gz changelog.Debian.gz; do [ -f "$doc/$f" ] || fail "no $f"; done
grep -q "^License: MIT" "$doc/copyright" || fail "copyright names no MIT licence"
for p in z100-fractals-window z100-fractals-terminal libz100gfx0 libz100gfx-dev; do
  [ -e "$root/usr/share/doc/$p/copyright" ] || fail "$p has no copyright"
done
# The README's links: each file it links or shows is in the package.
readme=$doc/README.md
[ -f "$readme" ] || { [ -f "$readme.gz" ] && gunzip -c "$readme.gz" >"$work/README.md" && readme=$work/README.md; } ||
  fail "no README.md"
links=$(grep -oE '\]\([^)]*\)|src="[^"]*"' "$readme" | sed -E 's/^\]\(//; s/\)$//; s/^src="//; s/"$//')
[ -n "$links" ] || fail "the README shows no picture"
while IFS= read -r link; do
  case $link in
    http://* | https://*) ;;
    *) target=${link%%#*}; [ -z "$target" ] || [ -e "$doc/$target" ] || fail "the README links to $link, which the package does not have" ;;
  esac
done <<<"$links"

# The completion: one file, the other commands links to it, offering the
# options' values as bash-completion loads it.
completions=$root/usr/share/bash-completion/completions
[ "$(find "$completions" -type f | wc -l)" = 1 ] || fail "more than one completion file: $(ls -l "$completions")"
for p in "${programs[@]}"; do
  [ -e "$completions/$p" ] || fail "no completion for $p"
  [ "$(readlink -f "$completions/$p")" = "$(readlink -f "$completions/${programs[0]}")" ] || fail "$p's completion is another file"
done
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(bash -c '. /usr/share/bash-completion/bash_completion; . "$1"
    COMP_WORDS=(mandelbrot-explorer --display=w); COMP_CWORD=1; COMP_LINE="mandelbrot-explorer --display=w"
    COMP_POINT=${#COMP_LINE}; _z100_fractals; printf "%s\n" "${COMPREPLY[@]}"' \
    sh "$completions/sierpinski-triangle")
  [ "$got" = window ] || fail "completion of --display=w gave \"$got\""
fi

# GNU's option conventions in the installed programs.
case_name=package-options
"$root/usr/bin/gfx-example" --disp=none ega --screenshot="$work/ega.png" </dev/null >/dev/null || fail "an abbreviation and an operand after an option"
"$build/bin/gfx-example" ega --display=none --screenshot="$work/ega-ref.png" </dev/null >/dev/null || fail "gfx-example in the build tree"
cmp -s "$work/ega.png" "$work/ega-ref.png" || fail "gfx-example --disp=none ega differs from gfx-example ega --display=none"
"$root/usr/bin/mandelbrot-direct" --display=none -- </dev/null >/dev/null || fail "'--' refused"
"$root/usr/bin/mandelbrot-direct" --x 2>"$work/x.err" </dev/null >/dev/null
status=$?
[ "$status" = 2 ] || fail "an unrecognized option: status $status"
[ "$(cat "$work/x.err")" = "mandelbrot-direct: unrecognized option '--x'
Try 'mandelbrot-direct --help' for more information." ] || fail "an unrecognized option said: $(cat "$work/x.err")"
"$root/usr/bin/sierpinski-triangle" --vers | grep -q "^Copyright (C) [0-9]* " || fail "--version has no copyright line"
"$root/usr/bin/sierpinski-triangle" --version | grep -q "^License MIT" || fail "--version has no licence"

# A client of the library in C, built with pkg-config alone against the
# package, runs headless; from a folder of its own it opens the window module
# that the package installs beside the library.
case_name=package-pkg-config
mkdir -p "$work/client"
cat >"$work/client/diagonal.c" <<'CLIENT'
#include <z100gfx/gd.h>
#include <z100gfx/run.h>
static uint16_t status;
static int draw(void) {
  uint16_t key;
  gd_init_display(2, 1, &status);
  gd_set_color(7);
  gd_move(0, 0);
  gd_line_to(639, 239);
  gd_read_key(&key);
  gd_close_display();
  return status == GD_OK ? 0 : 1;
}
int main(int argc, char **argv) { return z100gfx_run(argc, argv, "diagonal", draw); }
CLIENT
flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$root/usr/lib/$(basename "$libdir")/pkgconfig \
        pkg-config --cflags --libs z100gfx) || fail "pkg-config z100gfx"
cc -std=c99 -Wall -Werror "$work/client/diagonal.c" $flags -o "$work/client/diagonal" 2>"$work/client/log" ||
  { cat "$work/client/log" >&2; fail "the client does not build with: $flags"; }
client_env=(env LD_LIBRARY_PATH="$root/usr/lib/$(basename "$libdir")")
"${client_env[@]}" "$work/client/diagonal" --display=none --screenshot="$work/client/d.png" </dev/null >/dev/null ||
  fail "the client's run"
file "$work/client/d.png" | grep -q "PNG image data, 640 x 240" || fail "the client wrote no picture"
if [ -n "${xvfb_pid:-}" ]; then
  (cd "$work/client" && DISPLAY=:$(head -n 1 "$work/display") SDL_VIDEODRIVER=x11 \
     exec "${client_env[@]}" ./diagonal --display=window </dev/null >"$work/client/window.out" 2>"$work/client/window.err") &
  pid=$!
  pids+=("$pid")
  wid=
  for _ in $(seq 100); do
    wid=$(DISPLAY=:$(head -n 1 "$work/display") xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/client/window.err" >&2; fail "the client ended before its window opened"; }
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window for the client"
  grep -q "$root/usr/lib/$(basename "$libdir")/z100-fractals/z100-window.so" "/proc/$pid/maps" ||
    fail "the client's window module is not the package's: $(grep -o '/[^ ]*z100-window.so' "/proc/$pid/maps" | head -n 1)"
  kill "$pid"
fi

# Terminal graphics from the scratch root: its module found from the
# program's own folder, the picture shown in block symbols.
if command -v tmux >/dev/null 2>&1; then
  case_name=package-terminal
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

# lintian, plain and with every tag shown: only the tags the packaging
# accounts for (the first upload closes no request-for-packaging bug).
if command -v lintian >/dev/null 2>&1; then
  case_name=package-lintian
  expected='initial-upload-closes-no-bugs'
  for how in "" "-I --pedantic"; do
    # shellcheck disable=SC2086
    tags=$(lintian $how "$work/pkg/"*.changes 2>/dev/null | grep -E '^[EWIPX]: ' | grep -vE ": ($expected)( |$)")
    [ -z "$tags" ] || fail "lintian $how: $tags"
  done
fi
echo "package_test: all cases passed"
