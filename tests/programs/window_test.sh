#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs in a window, driven as a user would: a private Xvfb, keys typed
# into the window with xdotool, the window read back with ImageMagick. Checks
# that the dialogue is answered in the window, that the window shows the frame
# at the shape and scale asked for (the --screenshot of the same answers,
# scaled the same way, pixel for pixel) and fitted to it when resized, the stop key, the final screen kept
# until a key, F12's numbered screenshots, Shift+F12's recordings, a close and Ctrl-C (status 130, no
# capture), the window destroyed by another program (status 3), an idle wait costing no
# CPU, the memory of a recorded exploration, giflib unloadable, and that without a window
# SDL2 is never loaded.
#
# Usage: window_test.sh BIN-DIR PATH/TO/close_window GIFLIB-SONAME
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
set -u

if [ $# -ne 3 ] || [ ! -x "$1/mandelbrot-explorer" ] || [ ! -x "$2" ]; then
  echo "usage: $0 BIN-DIR PATH/TO/close_window GIFLIB-SONAME" >&2
  exit 2
fi
gif_soname=$3
for tool in Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_test: $tool is not installed: skipped"; exit 77; }
done
bin=$(cd "$1" && pwd)
close_window=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
case_name=setup
pids=()

cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "${fuse_mounted:-}" ] && fusermount3 -u "$work/fuse" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_test: FAIL [$case_name]: $*" >&2
  [ -s "$work/$case_name/err" ] && { echo "--- its standard error:" >&2; cat "$work/$case_name/err" >&2; }
  [ -s "$work/xvfb.log" ] && { echo "--- the display server's log:" >&2; tail -n 20 "$work/xvfb.log" >&2; }
  exit 1
}

# A server of our own on a free display: -displayfd writes the number it took.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# The answers to the dialogue: the banner's key, three defaults, the key to draw.
answers=(x Return Return Return x)
script='x\r\r\rx'

# References: the same answers headless, the picture as --screenshot writes it.
mkdir -p "$work/ref"
for prog in mandelbrot-explorer mandelbrot-direct; do
  "$bin/$prog" --display=none --keys "$script" --screenshot "$work/ref/$prog.png" \
    </dev/null >"$work/ref/$prog.out" || fail "$prog headless"
done

# Starts PROGRAM ARGS... in a folder of its own; sets pid and wid (its window).
start() {
  case_name=$1
  shift
  mkdir -p "$work/$case_name"
  cd "$work/$case_name" || fail "no folder"
  # The pointer away from where windows open: over an explorer's picture it
  # would add the plane point under it to the title the cases read.
  xdotool mousemove 1279 1023 || fail "xdotool mousemove"
  "$bin/$1" "${@:2}" </dev/null >out 2>err &
  pid=$!
  pids+=("$pid")
  find_window
}

# Waits up to 10 s for the window of process pid, focused; sets wid.
find_window() {
  wid=
  local i
  for i in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window opened"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window"
  xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
}

keys() { xdotool key --delay 30 "$@" || fail "xdotool key $*"; }

# Waits up to 10 s for the program to end with STATUS.
expect_end() {
  local i
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  wait "$pid"
  local got=$?
  [ "$got" = "$1" ] || fail "exit status $got, expected $1"
}

title() { xdotool getwindowname "$wid" 2>/dev/null; }
# The title without an explorer's region and point, which follow it.
program_title() { local t; t=$(title); echo "${t%%  ACORNER *}"; }

wait_for_title() {
  local i
  for i in $(seq 100); do
    [ "$(program_title)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "title \"$(title)\", expected \"$1\""
}

# The region the title reports, as "ACORNER BCORNER SIDE" ("" if none).
title_region() {
  title | sed -n 's/.*  ACORNER \([^ ]*\)  BCORNER \([^ ]*\)  SIDE \([^ ]*\).*/\1 \2 \3/p'
}

# Waits up to 10 s for the title to report a region other than $1; sets region.
wait_for_new_region() {
  local i
  for i in $(seq 100); do
    region=$(title_region)
    [ -n "$region" ] && [ "$region" != "$1" ] && return 0
    sleep 0.1
  done
  fail "title \"$(title)\": no region other than \"$1\""
}

# A left drag in the window from (X1, Y1) to (X2, Y2), window pixels.
drag() {
  xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 \
    mousemove --window "$wid" $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )) \
    mousemove --window "$wid" "$3" "$4" mouseup 1 || fail "xdotool drag"
}

# The picture PROGRAM draws for the region "A B S", headless, as FILE.png.
headless_picture() {
  local a b s
  read -r a b s <<<"$2"
  "$bin/$1" --display=none --keys "x$a\\r$b\\r$s\\rx" --screenshot "$3" </dev/null >/dev/null ||
    fail "$1 headless for $2"
}

