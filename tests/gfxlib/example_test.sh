#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs gfx-example headless as a user would: every mode in turn, each mode on
# its own, the stop key, and a mode it does not know. Checks the exit status,
# the console bytes, and that the dump of the display shown at the capture
# holds the frame's corner pixel (0, 0) where that adapter keeps it. The
# modes are the program's own (its list, examples/modes.h, named in the error
# for a mode it does not know); the bash completion, the manual page and
# examples/README.md must name exactly those, in that order.
# Arguments: the program and the source tree.
set -eu
example=$1 root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
z100_text='\033x5\033z\033m70\033E'

# mode ('' for all), keys, expected console bytes (printf format), dump size,
# offset and mask of the corner pixel in the dump (each plane of a planar dump)
check() {
  mode=$1 keys=$2 console=$3 size=$4 offset=$5 mask=$6
  "$example" $mode --display=none ${keys:+--keys "$keys"} --dump-video "$work/video" </dev/null >"$work/console" || {
    echo "mode '$mode': exit status $?"; fail=1; }
  printf "$console" >"$work/expected"
  cmp -s "$work/console" "$work/expected" || { echo "mode '$mode': console bytes"; od -c "$work/console"; fail=1; }
  got_size=$(wc -c <"$work/video")
  [ "$got_size" -eq "$size" ] || { echo "mode '$mode': dump of $got_size bytes, expected $size"; fail=1; return; }
  planes=1
  case $size in 196608) planes=3 ;; 262144) planes=4 ;; esac
  plane=0
  while [ $plane -lt $planes ]; do
    got=$(od -An -tx1 -j $(( plane * 65536 + offset )) -N 1 "$work/video" | tr -d ' \n')
    [ $(( 0x$got & mask )) -eq $mask ] || { echo "mode '$mode': plane $plane lacks the corner pixel ($got)"; fail=1; }
    plane=$(( plane + 1 ))
  done
}

# Every mode in turn; the capture is the first card's (the Z-100 in 640 x 240).
check "" "" "$z100_text$z100_text" 196608 $(( 239 * 128 )) 128
check "" "z" "$z100_text" 196608 $(( 239 * 128 )) 128

if "$example" cga-999 --display=none </dev/null >"$work/console" 2>"$work/error"; then
  echo "an unknown mode ran"; fail=1
else
  status=$?
  [ $status -eq 2 ] || { echo "unknown mode: exit status $status"; fail=1; }
  grep -q "unknown mode 'cga-999'" "$work/error" || { echo "unknown mode: message"; cat "$work/error"; fail=1; }
fi
modes=$(sed -n "s/^gfx-example: unknown mode 'cga-999': use //p" "$work/error")
[ -n "$modes" ] || { echo "the program names no modes"; exit 1; }

# Each mode on its own.
for mode in $modes; do
  case $mode in
    z100-240) check $mode "" "$z100_text" 196608 $(( 239 * 128 )) 128 ;;
    z100-480) check $mode "" "$z100_text" 196608 $(( 479 * 128 )) 128 ;;
    # CGA row 199 is odd: offset 2000h + 99 x 80.
    cga-320 | bios-4) check $mode "" "" 16384 $(( 8192 + 99 * 80 )) 192 ;;
    cga-640) check $mode "" "" 16384 $(( 8192 + 99 * 80 )) 128 ;;
    # 400-line row 399: bank 4000h, 99 rows of 160 bytes in.
    cga-400) check $mode "" "" 65536 $(( 16384 + 99 * 160 )) 192 ;;
    # EGA row 349: frame colour 15, in all four planes.
    ega | bios-10h) check $mode "" "" 262144 $(( 349 * 80 )) 128 ;;
    *) echo "mode '$mode': no expectations here"; fail=1 ;;
  esac
done

# The same modes where the user reads of them.
same() {  # what, the modes it names
  [ "$(echo $2)" = "$(echo $modes)" ] || { echo "$1 names the modes '$(echo $2)', the program '$(echo $modes)'"; fail=1; }
}
# The completion's word list for gfx-example's mode: the one holding the first mode.
first=${modes%% *}
same "the completion" "$(sed -n "s/.*compgen -W '\([^']*\b$first\b[^']*\)'.*/\1/p" "$root/dist/z100-fractals.bash")"
# The manual page: the .TP entries of its mode list, from "one of" to the next .PP.
same "gfx-example.1" "$(sed -n '/^one of$/,/^\.PP/{/^\.TP/{n;p}}' "$root/dist/man/gfx-example.1.in" |
  sed 's/^\.BR* //; s/ *"[^"]*" */ /g; s/\\-/-/g')"
# examples/README.md: the first column of its table of modes.
same "examples/README.md" "$(sed -n 's/^| `\([^`]*\)` | .*/\1/p' "$root/examples/README.md")"
exit $fail
