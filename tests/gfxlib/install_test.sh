#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the library package from a build tree into a temporary prefix,
# builds an outside program against the installed package in a temporary
# folder, runs it headless on the Z-100, the CGA and the EGA, and checks the
# video memory dumped and the statuses it reports.
# Arguments: cmake, the build tree, the outside program's source folder, and
# the tree's compiler flags (a sanitizer build's libraries need them to link).
set -eu
cmake=$1 build=$2 source=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --component z100gfx --prefix "$work/prefix" >/dev/null
cp -R "$source" "$work/src"
"$cmake" -S "$work/src" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$flags" >/dev/null
"$cmake" --build "$work/build" >/dev/null

fail=0
run() {  # device
  "$work/build/outside" "$1" --display=none --dump-video "$work/video" </dev/null >"$work/console" 2>"$work/statuses" || {
    echo "$1: exit status $?"; fail=1; }
}
expect_text() {  # what, expected, actual file
  if [ "$(cat "$3")" != "$2" ]; then
    echo "$1: expected"; printf '%s\n' "$2"; echo "got"; cat "$3"; fail=1
  fi
}
byte() { od -An -tx1 -j "$1" -N 1 "$work/video" | tr -d ' \n'; }
expect_byte() {  # offset in the dump, value
  got=$(byte "$1")
  [ "$got" = "$2" ] || { echo "$device: dump offset $1: expected $2, got $got"; fail=1; }
}
expect_dump() {  # size, number of nonzero bytes
  [ "$(wc -c <"$work/video")" -eq "$1" ] || { echo "$device: dump size"; fail=1; }
  nonzero=$(od -An -tx1 -v "$work/video" | tr -s ' ' '\n' | grep -c -v -e '^00$' -e '^$' || true)
  [ "$nonzero" -eq "$2" ] || { echo "$device: expected $2 nonzero bytes in the dump, got $nonzero"; fail=1; }
}

# The Z-100: planes C000h, D000h, E000h, 65536 bytes each.
device=z100
run z100
expect_text "z100 statuses" "gd_init_default 00
gd_set_color 00
gd_plot 00
gd_set_color 28
gd_plot 0C
gd_line_to 00
gd_close 00" "$work/statuses"
printf '\033x5\033z\033m70\033E' >"$work/console.expected"
cmp -s "$work/console" "$work/console.expected" || { echo "console bytes differ"; od -c "$work/console"; fail=1; }
expect_dump 196608 7
expect_byte 30592 80                # (0, 0) colour 5: C000h and D000h
expect_byte $(( 65536 + 30592 )) 80
expect_byte $(( 131072 + 30592 )) 00
expect_byte 17871 01                # (639, 100) colour 1: C000h
expect_byte $(( 65536 + 29952 )) 60   # (1, 5) and (2, 5) colour 6: D000h and E000h
expect_byte $(( 131072 + 29952 )) 60
expect_byte $(( 65536 + 29824 )) 18   # (3, 6) and (4, 6)
expect_byte $(( 131072 + 29824 )) 18

# The CGA in 320 x 200: its 16 KiB, odd rows from 2000h, two bits a pixel.
device=cga
run cga
expect_text "cga statuses" "gd_init_default 00
gd_set_color 00
gd_plot 00
gd_set_color 0A
gd_plot 0C
gd_line_to 00
gd_close_default 00" "$work/statuses"
[ ! -s "$work/console" ] || { echo "cga: console bytes"; od -c "$work/console"; fail=1; }
expect_dump 16384 5
expect_byte $(( 8192 + 99 * 80 )) c0  # (0, 0) colour 3, row 199
expect_byte $(( 8192 + 49 * 80 + 79 )) 02  # (319, 100) colour 2, row 99
expect_byte $(( 97 * 80 )) 14         # (1, 5) and (2, 5) colour 1, row 194
expect_byte $(( 8192 + 96 * 80 )) 01  # (3, 6), row 193
expect_byte $(( 8192 + 96 * 80 + 1 )) 40  # (4, 6)

# The EGA: four planes of 64 KiB in plane order, rows of 80 bytes.
device=ega
run ega
expect_text "ega statuses" "gd_init_display 00
gd_set_color 00
gd_plot 00
gd_set_color 43
gd_plot 0C
gd_line_to 00
gd_close_display 00" "$work/statuses"
expect_dump 262144 7
expect_byte $(( 2 * 65536 + 349 * 80 )) 80  # (0, 0) colour 12: planes 2 and 3
expect_byte $(( 3 * 65536 + 349 * 80 )) 80
expect_byte $(( 249 * 80 + 79 )) 01         # (639, 100) colour 1: plane 0
expect_byte $(( 65536 + 344 * 80 )) 60      # (1, 5) and (2, 5) colour 6: planes 1 and 2
expect_byte $(( 2 * 65536 + 344 * 80 )) 60
expect_byte $(( 65536 + 343 * 80 )) 18      # (3, 6) and (4, 6)
expect_byte $(( 2 * 65536 + 343 * 80 )) 18
exit $fail