# Pixels that differ between two images ("" if they cannot be compared).
differ() { compare -metric AE "$1" "$2" null: 2>&1; }

# Waits up to 10 s for the window to show EXPECTED.png exactly.
wait_for_picture() {
  local i d=
  for i in $(seq 50); do
    import -window "$wid" "$work/$case_name/window.png" 2>/dev/null &&
      d=$(differ "$work/$case_name/window.png" "$1") && [ "$d" = 0 ] && return 0
    sleep 0.2
  done
  fail "the window does not show $(basename "$1") ($d pixels differ)"
}

# The CPU the program takes over 5 s, in clock ticks, must be under 1% of a core.
expect_idle() {
  local hz before after
  hz=$(getconf CLK_TCK)
  sleep 0.5
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep 5
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  [ $(( (after - before) * 100 )) -lt $(( 5 * hz )) ] ||
    fail "waiting for a key took $((after - before)) ticks of $hz a second over 5 s"
}

maps_sdl() { grep -c 'libSDL2' "/proc/$1/maps"; }

# The explorer at the monitor's shape, scale 1: 640 x 480 for its 640 x 240.
start explorer-4-3 mandelbrot-explorer --display=window --scale 1 --screenshot shot.png
[ "$(maps_sdl "$pid")" -gt 0 ] || fail "SDL2 is not in the window's process: the check below cannot see it"
# The window is the program's own: one executable, which no other replaced.
[ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$bin/mandelbrot-explorer")" ] ||
  fail "the window is not the program's: $(readlink "/proc/$pid/exe")"
xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 640x480' || fail "window $(xdotool getwindowgeometry "$wid")"
[ "$(title)" = mandelbrot-explorer ] || fail "title \"$(title)\""
expect_idle  # at the banner's key wait
keys "${answers[@]}"
convert "$work/ref/mandelbrot-explorer.png" -sample '640x480!' "$work/ref/explorer-640x480.png"
wait_for_picture "$work/ref/explorer-640x480.png"
keys a b  # its two keys after the picture: it ends, the window stays
wait_for_title "mandelbrot-explorer ended (status 0)"
kill -0 "$pid" 2>/dev/null || fail "the window did not stay after the end"
keys space
expect_end 0
[ "$(differ shot.png "$work/ref/mandelbrot-explorer.png")" = 0 ] || fail "--screenshot differs from headless"
cmp -s out "$work/ref/mandelbrot-explorer.out" || fail "the console output to a file differs from headless"

# Square pixels at scale 2: 1280 x 480 for 640 x 240; F12 into --capture-dir.
mkdir -p "$work/shots"
# The window follows the frame's shape while it keeps its first scale: the
# console's 640 x 216 at power-up, then the 240-line mode.
start explorer-square mandelbrot-explorer --display=window --aspect=square --scale 2 --capture-dir "$work/shots"
xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 1280x432' || fail "window $(xdotool getwindowgeometry "$wid")"
keys "${answers[@]}"
convert "$work/ref/mandelbrot-explorer.png" -sample '200%' "$work/ref/explorer-x2.png"
wait_for_picture "$work/ref/explorer-x2.png"
xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 1280x480' || fail "window $(xdotool getwindowgeometry "$wid")"
keys F12
wait_for_title "mandelbrot-explorer - saved $work/shots/z100-0001.png"
keys F12
wait_for_title "mandelbrot-explorer - saved $work/shots/z100-0002.png"
for n in 0001 0002; do
  [ "$(differ "$work/shots/z100-$n.png" "$work/ref/mandelbrot-explorer.png")" = 0 ] || fail "z100-$n.png"
done
ls z100-*.png >/dev/null 2>&1 && fail "F12 wrote into the current folder, not --capture-dir"
keys a b
wait_for_title "mandelbrot-explorer ended (status 0)"  # a key before the end is not the closing one
keys space
expect_end 0

# F12 into a folder without unnamed files (FUSE, where the machine has it),
# then SIGTERM: the signals that end a program are held only while the
# picture has its private name, so SIGTERM still ends it, with 143.
case_name=explorer-fuse
if command -v bindfs >/dev/null 2>&1 && command -v fusermount3 >/dev/null 2>&1 && [ -w /dev/fuse ] &&
   mkdir -p "$work/fuse-source" "$work/fuse" && bindfs "$work/fuse-source" "$work/fuse" 2>/dev/null; then
  fuse_mounted=1
  start explorer-fuse mandelbrot-explorer --display=window --scale 1 --capture-dir "$work/fuse"
  keys "${answers[@]}"
  keys F12
  wait_for_title "mandelbrot-explorer - saved $work/fuse/z100-0001.png"
  kill -TERM "$pid"
  expect_end 143
  [ "$(ls -A "$work/fuse-source")" = z100-0001.png ] || fail "the FUSE folder holds $(ls -A "$work/fuse-source")"
  fusermount3 -u "$work/fuse" && fuse_mounted=
