#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs on a real terminal, driven as a user would: a tmux pane, keys
# typed with send-keys, the screen read with capture-pane. Checks that the
# dialogue is readable and editable; that a picture is shown as block symbols
# filling the pane at the display's aspect, with the text before and after it
# readable; that the terminal's modes (stty and the screen's wrap, cursor,
# scroll region, alternate screen) are as before after every way out: normal
# end, the stop key, Ctrl-C, SIGTERM, SIGHUP and a crash signal; that a stop
# from job control gives the terminal back and a continue takes it again; and
# that a key wait costs no CPU.
#
# Usage: terminal_test.sh PATH/TO/mandelbrot-direct PATH/TO/mandelbrot-explorer
# Exit 77 (skipped) when tmux is not installed.
set -u
unset TMUX  # a private server, even when run from inside tmux

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 PATH/TO/mandelbrot-direct PATH/TO/mandelbrot-explorer" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "terminal_test: tmux is not installed: skipped"
  exit 77
fi
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
explorer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
sock=$work/tmux.sock  # a private server, its socket removed with the folder
case_name=setup

# Block symbols are UTF-8: the panes' programs run in a UTF-8 locale.
tm() { tmux -u -S "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "terminal_test: FAIL [$case_name]: $*" >&2
  echo "--- the pane:" >&2
  tm capture-pane -p -t "$case_name" >&2 2>/dev/null
  exit 1
}

pane() { tm capture-pane -p -t "$case_name"; }

# Waits up to about 10 s for the pane to show a line containing TEXT.
wait_for() {
  local i
  for i in $(seq 100); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for \"$1\""
}

# The pane must hold a line that is exactly TEXT (trailing blanks aside).
expect_line() {
  pane | sed 's/ *$//' | grep -qxF -- "$1" || fail "no line \"$1\""
}

modes() {
  tm display -p -t "$case_name" \
    'wrap=#{wrap_flag} cursor=#{cursor_flag} alternate=#{alternate_on} region=#{scroll_region_upper}-#{scroll_region_lower}'
}

# Starts a program in a new pane of COLS x ROWS: mandelbrot-direct, or the
# program and options in the variable RUN. The pane's script records the stty
# modes, waits for the go-ahead (so the screen modes can be read before the
# program starts), runs the program as typed at a shell, and records its
# status and the stty modes afterwards; then it prints the text in AFTER, if
# any, where the shell's prompt would be (no line feed).
start_case() {
  case_name=$1
  local cols=$2 rows=$3 dir=$work/$1 run=${RUN:-"'$prog'"}
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<EOF
ulimit -c 0
stty -g > '$dir/stty.before'
while [ ! -e '$dir/go' ]; do sleep 0.05; done
$run
echo "status=\$?" > '$dir/status.tmp'
stty -g > '$dir/stty.after'
mv '$dir/status.tmp' '$dir/status'
${AFTER:+printf %s '$AFTER'}
exec sleep 600
EOF
  tm new-session -d -s "$case_name" -x "$cols" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 bash --norc --noprofile '$dir/run.sh'" ||
    fail "cannot start tmux"
  local i
  for i in $(seq 100); do
    [ -s "$dir/stty.before" ] && break
    sleep 0.1
  done
  [ -s "$dir/stty.before" ] || fail "the pane did not start"
  modes >"$dir/modes.before"
  touch "$dir/go"
}

# Waits for the program to end with STATUS; then the modes must be as before.
expect_end() {
  local want=$1 dir=$work/$case_name i
  for i in $(seq 100); do
    [ -e "$dir/status" ] && break
    sleep 0.1
  done
  [ -e "$dir/status" ] || fail "the program did not end"
  local got
  got=$(cat "$dir/status")
  [ "$got" = "status=$want" ] || fail "exit $got, expected $want"
  cmp -s "$dir/stty.before" "$dir/stty.after" ||
    fail "stty modes changed: $(cat "$dir/stty.before") -> $(cat "$dir/stty.after")"
  modes >"$dir/modes.after"
  cmp -s "$dir/modes.before" "$dir/modes.after" ||
    fail "screen modes changed: $(cat "$dir/modes.before") -> $(cat "$dir/modes.after")"
}

