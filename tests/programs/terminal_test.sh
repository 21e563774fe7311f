#!/usr/bin/env bash
# mandelbrot-direct on a real terminal, driven as a user would: a tmux pane,
# keys typed with send-keys, the screen read with capture-pane. Checks that the
# dialogue is readable and editable, and that the terminal's modes (stty and
# the screen's wrap, cursor, scroll region, alternate screen) are as before
# after every way out: normal end, the stop key, Ctrl-C, SIGTERM, SIGHUP and a
# crash signal.
#
# Usage: terminal_test.sh PATH/TO/mandelbrot-direct
set -u
unset TMUX  # a private server, even when run from inside tmux

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH/TO/mandelbrot-direct" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "terminal_test: tmux is not installed" >&2
  exit 1
fi
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
sock=$work/tmux.sock  # a private server, its socket removed with the folder
case_name=setup

tm() { tmux -S "$sock" -f /dev/null "$@"; }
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

# Starts the program in a new pane of COLS x ROWS. The pane's script records
# the stty modes, waits for the go-ahead (so the screen modes can be read
# before the program starts), runs the program as typed at a shell, and
# records its status and the stty modes afterwards.
start_case() {
  case_name=$1
  local cols=$2 rows=$3 dir=$work/$1
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<EOF
ulimit -c 0
stty -g > '$dir/stty.before'
while [ ! -e '$dir/go' ]; do sleep 0.05; done
'$prog'
echo "status=\$?" > '$dir/status.tmp'
stty -g > '$dir/stty.after'
mv '$dir/status.tmp' '$dir/status'
exec sleep 600
EOF
  tm new-session -d -s "$case_name" -x "$cols" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY bash --norc --noprofile '$dir/run.sh'" ||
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

# A whole picture on a taller terminal: status 0, the cursor left on line 25
# (the line feed after the end text does not scroll it away), modes restored.
start_case normal-end 80 30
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

echo "terminal_test: all cases passed"