else
  echo "window_test: no FUSE folder here (bindfs, fusermount3, /dev/fuse): F12 without unnamed files skipped"
fi

# The stop key while the picture is drawn (paced, so that it is still being
# drawn when the key comes): status 1, and the window says so.
start explorer-stop mandelbrot-explorer --display=window --pace 20000
keys x Return Return Return
# While it draws, the window answers keys promptly: each F12 shows in the
# title soon after it is sent (events handled 30 times a second answer within
# 33 ms; the median of five must be under 50 ms, the time to run the tools
# included).
xdotool key --delay 0 x || fail "xdotool"
sleep 0.3
latencies=()
for n in 1 2 3 4 5; do
  xdotool key F12 || fail "xdotool"
  sent=$EPOCHREALTIME
  until [[ "$(title)" == *"saved z100-000$n.png"* ]]; do
    (( (${EPOCHREALTIME/./} - ${sent/./}) > 2000000 )) && fail "F12 number $n not answered while drawing"
  done
  latencies+=($(( (${EPOCHREALTIME/./} - ${sent/./}) / 1000 )))
done
median=$(printf '%s\n' "${latencies[@]}" | sort -n | sed -n 3p)
echo "window_test: F12 answered while drawing in ${latencies[*]} ms"
[ "$median" -lt 50 ] || fail "keys answered slowly while drawing: ${latencies[*]} ms"
xdotool key --delay 0 z || fail "xdotool"
wait_for_title "mandelbrot-explorer ended (status 1)"
keys space
expect_end 1

# Shift+F12 twice while the picture is drawn (paced): the title says
# "recording" meanwhile, then names the numbered GIF in --capture-dir, whose
# frames show the picture being drawn (the last one has more of it than the
# first) and whose number steps past one that is there.
mkdir -p "$work/recordings"
: >"$work/recordings/z100-0001.gif"
start explorer-record mandelbrot-explorer --display=window --pace 20000 --capture-dir "$work/recordings"
keys "${answers[@]}"
sleep 0.3
keys shift+F12
wait_for_title "mandelbrot-explorer - recording"
sleep 0.8
keys shift+F12
wait_for_title "mandelbrot-explorer - saved $work/recordings/z100-0002.gif"
xdotool key --delay 0 z || fail "xdotool"
wait_for_title "mandelbrot-explorer ended (status 1)"
keys space
expect_end 1
[ -s "$work/recordings/z100-0001.gif" ] && fail "Shift+F12 replaced a recording that was there"
frames=$(identify "$work/recordings/z100-0002.gif" 2>/dev/null | wc -l)
[ "$frames" -ge 10 ] || fail "the recording has $frames frames"
identify "$work/recordings/z100-0002.gif" | head -n 1 | grep -q ' 640x480 ' || fail "the recording is not 640 x 480"
convert "$work/recordings/z100-0002.gif" -coalesce "$work/recordings/frame-%03d.png" || fail "convert"
last=$(printf '%03d' $((frames - 1)))
[ "$(differ "$work/recordings/frame-000.png" "$work/recordings/frame-$last.png")" != 0 ] ||
  fail "the recording's first and last frames are the same: no drawing recorded"

# The direct build ends by itself; its window stays on the final picture until
# a key. F12 numbers past a file that is there and never overwrites it.
start direct mandelbrot-direct --display=window
keys "${answers[@]}"
wait_for_title "mandelbrot-direct ended (status 0)"
convert "$work/ref/mandelbrot-direct.png" -sample '640x480!' "$work/ref/direct-640x480.png"
wait_for_picture "$work/ref/direct-640x480.png"
echo keep >z100-0002.png
keys F12
wait_for_title "mandelbrot-direct ended (status 0) - saved z100-0001.png"
keys F12
wait_for_title "mandelbrot-direct ended (status 0) - saved z100-0003.png"
[ "$(cat z100-0002.png)" = keep ] || fail "z100-0002.png was overwritten"
for n in 0001 0003; do
  [ "$(differ "z100-$n.png" "$work/ref/mandelbrot-direct.png")" = 0 ] || fail "z100-$n.png"
