#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The console's screen on a real terminal, cell for cell: console streams
# with every escape the console knows (and random ones) written by a program
# with --display=terminal in a tmux pane; the pane, read back with its colours
# (capture-pane -e -N), must show the console's own cells as the console
# holds them: each character, a character's colours, a blank's background,
# line 25 only while it is on, and the cursor where the console's is, shown
# or hidden as the console has it. On panes of 80 x 25, larger, and smaller
# (which show the rows around the cursor), and after a resize.
#
# Usage: terminal_cells_test.sh PATH/TO/console_stream
# Exit 77 (skipped) when tmux or perl is not installed.
set -u
unset TMUX  # a private server, even when run from inside tmux

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH/TO/console_stream" >&2
  exit 2
fi
for tool in tmux perl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "terminal_cells_test: $tool is not installed: skipped"
    exit 77
  fi
done
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
sock=$work/tmux.sock
case_name=setup

tm() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "terminal_cells_test: FAIL [$case_name]: $*" >&2
  echo "--- the pane:" >&2
  tm capture-pane -p -t "$case_name" >&2 2>/dev/null
  exit 1
}

# ESC Y to LINE COLUMN (from 1): each as its number + 31.
at() { printf '\033Y%b%b' "\\$(printf %03o $(($1 + 31)))" "\\$(printf %03o $(($2 + 31)))"; }

# Every escape the console knows, ending with line 25 on and the cursor hidden.
{
  printf 'Power-up text\r\n\tTab\tstops\tto\tthe\tend\t\t\t\t\t\t*\r\n'
  printf 'abc\b\bXY\r\n'
  printf '\033x1'
  for f in 0 1 2 3 4 5 6 7; do
    for b in 0 1 2 3 4 5 6 7; do
      at $((f + 4)) $((b * 6 + 1))
      printf '\033m%d%dAb ' "$f" "$b"
    done
  done
  printf '\033m70'
  at 13 1; printf '\033pReverse\033q normal \033m25\033pboth\033q plain\033m70'
  at 14 78; printf 'xyz'  # column 80 written again
  at 15 1; printf 'save here\033j'; at 16 40; printf 'elsewhere'; printf '\033k<back'
  at 17 10; printf 'up\033A^\033B\033B\033Dv\033C\033C>\033D\033D\033D<'
  at 18 1; printf '\033m16erase to the end of this line\033Y1/\033K\033m70'
  at 19 1; printf 'kept\033Q\033x3\033y9\033!unknown sequences swallowed\033m9x\033m3Zy\033m70'
  at 20 5; printf '\033m52\033J\033m70rows 20-24 erased in red, not line 25'
  at 25 1; printf '\033m43line 25 status\033m70'
  at 30 1; printf 'no line 30'; at 5 100; printf 'no column 100'
  printf '\a\033H\033m61home\033m70'
  at 24 1; printf 'the last row\n\n'
  printf 'after two scrolls'
  at 24 60; printf '\033x5'
} >"$work/escapes"

# The same, then the console back to power-up and line 25 hidden again.
{
  cat "$work/escapes"
  printf '\033zafter reset\033m35\033pX\033q\033x1'
  at 25 10; printf 'then hidden\033y1'
  at 24 1; printf '\r\nscrolled\033m07\tinverse\033K'
  at 3 3
} >"$work/reset"

# Random streams of every token, seeded.
random_stream() {
  perl -e '
    srand($ARGV[0]);
    my @tokens = ("\ex1", "\ey1", "\ex5", "\ey5", "\eE", "\eH", "\eA", "\eB", "\eC", "\eD", "\eJ", "\eK",
                  "\ej", "\ek", "\ep", "\eq", "\ez", "\em", "\e", "\r", "\n", "\n\n\n", "\b", "\t", "\a",
                  "\x7f", "ab", "0123456789", "7", "Y", "\em07", "\em52", "\em70", "\em3", "Some text.");
    my $s = "";
    for (1 .. 600) {
      if (rand() < 0.25) { $s .= "\eY" . chr(0x1C + int(rand(0x3C - 0x1C + 1))) . chr(0x1C + int(rand(0x74 - 0x1C + 1))); }
      else { $s .= $tokens[int(rand(@tokens))]; }
    }
    print $s;' "$1"
}
for seed in 1 2 3; do random_stream "$seed" >"$work/random$seed"; done