# The program's process in the pane (the pane's shell's only child).
program_pid() {
  local shell pid i
  shell=$(tm display -p -t "$case_name" '#{pane_pid}')
  for i in $(seq 50); do
    pid=$(pgrep -P "$shell" | head -n 1)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  fail "no program process"
}

# The dialogue, typed with a typo and a backspace, then the stop key at the
# last wait: readable banner, echoed and edited answer, status 0.
dialogue() {
  start_case "$1" "$2" "$3"
  wait_for "Depress any key to continue"
  expect_line "        Explore the Mandelbrot Set"
  expect_line "To stop the program type Z."
  tm send-keys -t "$case_name" x
  wait_for "Enter ACORNER"
  tm send-keys -t "$case_name" -- "-1.55"
  wait_for "Enter ACORNER-1.55"
  tm send-keys -t "$case_name" BSpace Enter
  wait_for "ACORNER is"
  expect_line "Enter ACORNER-1.5"
  expect_line "ACORNER is            -1.500000"
  tm send-keys -t "$case_name" Enter
  wait_for "BCORNER is"
  expect_line "BCORNER is            -1.250000"
  tm send-keys -t "$case_name" Enter
  wait_for "depress any key to continue"
  expect_line "SIDE is             2.900000"
  tm send-keys -t "$case_name" z
  expect_end 0
  tm kill-session -t "$case_name"
}

dialogue full-size 80 25
dialogue small 60 20

# A whole picture on a taller terminal, text only: status 0, the cursor left
# on line 25 (the line feed after the end text does not scroll it away), modes
# restored.
RUN="'$prog' --term-graphics=none" start_case normal-end 80 30
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "depress any key to continue"
tm send-keys -t "$case_name" x
expect_end 0
[ "$(tm display -p -t "$case_name" '#{cursor_y}')" = 24 ] || fail "the cursor is not on line 25"
tm kill-session -t "$case_name"

# Ctrl-C at the banner's key wait: status 130.
start_case ctrl-c 80 25
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" C-c
expect_end 130
tm kill-session -t "$case_name"

# Signals from outside, at the dialogue: 128 + the signal's number.
for sig in TERM:143 HUP:129 SEGV:139; do
  start_case "sig${sig%%:*}" 80 25
  wait_for "Depress any key to continue"
  kill "-${sig%%:*}" "$(program_pid)"
  expect_end "${sig##*:}"
  tm kill-session -t "$case_name"
done

# The picture in the pane as "ROWS COLUMNS COUNT": the rows and columns that
# the picture's cells span (block symbols, U+2580-U+259F, and blanks in a
# colour of their own) and how many block symbols there are. Read from the
# pane with its attributes and trailing blanks (capture-pane -e -N).
blocks() {
  tm capture-pane -e -N -p -t "$case_name" | perl -CSD -ne '
    my ($col, $fg, $bg, $rev) = (0, 0, 0, 0);
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        my @p = split /;/, $1;
        @p = (0) unless @p;
        while (@p) {
          my $n = shift @p;
          if ($n == 0) { ($fg, $bg, $rev) = (0, 0, 0); }
          elsif ($n == 7) { $rev = 1; } elsif ($n == 27) { $rev = 0; }
          elsif ($n == 38 || $n == 48) {
            my $kind = shift @p // 5;
            splice @p, 0, $kind == 2 ? 3 : 1;
            $n == 38 ? ($fg = 1) : ($bg = 1);
          }
          elsif ($n == 39) { $fg = 0; } elsif ($n == 49) { $bg = 0; }
          elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = 1; }
          elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = 1; }
        }
        next;
      }
      s/^\e[^a-zA-Z]*[a-zA-Z]// and next;  # any other sequence
      s/^(.)//s;
      my $ch = $1;
      next if $ch eq "\n";
      $col++;
      my $block = $ch =~ /[\x{2580}-\x{259F}]/;
      $count++ if $block;
      next unless $block || ($ch eq " " && ($bg || ($rev && $fg)));
      $lo = $col if !defined $lo || $col < $lo;
      $hi = $col if !defined $hi || $col > $hi;
      $top //= $.;
      $bottom = $.;
    }
    END { printf "%d %d %d\n", defined $top ? $bottom - $top + 1 : 0, defined $lo ? $hi - $lo + 1 : 0, $count // 0; }'
}