done
expect_idle  # the ended window, waiting for its key
# Resized, the frame fills the window at its shape, centred between black bars.
xdotool windowmove --sync "$wid" 0 0 || fail "xdotool windowmove"
for size in 1280x480 640x960 1280x960; do
  xdotool windowsize --sync "$wid" "${size%x*}" "${size#*x}" || fail "xdotool windowsize"
  picture=640x480
  [ "$size" = 1280x960 ] && picture=1280x960
  convert "$work/ref/mandelbrot-direct.png" -sample "$picture!" -background black -gravity center \
    -extent "$size" "$work/ref/direct-in-$size.png"
  wait_for_picture "$work/ref/direct-in-$size.png"
done
keys Return
expect_end 0

# Closing the window, or Ctrl-C in it: status 130 and no capture.
start close mandelbrot-direct --display=window --screenshot shot.png
"$close_window" "$wid" || fail "close_window"
expect_end 130
[ -e shot.png ] && fail "a capture was taken after the close"
start ctrl-c mandelbrot-explorer --display=window --screenshot shot.png
keys "${answers[@]}"
wait_for_picture "$work/ref/explorer-640x480.png"
keys ctrl+c
expect_end 130
[ "$(differ shot.png "$work/ref/mandelbrot-explorer.png")" = 0 ] ||
  fail "the capture taken before Ctrl-C is not the whole picture"

# The window destroyed by another program (as `xdotool windowclose` does),
# at the banner's key wait and on the final screen: one line saying so and
# status 3, as for a display lost, and no capture whose moment had not come.
for when in banner final; do
  start "destroyed-$when" mandelbrot-direct --display=window --screenshot shot.png
  if [ "$when" = final ]; then
    keys "${answers[@]}"
    wait_for_title "mandelbrot-direct ended (status 0)"
  fi
  xdotool windowclose "$wid" || fail "xdotool windowclose"
  expect_end 3
  [ "$(cat err)" = "mandelbrot-direct: lost the window on the display server $DISPLAY: another program destroyed it" ] ||
    fail "standard error: $(cat err)"
  if [ "$when" = final ]; then
    [ "$(differ shot.png "$work/ref/mandelbrot-direct.png")" = 0 ] || fail "the capture before is not the picture"
  else
    [ -e shot.png ] && fail "a capture was taken after the window was lost"
  fi
done
# ...and while a Shift+F12 recording runs as the picture is drawn (paced):
# the recording saved whole, as a close saves it.
mkdir -p "$work/destroyed-gifs"
start destroyed-recording mandelbrot-explorer --display=window --pace 20000 --capture-dir "$work/destroyed-gifs" \
  --screenshot shot.png
keys "${answers[@]}"
sleep 0.3
keys shift+F12
wait_for_title "mandelbrot-explorer - recording"
sleep 0.5
xdotool windowclose "$wid" || fail "xdotool windowclose"
expect_end 3
[ "$(cat err)" = "mandelbrot-explorer: lost the window on the display server $DISPLAY: another program destroyed it" ] ||
  fail "standard error: $(cat err)"
[ -e shot.png ] && fail "a capture was taken after the window was lost"
[ "$(ls -A "$work/destroyed-gifs")" = z100-0001.gif ] ||
  fail "the recording's folder holds \"$(ls -A "$work/destroyed-gifs")\", not z100-0001.gif alone"
frames=$(identify "$work/destroyed-gifs/z100-0001.gif" 2>/dev/null | wc -l)
[ "$frames" -ge 2 ] || fail "the recording has $frames frames"

# giflib made unloadable (a damaged file found first under its soname):
# Shift+F12 says so at once in the title and records nothing; --record says
# so in one line, status 1, before a window opens.
mkdir -p "$work/no-gif/lib"
echo "not a library" >"$work/no-gif/lib/$gif_soname"
no_gif="giflib ($gif_soname) cannot be loaded: $work/no-gif/lib/$gif_soname: file too short"
LD_LIBRARY_PATH=$work/no-gif/lib start no-gif mandelbrot-explorer --display=window
keys shift+F12
wait_for_title "mandelbrot-explorer - cannot record: $no_gif"
keys "${answers[@]}"
keys a b
wait_for_title "mandelbrot-explorer ended (status 0)"
keys space
expect_end 0
[ "$(cat err)" = "mandelbrot-explorer: cannot record: $no_gif" ] || fail "standard error: $(cat err)"
ls -A | grep -q '\.gif$' && fail "a recording was written: $(ls -A)"
LD_LIBRARY_PATH=$work/no-gif/lib "$bin/mandelbrot-explorer" --display=window --record drawing.gif </dev/null >out 2>err
got=$?
[ "$got" = 1 ] || fail "--record: exit status $got, expected 1"
[ "$(cat err)" = "mandelbrot-explorer: cannot record drawing.gif: $no_gif" ] || fail "--record: standard error: $(cat err)"
[ -s out ] && fail "--record: the program ran"