# The pane against the console's cells: prints nothing when they agree, else
# the first difference.
compare() {
  local cells=$1 cols=$2 rows=$3 cursor
  cursor=$(tm display -p -t "$case_name" '#{cursor_x} #{cursor_y} #{cursor_flag}')
  tm capture-pane -e -N -p -t "$case_name" | perl -e '
    my ($cells, $cols, $rows, $cx, $cy, $cflag) = @ARGV;
    open(my $f, "<", $cells) or die "cannot read $cells";
    my ($crow, $ccol, $shown, $line25) = (<$f> =~ /^cursor (\d+) (\d+) shown (\d) line25 (\d)/);
    my (@text, @fg, @bg);
    while (<$f>) {
      chomp;
      my ($t, $fgs, $bgs) = (substr($_, 0, 80), substr($_, 81, 80), substr($_, 162, 80));
      push @text, $t; push @fg, $fgs; push @bg, $bgs;
    }
    # ANSI colour number (bit 0 red, 1 green, 2 blue) to the console digit.
    sub console { my $a = shift; return (($a & 1) << 1) | ((($a >> 1) & 1) << 2) | (($a >> 2) & 1); }
    # Each line of the capture sets the attributes from where the line above
    # left them.
    my @pane;
    my ($fg, $bg) = (7, 0);
    while (my $line = <STDIN>) {
      chomp $line;
      my @row;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @p = split /;/, $1;
          @p = (0) unless @p;
          for my $n (@p) {
            if ($n == 0) { ($fg, $bg) = (7, 0); }
            elsif ($n >= 30 && $n <= 37) { $fg = console($n - 30); }
            elsif ($n >= 40 && $n <= 47) { $bg = console($n - 40); }
            elsif ($n == 39) { $fg = 7; } elsif ($n == 49) { $bg = 0; }
            else { print "an attribute the drawing does not use: $n\n"; exit; }
          }
          next;
        }
        if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next; }
        $line =~ s/^(.)//s;
        push @row, [$1, $fg, $bg];
      }
      push @pane, \@row;
    }
    my $view = $rows < 25 ? $rows : 25;
    my $top = $crow - ($cy + 1) + 1;  # the console row on the pane first row
    if ($top < 1 || $top + $view - 1 > 25) { print "the cursor row $crow is not in view at pane row ", $cy + 1, "\n"; exit; }
    for my $t (1 .. $rows) {
      for my $c (1 .. $cols) {
        my $got = $pane[$t - 1][$c - 1] // [" ", 7, 0];
        my ($ch, $f, $b) = (" ", 7, 0);
        my $r = $top + $t - 1;
        if ($t <= $view && $c <= 80 && ($r < 25 || $line25)) {
          ($ch, $f, $b) = (substr($text[$r - 1], $c - 1, 1), substr($fg[$r - 1], $c - 1, 1), substr($bg[$r - 1], $c - 1, 1));
        }
        my $same = $got->[0] eq $ch && $got->[2] == $b && ($ch eq " " || $got->[1] == $f);
        next if $same;
        print "pane row $t column $c (console row $r): \"$got->[0]\" $got->[1] on $got->[2], the console has \"$ch\" $f on $b\n";
        exit;
      }
    }
    my ($want_x, $want_y) = (($ccol < $cols ? $ccol : $cols) - 1, $crow - $top);
    print "the cursor is at $cx,$cy, not $want_x,$want_y\n" if $cx != $want_x || $cy != $want_y;
    print "the cursor is ", ($cflag ? "shown" : "hidden"), ", the console has it ", ($shown ? "shown" : "hidden"), "\n"
      if $cflag != $shown;
  ' "$cells" "$cols" "$rows" $cursor
}

# Waits until the pane is the same over a fifth of a second.
settle() {
  local i before now
  before=$(tm capture-pane -e -p -t "$case_name")
  for i in $(seq 50); do
    sleep 0.2
    now=$(tm capture-pane -e -p -t "$case_name")
    [ "$now" = "$before" ] && return 0
    before=$now
  done
}

# Runs STREAM in a pane of COLS x ROWS and compares the pane with the cells;
# then, given NEW_COLS and NEW_ROWS, resizes the pane while the program waits
# and compares again.
check() {
  local stream=$1 cols=$2 rows=$3 new_cols=${4:-} new_rows=${5:-} dir
  case_name=$(basename "$stream")-${cols}x$rows${new_cols:+-to-${new_cols}x$new_rows}
  dir=$work/$case_name
  mkdir -p "$dir"
  tm new-session -d -s "$case_name" -x "$cols" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY '$tool' '$stream' '$dir/cells' --display=terminal; echo \$? > '$dir/status'; exec sleep 600" ||
    fail "cannot start tmux"
  local i
  for i in $(seq 100); do
    [ -e "$dir/cells" ] && break
    sleep 0.1
  done
  [ -e "$dir/cells" ] || fail "the program wrote no cells"
  settle
  local difference
  difference=$(compare "$dir/cells" "$cols" "$rows")
  [ -z "$difference" ] || fail "$difference"
  if [ -n "$new_cols" ]; then
    tm resize-window -t "$case_name" -x "$new_cols" -y "$new_rows" || fail "cannot resize the pane"
    settle
    difference=$(compare "$dir/cells" "$new_cols" "$new_rows")
    [ -z "$difference" ] || fail "after the resize to $new_cols x $new_rows: $difference"
  fi
  tm send-keys -t "$case_name" x
  for i in $(seq 100); do
    [ -e "$dir/status" ] && break
    sleep 0.1
  done
  [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "the program did not end with status 0"
  tm kill-session -t "$case_name"
}

for stream in "$work/escapes" "$work/reset" "$work/random1" "$work/random2" "$work/random3"; do
  check "$stream" 80 25
  check "$stream" 100 30
  check "$stream" 60 20
done
# Drawn anew at a resize: smaller, and larger again.
check "$work/escapes" 80 25 70 22
check "$work/reset" 60 20 100 30

echo "terminal_cells_test: all cases passed"
