#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs as a user gets them installed, away from the build tree:
#  - `cmake --install` into a prefix: the programs in PREFIX/bin, the modules
#    in PREFIX/LIBDIR/z100-fractals, and the window opened from there (under a
#    private Xvfb, when it is installed);
#  - the Debian packages, source and binaries, built twice from the sources
#    (scripts/make-packages) and compared byte for byte; the source package
#    holds the source tree's files and nothing else, and its build honours
#    DEB_BUILD_OPTIONS=noopt; the binaries unpacked into scratch roots: the
#    programs' package alone (headless runs give the build tree's picture and
#    console bytes; the window and terminal graphics name the package that
#    has them; no menu entry), then every package (hardening and debug files
#    of every binary and the shared library, terminal graphics finding their
#    module, a C client of the library built with pkg-config and with CMake
#    that finds the window module beside the library, the -dev package
#    depending on what its CMake package and .pc ask for and on nothing
#    else), the man pages, menu entries, icons, completion, AppStream
#    metadata and the README's links; the autopkgtests (debian/tests) on the
#    unpacked packages; lintian.
# Usage: package_test.sh CMAKE SOURCE-DIR BUILD-DIR LIBDIR PROGRAMS MENU-PROGRAMS
# (PROGRAMS: the programs' names, separated by spaces; MENU-PROGRAMS: those
# with a menu entry.)
# Exit 77 (skipped) when a tool that builds or checks the packages is missing.
set -u
cmake=$1 source=$2 build=$3 libdir=$4
read -ra programs <<<"$5"
read -ra menu_programs <<<"$6"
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
# Waits for process PID's window on the test's own display server; fails
# naming WHAT when the process ends first (showing its standard error, ERR)
# or no window is shown.
await_window() {  # PID ERR WHAT
  local _
  for _ in $(seq 100); do
    [ -n "$(DISPLAY=:$(head -n 1 "$work/display") xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)" ] &&
      return
    kill -0 "$1" 2>/dev/null || { cat "$2" >&2; fail "$3 ended before its window opened"; }
    sleep 0.1
  done
  fail "no window for $3"
}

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
  await_window "$pid" "$work/window.err" "the program"
  grep -q "$prefix/$libdir/z100-fractals/z100-window.so" "/proc/$pid/maps" ||
    fail "the window module is not the installed one: $(grep -o '/[^ ]*z100-window.so' "/proc/$pid/maps" | head -n 1)"
  kill "$pid"
fi

# --- The packages, source and binaries, built twice: the same bytes.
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
source_files=("z100-fractals_${version}-1.dsc" "z100-fractals_${version}.orig.tar.gz" "z100-fractals_${version}-1.debian.tar.xz")
for f in "${source_files[@]}"; do [ -f "$work/pkg/$f" ] || fail "no $f"; done
for f in "$work/pkg/"*.deb "${source_files[@]/#/$work/pkg/}"; do
  cmp -s "$f" "$work/again/$(basename "$f")" || fail "two builds of one commit differ: $(basename "$f")"
done
grep -q "^ $(sha256sum "$work/pkg/z100-fractals_${version}-1.dsc" | cut -d' ' -f1) " "$work/pkg/"*.changes ||
  fail "the .changes does not list the source package"

# The source package unpacked is the source tree: the files git knows of,
# the same bytes, and nothing else (no build folder, no leftover). The
# upstream tarball leaves debian/ to the source package's own part.
case_name=source-package
tar -tzf "$work/pkg/z100-fractals_${version}.orig.tar.gz" | grep -q "^z100-fractals-${version}/debian/" &&
  fail "the upstream tarball holds debian/"
dpkg-source -x "$work/pkg/z100-fractals_${version}-1.dsc" "$work/unpacked" >"$work/unpacked.log" 2>&1 ||
  { cat "$work/unpacked.log" >&2; fail "dpkg-source -x"; }
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
   while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\n' "$f"; done | sort) >"$work/tree.files"
(cd "$work/unpacked" && find . \( -type f -o -type l \) ! -path './.pc/*' | sed 's,^\./,,' | sort) >"$work/unpacked.files"
diff "$work/tree.files" "$work/unpacked.files" >"$work/files.diff" || fail "the source package's files are not the tree's: $(cat "$work/files.diff")"
while IFS= read -r f; do
  cmp -s "$source/$f" "$work/unpacked/$f" || fail "$f differs in the source package"