# Shift+F12, then Ctrl-C while the picture is drawn (paced): status 130, and
# the recording kept as the program's end keeps it, a whole numbered GIF of
# what was drawn; --record's, taken at the capture moment that never came,
# not written at all, and nothing else left in either folder.
mkdir -p "$work/record-ctrl-c-gifs"
start record-ctrl-c mandelbrot-explorer --display=window --pace 20000 --capture-dir "$work/record-ctrl-c-gifs" \
  --record whole.gif
keys "${answers[@]}"
sleep 0.3
keys shift+F12
wait_for_title "mandelbrot-explorer - recording"
sleep 0.5
keys ctrl+c
expect_end 130
left=$(ls -A | grep -vx -e out -e err)
[ -z "$left" ] || fail "--record left \"$left\" with no capture moment"
[ "$(ls -A "$work/record-ctrl-c-gifs")" = z100-0001.gif ] ||
  fail "the recording's folder holds \"$(ls -A "$work/record-ctrl-c-gifs")\", not z100-0001.gif alone"
gif=$work/record-ctrl-c-gifs/z100-0001.gif
frames=$(identify "$gif" 2>/dev/null | wc -l)
[ "$frames" -ge 2 ] || fail "the recording has $frames frames"
convert "$gif" -coalesce "$work/$case_name/frame-%03d.png" || fail "the recording does not decode"
last=$(printf '%03d' $((frames - 1)))
[ "$(differ "$work/$case_name/frame-000.png" "$work/$case_name/frame-$last.png")" != 0 ] ||
  fail "the recording's first and last frames are the same: no drawing recorded"