# Waits up to about 10 s for a picture in the pane: block symbols in at least
# a fifth of its cells.
wait_for_picture() {
  local i r c n
  for i in $(seq 100); do
    read -r r c n <<<"$(blocks)"
    [ "$n" -gt 0 ] && [ $((5 * n)) -ge $((r * c)) ] && [ "$r" -gt 1 ] && return 0
    sleep 0.1
  done
  fail "no picture in the pane ($(blocks))"
}

# The picture fills the pane of COLS x ROWS (every row but the last, kept for
# the prompt, or every column) at the display's aspect: 4:3 on cells twice as
# high as wide is 8 columns to 3 rows, within a cell's rounding.
expect_picture() {
  local cols=$1 rows=$2 r c n
  read -r r c n <<<"$(blocks)"
  [ $((5 * n)) -ge $((r * c)) ] || fail "only $n block symbols in $c x $r cells"
  [ "$r" -eq $((rows - 1)) ] || [ "$c" -eq "$cols" ] ||
    fail "the picture ($c x $r cells) does not fill the pane ($cols x $rows)"
  [ "$r" -le $((rows - 1)) ] || fail "the picture takes the prompt's row"
  [ $((3 * c)) -ge $((8 * r - 8)) ] && [ $((3 * c)) -le $((8 * r + 8)) ] ||
    fail "the picture's $c x $r cells are not 8:3"
}

# Waits up to about 20 s for the program to wait for a key with its screen
# complete: asleep, and the pane the same over a third of a second.
wait_for_settled() {
  local pid i before
  pid=$(program_pid)
  for i in $(seq 60); do
    before=$(pane)
    sleep 0.33
    [ "$(sed 's/^.*) //' "/proc/$pid/stat" | cut -d' ' -f1)" = S ] && [ "$(pane)" = "$before" ] && return 0
  done
  fail "the program did not settle"
}

expect_no_picture() {
  local r c n
  read -r r c n <<<"$(blocks)"
  [ "$n" -eq 0 ] || fail "$n block symbols left of the picture"
}

# CPU time (user + system, in clock ticks) the process PID has used.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# The process PID uses under 1% of one core over 5 seconds.
expect_idle() {
  local pid=$1 hz before after
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$pid")
  sleep 5
  after=$(cpu_ticks "$pid")
  [ $((100 * (after - before))) -lt $((5 * hz)) ] ||
    fail "$((after - before)) ticks of CPU (at $hz a second) in 5 s of waiting for a key"
}

# mandelbrot-direct's picture, in block symbols under tmux: it fills the pane,
# stays when the program ends, and the shell's text follows below it.
AFTER="shell text after the picture" start_case picture-direct 120 40
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "depress any key to continue"
tm send-keys -t "$case_name" x
expect_end 0
expect_picture 120 40
[ "$(pane | sed -n 40p)" = "shell text after the picture" ] || fail "the shell's text is not on the last row"
tm kill-session -t "$case_name"

# mandelbrot-explorer: text before the picture, the picture while it waits for
# its key (costing no CPU), text again once the console clears, and the
# shell's text after it.
# The module that brings chafa is loaded once there is a picture, not for text.
AFTER="shell text after the explorer" RUN="'$explorer'" start_case picture-explorer 120 40
wait_for "Depress any key to continue"
expect_line "        Explore the Mandelbrot Set"
expect_no_picture
grep -q "z100-termgfx.so" "/proc/$(program_pid)/maps" && fail "the graphics module is loaded for text"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "SIDE is"
tm send-keys -t "$case_name" x
wait_for_picture
wait_for_settled
expect_picture 120 40
grep -q "libchafa" "/proc/$(program_pid)/maps" || fail "chafa is not loaded for the picture"
expect_idle "$(program_pid)"
tm send-keys -t "$case_name" x
sleep 0.3
tm send-keys -t "$case_name" x
expect_end 0
expect_no_picture
expect_line "shell text after the explorer"
tm kill-session -t "$case_name"

# A narrow pane: the picture takes every column and the rows that keep 8:3.
RUN="'$explorer'" start_case picture-narrow 60 40
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "SIDE is"
tm send-keys -t "$case_name" x
wait_for_picture
expect_picture 60 40
tm send-keys -t "$case_name" C-c
expect_end 130
tm kill-session -t "$case_name"