done <"$work/tree.files"
[ -x "$work/unpacked/debian/rules" ] || fail "debian/rules is not executable in the source package"

# DEB_BUILD_OPTIONS=noopt: its -O0 is the compiler's last optimisation
# option in every compile, as the package build configures it; without it,
# -O3. (The configure alone, with the compile lines written out.)
case_name=package-noopt
last_opts() {  # DEB_BUILD_OPTIONS: "-ON COUNT" for each last -O of a compile line, then "of TOTAL"
  rm -rf "$work/unpacked/obj-"*
  (cd "$work/unpacked" && DEB_BUILD_OPTIONS=$1 CMAKE_EXPORT_COMPILE_COMMANDS=ON \
     debian/rules override_dh_auto_configure >"$work/configure.log" 2>&1) || { cat "$work/configure.log" >&2; fail "configure"; }
  local commands
  commands=$(grep '"command":' "$work/unpacked/obj-"*/compile_commands.json)
  while IFS= read -r line; do grep -oE ' -O[0-3s]\b' <<<"$line" | tail -n 1 | tr -d ' '; done <<<"$commands" |
    sort | uniq -c | awk '{ print $2, $1 }'
  echo "of $(wc -l <<<"$commands")"
}
for how in ":-O3" "noopt:-O0"; do
  got=$(last_opts "${how%%:*}")
  total=$(sed -n 's/^of //p' <<<"$got")
  [ "$total" -gt 50 ] || fail "DEB_BUILD_OPTIONS=${how%%:*}: only $total compile lines"
  [ "$(head -n -1 <<<"$got")" = "${how#*:} $total" ] ||
    fail "DEB_BUILD_OPTIONS=${how%%:*}: the compiles' last optimisation options, by count: $got"
done

case_name=package-relations
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
depends=$(field z100-fractals Depends)
# libpng and giflib are opened when a PNG or a recording is written, not
# linked: named by hand.
for lib in "libpng16-16 (>= 1.6.2)" libstdc++6 libc6 "libgif7 (>= 5.1)"; do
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
# The menu entries, icons and AppStream metadata open the window: they come
# with its module.
contents() { dpkg-deb -c "$(deb "$1")" | awk '{ print $6 }' | sed 's,^\./,/,'; }
for p in "${menu_programs[@]}"; do
  for f in /usr/share/applications/$p.desktop /usr/share/icons/hicolor/48x48/apps/$p.png; do
    contents z100-fractals-window | grep -qx "$f" || fail "$f is not in z100-fractals-window"
  done
done
contents z100-fractals | grep -E '^/usr/share/(applications|icons|metainfo)/' && fail "menu entries in z100-fractals, which only recommends the window"
# The -dev package's CMake package and .pc ask for the shared library alone;
# the library opens libpng and giflib by their sonames, as the programs do.
[[ $(field libz100gfx-dev Depends) == *"libz100gfx0 (= ${version}-1)"* ]] || fail "libz100gfx-dev does not depend on libz100gfx0"
for lib in "libpng16-16 (>= 1.6.2)" libstdc++6 "libgif7 (>= 5.1)"; do
  [[ $(field libz100gfx0 Depends) == *"$lib"* ]] || fail "libz100gfx0 does not depend on $lib: $(field libz100gfx0 Depends)"
done