# Exploring with the pointer. A drag over the explorer's finished picture:
# the program runs again for the band, and its new picture is the headless
# one of the answers the title reports; F12's Comment is a command line that
# draws it again; the right button goes back to the picture before.
default_region="-2 -1.25 2.9"
mkdir -p "$work/explore-shots"
for prog in mandelbrot-explorer mandelbrot-direct; do
  start "explore-$prog" "$prog" --display=window --scale 1 --capture-dir "$work/explore-shots/$prog"
  mkdir -p "$work/explore-shots/$prog"
  keys "${answers[@]}"
  short=${prog#mandelbrot-}
  wait_for_picture "$work/ref/$short-640x480.png"
  for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
  [ "$(title_region)" = "$default_region" ] || fail "title \"$(title)\" does not report the default region"
  # The point under the pointer, to the digits of a pixel's step (0.0045).
  xdotool mousemove --window "$wid" 320 240 || fail "xdotool"
  for i in $(seq 50); do [[ "$(title)" == *"  a = "*"  b = "* ]] && break; sleep 0.1; done
  [[ "$(title)" =~ \ \ a\ =\ -?[0-9]+\.[0-9]{4}\ \ b\ =\ -?[0-9]+\.[0-9]{4}$ ]] ||
    fail "title \"$(title)\" does not show the point under the pointer"
  drag 400 150 480 200
  wait_for_new_region "$default_region"
  zoomed=$region
  headless_picture "$prog" "$zoomed" "$work/$case_name/zoomed.png"
  convert "$work/$case_name/zoomed.png" -sample '640x480!' "$work/$case_name/zoomed-640x480.png"
  wait_for_picture "$work/$case_name/zoomed-640x480.png"
  [ "$(differ "$work/$case_name/zoomed.png" "$work/ref/$prog.png")" = 0 ] && fail "the band drew the same picture"
  keys F12
  shot="$work/explore-shots/$prog/z100-0001.png"
  for i in $(seq 50); do [ -s "$shot" ] && [[ "$(title)" == *" - saved "* ]] && break; sleep 0.1; done
  comment=$(identify -format '%c' "$shot") || fail "no screenshot $shot"
  [[ "$comment" == "$prog --keys="* ]] || fail "F12's Comment: \"$comment\""
  eval "set -- $comment"
  [ "$1" = "$prog" ] || fail "F12's Comment names $1"
  "$bin/$1" "${@:2}" --display=none --screenshot "$work/$case_name/again.png" </dev/null >/dev/null ||
    fail "F12's Comment did not run: $comment"
  [ "$(differ "$work/$case_name/again.png" "$shot")" = 0 ] || fail "F12's Comment draws another picture"
  [ "$(differ "$shot" "$work/$case_name/zoomed.png")" = 0 ] || fail "F12 saved another picture"
  xdotool click 3 || fail "xdotool click 3"
  wait_for_picture "$work/ref/$short-640x480.png"
  for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
  [ "$(title_region)" = "$default_region" ] || fail "back: title \"$(title)\""
  # A click without a drag: half the side, about the point.
  xdotool mousemove --window "$wid" 320 240 click 1 || fail "xdotool click 1"
  wait_for_new_region "$default_region"
  [ "${region##* }" = 1.45 ] || fail "a click zoomed to \"$region\""
  headless_picture "$prog" "$region" "$work/$case_name/click.png"
  convert "$work/$case_name/click.png" -sample '640x480!' "$work/$case_name/click-640x480.png"
  wait_for_picture "$work/$case_name/click-640x480.png"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

# While the picture is still being drawn (paced): the drag ends the run and
# the band's region is drawn in its place.
start explore-drawing mandelbrot-explorer --display=window --scale 1 --pace 50000
keys "${answers[@]}"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
[ "$(title_region)" = "$default_region" ] || fail "title \"$(title)\" does not report the default region"
drag 100 100 300 200
wait_for_new_region "$default_region"
headless_picture mandelbrot-explorer "$region" "$work/$case_name/zoomed.png"
convert "$work/$case_name/zoomed.png" -sample '640x480!' "$work/$case_name/zoomed-640x480.png"
wait_for_picture "$work/$case_name/zoomed-640x480.png"
keys a b
wait_for_title "mandelbrot-explorer ended (status 0)"
keys space
expect_end 0

# The numbers' limit: a click at a point near the boundary, then clicks at
# the window's centre, where that point then is, zoom in until the numbers
# can no longer tell one pixel's point from the next; there the picture
# stays and the title says so.
start explore-limit mandelbrot-explorer --display=window --scale 1
keys "${answers[@]}"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
[ "$(title_region)" = "$default_region" ] || fail "title \"$(title)\" does not report the default region"
region=$default_region
limit=
for n in $(seq 70); do
  if [ "$n" = 1 ]; then at="277 249"; else at="320 240"; fi
  xdotool mousemove --window "$wid" $at click 1 || fail "xdotool click"
  for i in $(seq 100); do
    now=$(title_region)
    [[ "$(title)" == *"the zoom has reached the precision of the numbers"* ]] && limit=$n && break
    [ -n "$now" ] && [ "$now" != "$region" ] && break
    sleep 0.05
  done
  [ -n "$limit" ] && break
  [ "$now" != "$region" ] || fail "click $n: the title stays at \"$(title)\""
  region=$now
done
[ -n "$limit" ] || fail "70 clicks did not reach the numbers' limit (SIDE ${region##* })"
awk -v s="${region##* }" 'BEGIN { exit !(s > 4.5e-14 && s < 1e-11) }' ||
  fail "the deepest picture has SIDE ${region##* }"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# An exploration outlives the program's end: Z while a zoom's picture is
# drawn ends the program (status 1 in the title), and then the right button
# draws the region before and the forward button the zoomed one again.
start explore-after-stop mandelbrot-explorer --display=window --scale 1 --pace 50000
keys "${answers[@]}"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
drag 100 100 300 200
wait_for_new_region "$default_region"
zoomed=$region
keys z
wait_for_title "mandelbrot-explorer ended (status 1)"
xdotool mousemove --window "$wid" 320 240 click 3 || fail "xdotool click 3"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
[ "$(title_region)" = "$default_region" ] || fail "back after the end: title \"$(title)\""
xdotool click 9 || fail "xdotool click 9"
for i in $(seq 100); do [ "$(title_region)" = "$zoomed" ] && break; sleep 0.1; done
[ "$(title_region)" = "$zoomed" ] || fail "forward: title \"$(title)\", expected \"$zoomed\""
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# The wheel comes back: three notches in, then three out, the pointer
# where it was, at a few odd pixels, end at the region they started from.
start explore-wheel mandelbrot-explorer --display=window --scale 1
keys "${answers[@]}"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
for at in "101 77" "333 211" "517 399"; do
  xdotool mousemove --window "$wid" $at || fail "xdotool mousemove"
  region=$default_region
  for button in 4 4 4 5 5 5; do
    xdotool click "$button" || fail "xdotool click $button"
    wait_for_new_region "$region"
  done
  [ "$region" = "$default_region" ] || fail "the wheel at $at: in and out ended at \"$region\""
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# A burst of five notches is one zoom of their combined factor (32), drawn
# once: the program runs twice in all (two banners on its output).
start explore-burst mandelbrot-explorer --display=window --scale 1
keys "${answers[@]}"
for i in $(seq 100); do [ "$(title_region)" = "$default_region" ] && break; sleep 0.1; done
xdotool mousemove --window "$wid" 320 240 click --repeat 5 --delay 10 4 || fail "xdotool click 4"
wait_for_new_region "$default_region"
sleep 0.5
[ "$(title_region)" = "$region" ] || fail "the burst drew more than one zoom: \"$(title)\""
[ "${region##* }" = 0.090625 ] || fail "the burst zoomed to \"$region\""
banners=$(grep -c "Explore the Mandelbrot Set" out)
[ "$banners" = 2 ] || fail "the program ran $banners times for a burst of notches"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# A recorded exploration's memory is bounded by its frames' pictures, not by
# every pixel drawn: 30 reruns by pointing (a click in, the right button
# back), each picture's capture writing the whole recording again, add less
# than a tenth of the 64 MB allowed 300 of them to the process's resident
# memory, and the GIF at the end is whole and ends on the picture shown.
# Under the sanitizers, whose allocator holds freed memory back, the memory
# is not measured.
start explore-recorded mandelbrot-explorer --display=window --scale 1 --record exploration.gif
keys "${answers[@]}"
written() { stat -c '%i %y' exploration.gif 2>/dev/null; }
for i in $(seq 100); do [ -n "$(written)" ] && break; sleep 0.1; done
[ -n "$(written)" ] || fail "no recording at the first picture's capture"
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
before=$(resident)
for n in $(seq 30); do
  last=$(written)
  if (( n % 2 )); then
    xdotool mousemove --window "$wid" 320 240 click 1 || fail "xdotool click 1"
  else
    xdotool click 3 || fail "xdotool click 3"
  fi
  for i in $(seq 200); do [ "$(written)" != "$last" ] && break; sleep 0.05; done
  [ "$(written)" != "$last" ] || fail "rerun $n: the recording was not written again"
done
grown=$(( $(resident) - before ))
keys a b
wait_for_title "mandelbrot-explorer ended (status 0)"
keys space
expect_end 0
echo "window_test: 30 recorded reruns took the resident memory up by $grown kB"
if ldd "$bin/mandelbrot-explorer" | grep -q libasan; then
  echo "window_test: built with the sanitizers: the recording's memory not measured"
else
  [ "$grown" -lt $(( 64 * 1024 / 10 )) ] || fail "30 recorded reruns took $grown kB"
fi
frames=$(identify exploration.gif 2>/dev/null | wc -l)
[ "$frames" -ge 100 ] || fail "the exploration's recording has $frames frames"
convert exploration.gif -coalesce "$work/$case_name/frame-%03d.png" || fail "the recording does not decode"
[ "$(differ "$work/$case_name/frame-$(printf '%03d' $((frames - 1))).png" "$work/ref/explorer-640x480.png")" = 0 ] ||
  fail "the recording's last frame is not the picture shown at the end"

# The point under a pointer that has not moved since the console's text is
# the picture's own: the same as after a move away and back.
start explore-still mandelbrot-explorer --display=window --scale 1
xdotool mousemove --window "$wid" 320 240 || fail "xdotool mousemove"
keys "${answers[@]}"
for i in $(seq 100); do [[ "$(title)" == *"  a = "*"  b = "* ]] && break; sleep 0.1; done
sleep 0.3
still=$(title)
[[ "$still" == *"  a = "*"  b = "* ]] || fail "title \"$still\" does not show the point under the pointer"
xdotool mousemove --window "$wid" 100 100 sleep 0.3 mousemove --window "$wid" 320 240 sleep 0.3 ||
  fail "xdotool mousemove"
[ "$(title)" = "$still" ] || fail "the point before a move, \"$still\", is not the one after, \"$(title)\""
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# auto, typed at a terminal on a desktop: the window (the terminal is a pty
# of script's; the window is found by its title).
case_name=auto
mkdir -p "$work/$case_name" && cd "$work/$case_name" || fail "no folder"
if command -v script >/dev/null 2>&1; then
  script -qefc "'$bin/mandelbrot-direct'" /dev/null </dev/null >out 2>err &
  pid=$!
  pids+=("$pid")
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^mandelbrot-direct$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "auto at a terminal opened no window"
  xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
  keys "${answers[@]}"
  wait_for_title "mandelbrot-direct ended (status 0)"
  keys space
  expect_end 0
fi

# No window to be had: one line naming the reason, status 3, nothing run.
case_name=no-display
mkdir -p "$work/$case_name" && cd "$work/$case_name" || fail "no folder"
for display in "" ":$(( $(head -n 1 "$work/display") + 77 ))"; do
  DISPLAY=$display "$bin/mandelbrot-direct" --display=window --screenshot shot.png </dev/null >out 2>err
  got=$?
  [ "$got" = 3 ] || fail "DISPLAY=$display: exit status $got, expected 3"
  [ "$(wc -l <err)" = 1 ] && grep -q '^mandelbrot-direct: --display=window: ' err ||
    fail "DISPLAY=$display: standard error: $(cat err)"
  [ -s out ] && fail "DISPLAY=$display: the program ran"
  [ -e shot.png ] && fail "DISPLAY=$display: a capture was taken"
done
# A program copied away from its window module.
cp "$bin/mandelbrot-direct" "$work/$case_name/alone"
"$work/$case_name/alone" --display=window </dev/null >out 2>err
got=$?
[ "$got" = 3 ] || fail "without the module: exit status $got, expected 3"
[ "$(wc -l <err)" = 1 ] && grep -q '^mandelbrot-direct: --display=window: .*z100-window\.so' err ||
  fail "without the module: standard error: $(cat err)"
[ -s out ] && fail "without the module: the program ran"
# auto, with nothing to open: as before, headless with the keys from the pipe.
printf 'x\n\n\nx' | "$bin/mandelbrot-direct" --display=none >none.out 2>&1 || fail "headless from a pipe"
printf 'x\n\n\nx' | DISPLAY= "$bin/mandelbrot-direct" >out 2>err || fail "auto without a display"
cmp -s out none.out || fail "auto without a display: not as headless"

# The example's mode, given before the machine's options, chooses the card the
# window shows: the EGA's test card, as headless, not the Z-100's.
"$bin/gfx-example" ega --display=none --screenshot "$work/ref/ega.png" </dev/null >/dev/null ||
  fail "gfx-example ega headless"
start example-ega gfx-example ega --display=window --scale 1
size=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
convert "$work/ref/ega.png" -sample "${size}!" "$work/ref/ega-window.png"
wait_for_picture "$work/ref/ega-window.png"
keys x  # its key after the card: it ends, the window stays
wait_for_title "gfx-example ended (status 0)"
keys x
expect_end 0

# Without a window SDL2 is never loaded: --display=none, and auto with its
# keys from a pipe, each seen while it waits for a key.
case_name=no-sdl
for display in --display=none --display=auto; do
  "$bin/mandelbrot-direct" "$display" < <(sleep 2) >/dev/null 2>&1 &
  p=$!
  pids+=("$p")
  sleep 0.5
  kill -0 "$p" 2>/dev/null || fail "$display: ended before it could be looked at"
  [ "$(maps_sdl "$p")" = 0 ] || fail "$display loaded SDL2"
  # ...nor either module, nor chafa or GLib.
  grep -Eq 'z100-(window|termgfx)\.so|libchafa|libglib' "/proc/$p/maps" &&
    fail "$display: a display's libraries loaded: $(grep -Eo '/[^ ]*(z100-|libchafa|libglib)[^ ]*' "/proc/$p/maps" | sort -u | tr '\n' ' ')"
  wait "$p" || fail "$display: status $?"
done

# A window run whose standard output's reader has gone away (as after
# `| head -c 10`): as headless, one line, status 1, and the capture still taken.
case_name=broken-pipe
mkdir -p "$work/$case_name" && cd "$work/$case_name" || fail "no folder"
"$bin/mandelbrot-direct" --display=window --screenshot shot.png </dev/null 2>err > >(exec true) &
pid=$!
pids+=("$pid")
find_window
sleep 0.3  # the reader is gone
keys "${answers[@]}"
wait_for_title "mandelbrot-direct ended (status 1)"  # the status the process ends with
keys space
expect_end 1
[ "$(differ shot.png "$work/ref/mandelbrot-direct.png")" = 0 ] || fail "no capture, or not the picture"
[ "$(cat err)" = "mandelbrot-direct: cannot write the console output to standard output: Broken pipe" ] ||
  fail "standard error: $(cat err)"

# A display server that goes away mid-run: one line naming the program and
# the server, status 3, no capture taken half-way, no file left behind.
case_name=lost-display
mkdir -p "$work/$case_name" && cd "$work/$case_name" || fail "no folder"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>lost.display 2>lost.log &
lost_xvfb=$!
pids+=("$lost_xvfb")
for _ in $(seq 100); do
  [ -s lost.display ] && break
  sleep 0.1
done
[ -s lost.display ] || fail "the second Xvfb did not start"
lost=:$(head -n 1 lost.display)
DISPLAY=$lost "$bin/mandelbrot-explorer" --display=window --screenshot shot.png </dev/null >out 2>err &
pid=$!
pids+=("$pid")
for _ in $(seq 100); do
  [ -n "$(DISPLAY=$lost xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] && break
  sleep 0.1
done
kill "$lost_xvfb"
expect_end 3
[ "$(cat err)" = "mandelbrot-explorer: lost the display server $lost" ] || fail "standard error: $(cat err)"
[ "$(ls -A | sort | tr '\n' ' ')" = "err lost.display lost.log out " ] || fail "files left: $(ls -A)"

echo "window_test: all cases passed"
