#!/bin/sh
# SPDX-License-Identifier: MIT
# The C example draws, on each device, the picture installed beside it
# (examples/c/draw-devices-DEVICE.png), which a build of it against the
# installed library must draw too (debian/tests/example c). After a change
# that moves a pixel of it, write them again:
#   for d in z100 bios cga cga400 ega; do
#     build/bin/draw-devices $d --display=none --screenshot=examples/c/draw-devices-$d.png </dev/null
#   done
set -eu
program=$1 pictures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for device in z100 bios cga cga400 ega; do
  "$program" "$device" --display=none --screenshot="$work/$device.png" </dev/null >/dev/null ||
    { echo "$device: exit status $?"; fail=1; continue; }
  cmp -s "$work/$device.png" "$pictures/draw-devices-$device.png" ||
    { echo "$device: the picture differs from draw-devices-$device.png"; fail=1; }
done
# A device it does not know is refused in one line.
if "$program" tv --display=none </dev/null >/dev/null 2>"$work/err"; then
  echo "an unknown device was not refused"; fail=1
fi
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "the refusal is not one line:"; cat "$work/err"; fail=1; }
exit $fail