# --- The programs' package alone.
case_name=programs-alone
alone=$work/alone
dpkg-deb -x "$(deb z100-fractals)" "$alone" || fail "dpkg-deb -x"
ls "$alone/usr/lib/$(basename "$libdir")/z100-fractals" >/dev/null 2>&1 && fail "a module in the programs' package"
ls "$alone/usr/share/applications" >/dev/null 2>&1 && fail "a menu entry in the programs' package"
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
[ ${#binaries[@]} -eq $((${#programs[@]} + 3)) ] || fail "expected ${#programs[@]} programs, 2 modules and the shared library: ${binaries[*]}"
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
# A section 3 page for every entry of the library's header, and the pages of
# the library, its run entry, its devices and its status codes.
entries=$(grep -o '^void gd_[a-z_]*' "$root/usr/include/z100gfx/gd.h" | cut -c6-)
[ -n "$entries" ] || fail "no entries found in gd.h"
for e in $entries z100gfx z100gfx_run z100gfx-devices z100gfx-status; do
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

# A client of the library in C, built against the package alone, as a user
# builds it, with pkg-config and with CMake's find_package(z100gfx), which
# must do without giflib's CMake module (libgif-dev is not a dependency);
# both runs headless draw its line, and from a folder of its own it opens the
# window module that the package installs beside the library. Then the autopkgtest of the installed examples, on
# the scratch root: each built both ways draws gfx-example's pictures.
case_name=package-clients
triplet=$(basename "$libdir")
client=$work/client
mkdir -p "$client"
cat >"$client/diagonal.c" <<'CLIENT'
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
pc() { PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$root/usr/lib/$triplet/pkgconfig pkg-config "$@"; }
flags=$(pc --cflags --libs z100gfx) || fail "pkg-config z100gfx"
# shellcheck disable=SC2086
cc -std=c99 -Wall -Werror "$client/diagonal.c" $flags -o "$client/diagonal-pkg-config" 2>"$client/log" ||
  { cat "$client/log" >&2; fail "the client does not build with: $flags"; }
# Every package the CMake package asks for is noted by a dependency provider.
cat >"$client/note-finds.cmake" <<'CMAKE'
macro(z100_note_find z100_method z100_name)
  file(APPEND "${CMAKE_BINARY_DIR}/finds" "${z100_name}\n")
  find_package(${z100_name} ${ARGN} BYPASS_PROVIDER)
endmacro()
cmake_language(SET_DEPENDENCY_PROVIDER z100_note_find SUPPORTED_METHODS FIND_PACKAGE)
CMAKE
cat >"$client/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(client LANGUAGES C)
find_package(z100gfx REQUIRED)
add_executable(diagonal-cmake diagonal.c)
set_target_properties(diagonal-cmake PROPERTIES C_STANDARD 99)
target_link_libraries(diagonal-cmake PRIVATE z100gfx::z100gfx)
CMAKE
"$cmake" -S "$client" -B "$client/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES="$client/note-finds.cmake" \
  >"$client/cmake.log" 2>&1 || { cat "$client/cmake.log" >&2; fail "find_package(z100gfx) against the package"; }
"$cmake" --build "$client/build" >>"$client/cmake.log" 2>&1 || { cat "$client/cmake.log" >&2; fail "the CMake build of the client"; }
# The scratch root's library is not where the loader looks.
client_env=(env LD_LIBRARY_PATH="$root/usr/lib/$triplet")
for build in pkg-config cmake; do
  bin=$client/diagonal-$build
  [ "$build" = cmake ] && bin=$client/build/diagonal-cmake
  "${client_env[@]}" "$bin" --display=none --screenshot="$client/d-$build.png" </dev/null >/dev/null || fail "diagonal ($build): its run"
  file "$client/d-$build.png" | grep -q "PNG image data, 640 x 240" || fail "diagonal ($build) wrote no picture"
done
cmp -s "$client/d-pkg-config.png" "$client/d-cmake.png" || fail "diagonal: another picture built with CMake than with pkg-config"
if [ -n "${xvfb_pid:-}" ]; then
  (cd "$client" && DISPLAY=:$(head -n 1 "$work/display") SDL_VIDEODRIVER=x11 \
     exec "${client_env[@]}" ./diagonal-pkg-config --display=window </dev/null >"$client/window.out" 2>"$client/window.err") &
  pid=$!
  pids+=("$pid")
  await_window "$pid" "$client/window.err" "the client"
  grep -q "$root/usr/lib/$(basename "$libdir")/z100-fractals/z100-window.so" "/proc/$pid/maps" ||
    fail "the client's window module is not the package's: $(grep -o '/[^ ]*z100-window.so' "/proc/$pid/maps" | head -n 1)"
  kill "$pid"
fi
for language in c++ c; do
  mkdir -p "$work/example-$language"
  (cd "$source" && AUTOPKGTEST_TMP=$work/example-$language Z100_PACKAGE_ROOT=$root debian/tests/example "$language") \
    >"$work/example-$language.log" 2>&1
  status=$?
  [ "$status" = 0 ] ||
    { cat "$work/example-$language.log" >&2; fail "debian/tests/example $language: status $status"; }
done

# The -dev package depends on what its CMake package and z100gfx.pc ask for
# (the packages owning the libraries CMake found, the .pc files of its
# Requires), directly or through what those depend on; and each of its
# dependencies is asked for, is a library of this source, or is the runtime
# library the archives open by its soname (giflib, for the recordings).
case_name=package-dev-relations
owner() {  # FILE: the installed package that owns it
  local p
  p=$(dpkg -S "$1" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$p" ] || p=$(dpkg -S "$(readlink -f "$1")" 2>/dev/null | head -n 1 | cut -d: -f1)
  echo "$p"
}
names() { tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:[a-z0-9]+//; s/^ +//; s/ +$//' | grep -v '^$'; }
asked=()
while IFS= read -r name; do
  [ "$name" = z100gfx ] && continue
  libraries=$(grep -E "^${name}_[A-Z0-9_]*LIBRAR[A-Z_]*:FILEPATH=/" "$client/build/CMakeCache.txt" | sed 's/^[^=]*=//')
  [ -n "$libraries" ] || fail "the CMake package asks for $name: no library of it in the cache"
  while IFS= read -r f; do
    p=$(owner "$f")
    [ -n "$p" ] || fail "no installed package owns $f ($name)"
    asked+=("$p:CMake's $name")
  done <<<"$libraries"
done < <(sort -u "$client/build/finds" 2>/dev/null)
for module in $( (pc --print-requires z100gfx; pc --print-requires-private z100gfx) | awk '{ print $1 }'); do
  file=$(PKG_CONFIG_PATH=$root/usr/lib/$triplet/pkgconfig pkg-config --variable=pcfiledir "$module")/$module.pc
  p=$(owner "$file")
  [ -n "$p" ] || fail "no installed package owns $file (z100gfx.pc requires $module)"
  asked+=("$p:z100gfx.pc's $module")
done
dev_depends=$(field libz100gfx-dev Depends)
mapfile -t direct < <(names <<<"$dev_depends")
brought=("${direct[@]}")
for p in "${direct[@]}"; do
  mapfile -t -O ${#brought[@]} brought < <(dpkg-query -W -f '${Depends}\n' "$p" 2>/dev/null | names)
done
for a in "${asked[@]}"; do
  printf '%s\n' "${brought[@]}" | grep -qx "${a%%:*}" ||
    fail "${a#*:} is in ${a%%:*}, which libz100gfx-dev does not bring: $dev_depends"
done
opened=$(strings "$root/usr/lib/$triplet/"lib*.a "$root/usr/lib/$triplet/"lib*.so* 2>/dev/null |
         grep -oE '^lib[A-Za-z0-9_+-]*\.so\.[0-9]+$' | sort -u)
for p in "${direct[@]}"; do
  printf '%s\n' "${asked[@]%%:*}" | grep -qx "$p" && continue
  [[ $dev_depends == *"$p (= ${version}-1)"* ]] && continue
  for soname in $opened; do
    [ "$(owner "/usr/lib/$triplet/$soname")" = "$p" ] && continue 2
  done
  fail "libz100gfx-dev depends on $p, which neither its CMake package nor z100gfx.pc asks for: $dev_depends"
done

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

# The autopkgtest of the menu entries on the scratch root: each entry's
# command opens the window from the window's package, and ends by a key.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  case_name=package-menu-window
  mkdir -p "$work/menu-window"
  AUTOPKGTEST_TMP=$work/menu-window Z100_PACKAGE_ROOT=$root "$source/debian/tests/window" >"$work/menu-window.log" 2>&1 ||
    { cat "$work/menu-window.log" >&2; fail "debian/tests/window"; }
fi

# lintian on the source and binary packages, plain and with every tag shown:
# only the tags of a package never published (the first upload closes no
# request-for-packaging bug; no home page to name). The overrides are the
# window's package's menu entries, whose commands are in z100-fractals.
if command -v lintian >/dev/null 2>&1; then
  case_name=package-lintian
  expected='initial-upload-closes-no-bugs|no-homepage-field'
  for how in "" "-I --pedantic"; do
    # shellcheck disable=SC2086
    tags=$(lintian $how "$work/pkg/"*.changes 2>/dev/null | grep -E '^[EWIPX]: ' | grep -vE ": ($expected)( |$)")
    [ -z "$tags" ] || fail "lintian $how: $tags"
  done
  overridden=$(lintian --show-overrides "$work/pkg/"*.changes 2>/dev/null | sed -n 's/^O: //p')
  wanted=$(for p in "${menu_programs[@]}"; do
             echo "z100-fractals-window: desktop-command-not-in-package $p [usr/share/applications/$p.desktop]"
           done | sort)
  [ "$(sort <<<"$overridden")" = "$wanted" ] || fail "lintian's overrides: $overridden"
fi
echo "package_test: all cases passed"