# The stop key in the middle of the picture (typed by the key script after
# 20,000 points): status 1, back to text, the terminal restored.
RUN="'$explorer' --keys 'x\r\r\rx\p{20000}z'" start_case picture-stop-key 120 40
expect_end 1
expect_no_picture
tm kill-session -t "$case_name"

# Ctrl-C while the picture waits for its key: status 130, the terminal restored.
RUN="'$explorer'" start_case picture-ctrl-c 120 40
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "SIDE is"
tm send-keys -t "$case_name" x
wait_for_picture
tm send-keys -t "$case_name" C-c
expect_end 130
tm kill-session -t "$case_name"

# --record and Ctrl-C: the recording is written at the capture moment, whole,
# or not at all. While the picture is drawn (paced): status 130, and nothing
# in the recording's folder. At the picture's key wait, once the recording is
# there: status 130, and the GIF whole, from its header to its trailer.
whole_gif() { [ "$(head -c 6 "$1")" = GIF89a ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 3b ]; }
mkdir -p "$work/gifs-mid" "$work/gifs-end"
RUN="'$explorer' --pace 20000 --record '$work/gifs-mid/rec.gif'" start_case record-ctrl-c-drawing 120 40
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "SIDE is"
tm send-keys -t "$case_name" x
sleep 0.5
tm send-keys -t "$case_name" C-c
expect_end 130
[ -z "$(ls -A "$work/gifs-mid")" ] || fail "Ctrl-C mid-picture left \"$(ls -A "$work/gifs-mid")\""
tm kill-session -t "$case_name"
RUN="'$explorer' --record '$work/gifs-end/rec.gif'" start_case record-ctrl-c-waiting 120 40
wait_for "Depress any key to continue"
tm send-keys -t "$case_name" x Enter Enter Enter
wait_for "SIDE is"
tm send-keys -t "$case_name" x
for _ in $(seq 100); do
  [ -s "$work/gifs-end/rec.gif" ] && break
  sleep 0.1
done
tm send-keys -t "$case_name" C-c
expect_end 130
[ "$(ls -A "$work/gifs-end")" = rec.gif ] || fail "the recording's folder holds \"$(ls -A "$work/gifs-end")\""
whole_gif "$work/gifs-end/rec.gif" || fail "the recording is not a whole GIF"
tm kill-session -t "$case_name"

# The explorer run from DIR (its standard error in DIR/stderr) through its
# picture to its end, with no picture shown and the text as always.
run_without_picture() {  # CASE DIR
  RUN="'$2/mandelbrot-explorer' 2>'$2/stderr'" start_case "$1" 100 30
  wait_for "Depress any key to continue"
  tm send-keys -t "$case_name" x Enter Enter Enter
  wait_for "SIDE is"
  tm send-keys -t "$case_name" x
  wait_for_settled
  expect_no_picture
  expect_line "depress any key to continue"
  tm send-keys -t "$case_name" x
  sleep 0.3
  tm send-keys -t "$case_name" x
  expect_end 0
  [ "$(wc -l <"$2/stderr")" -eq 1 ] || fail "more than one line: $(cat "$2/stderr")"
  tm kill-session -t "$case_name"
}

# Without the module beside the program: the picture is not shown, the text
# is, and one line at the end says why.
mkdir -p "$work/alone"
cp "$explorer" "$work/alone/mandelbrot-explorer"
run_without_picture no-module "$work/alone"
grep -qx "mandelbrot-explorer: terminal graphics: the termgfx module (z100-termgfx.so) is not installed (looked in $(cd "$work/alone" && pwd -P)/, .*): install the package z100-fractals-terminal" \
  "$work/alone/stderr" ||
  fail "no word of the missing module: $(cat "$work/alone/stderr")"

# Beside a module cut short: the same, text only and one line naming it,
# instead of a crash at the first picture.
mkdir -p "$work/damaged"
cp "$explorer" "$work/damaged/mandelbrot-explorer"
head -c 6000 "$(dirname "$explorer")/z100-termgfx.so" >"$work/damaged/z100-termgfx.so"
run_without_picture damaged-module "$work/damaged"
grep -q "^mandelbrot-explorer: terminal graphics: the termgfx module (z100-termgfx.so) at $work/damaged/z100-termgfx.so is damaged" \
  "$work/damaged/stderr" || fail "no word of the damaged module: $(cat "$work/damaged/stderr")"

