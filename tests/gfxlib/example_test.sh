#!/bin/sh
# Runs gfx-example headless as a user would: both pictures, then one of each
# picked with --keys; checks its exit status and console bytes, and that the
# captured picture has the white frame's corner pixel (0, 0) in all planes.
set -eu
example=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # keys, expected console bytes (printf format)
  "$example" --display=none ${1:+--keys "$1"} --dump-video "$work/video" </dev/null >"$work/console" || {
    echo "keys '$1': exit status $?"; fail=1; }
  printf "$2" >"$work/expected"
  cmp -s "$work/console" "$work/expected" || { echo "keys '$1': console bytes"; od -c "$work/console"; fail=1; }
  height=$3
  offset=$(( (height - 1) * 128 ))
  for plane in 0 1 2; do
    got=$(od -An -tx1 -j $(( plane * 65536 + offset )) -N 1 "$work/video" | tr -d ' \n')
    [ $(( 0x$got & 0x80 )) -ne 0 ] || { echo "keys '$1': plane $plane lacks the corner pixel"; fail=1; }
  done
}
check "" '\033x5\033x5\033z\033m70\033E' 240
check "1" '\033x5\033z\033m70\033E' 240
check "2" '\033x5\033z\033m70\033E' 480
exit $fail