# A headless run never opens the module.
case_name=headless
LD_DEBUG=files "$explorer" --display=none --keys 'x\r\r\rxxx' </dev/null >/dev/null 2>"$work/ld.log" ||
  fail "the headless run failed"
grep -q "z100-termgfx" "$work/ld.log" && fail "a headless run opened the graphics module"
grep -q "libchafa" "$work/ld.log" && fail "a headless run loaded chafa"

# Job control, in a pane whose shell has it (bash -i; elsewhere the kernel
# discards the stop): the program stopped from outside gives the terminal back
# to the shell as it found it; after fg it takes it again (raw mode, scroll
# region) and redraws the screen, text or picture, from the console's state.
# Stops the program and continues it; then the screen is as before the stop
# and the scroll region ends on row REGION_LOWER (from 0): rows 1-24 for text
# on 25 rows or more, else the whole pane.
stop_and_continue() {
  local pid region_lower=$1 i
  pid=$(program_pid)
  pane >"$jc_dir/screen.before"
  kill -TSTP "$pid"
  wait_for "Stopped"
  shell_modes >"$jc_dir/modes.stopped"
  cmp -s "$jc_dir/modes.before" "$jc_dir/modes.stopped" ||
    fail "while stopped: $(cat "$jc_dir/modes.stopped"), the shell had $(cat "$jc_dir/modes.before")"
  tm send-keys -t "$case_name" fg Enter
  for i in $(seq 100); do
    pane | cmp -s - "$jc_dir/screen.before" && break
    sleep 0.1
  done
  pane | grep -q "Stopped" && fail "the screen was not redrawn after fg"
  pane | cmp -s - "$jc_dir/screen.before" || fail "the screen after fg is not the screen before the stop"
  [ "$(tm display -p -t "$case_name" '#{scroll_region_lower}')" = "$region_lower" ] ||
    fail "the scroll region after fg is not rows 1-$((region_lower + 1))"
}

shell_modes() { echo "$(modes) $(stty -g <"$pane_tty")"; }

# The whole dialogue in a pane of COLS x ROWS, stopped and continued at its
# first key wait and at the picture.
job_control() {
  local cols=$1 rows=$2 text_region=$(($2 >= 25 ? 23 : $2 - 1))
  case_name=job-control-$cols-$rows
  jc_dir=$work/$case_name
  mkdir -p "$jc_dir"
  tm new-session -d -s "$case_name" -x "$cols" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 PS1='jc\$ ' HISTFILE=/dev/null bash --norc --noprofile -i" ||
    fail "cannot start tmux"
  wait_for 'jc$'
  pane_tty=$(tm display -p -t "$case_name" '#{pane_tty}')
  shell_modes >"$jc_dir/modes.before"
  tm send-keys -t "$case_name" "'$explorer' --display=terminal" Enter
  wait_for "Depress any key to continue"
  wait_for_settled
  stop_and_continue "$text_region"
  # Raw mode again: a key taken without Enter, an edit, Enter as CR.
  tm send-keys -t "$case_name" x
  wait_for "Enter ACORNER"
  tm send-keys -t "$case_name" -- "-1.55"
  wait_for "Enter ACORNER-1.55"
  tm send-keys -t "$case_name" BSpace Enter
  wait_for "ACORNER is"
  expect_line "ACORNER is            -1.500000"
  tm send-keys -t "$case_name" Enter Enter
  wait_for "SIDE is"
  tm send-keys -t "$case_name" x
  wait_for_picture
  wait_for_settled
  stop_and_continue $((rows - 1))
  expect_picture "$cols" "$rows"
  tm send-keys -t "$case_name" x
  sleep 0.3
  tm send-keys -t "$case_name" x
  wait_for 'jc$'
  tm send-keys -t "$case_name" 'echo "status=$?"' Enter
  wait_for "status="
  expect_line "status=0"
  shell_modes >"$jc_dir/modes.after"
  cmp -s "$jc_dir/modes.before" "$jc_dir/modes.after" ||
    fail "after the end: $(cat "$jc_dir/modes.after"), the shell had $(cat "$jc_dir/modes.before")"
  tm kill-session -t "$case_name"
}

job_control 100 30
job_control 60 20

echo "terminal_test: all cases passed"
