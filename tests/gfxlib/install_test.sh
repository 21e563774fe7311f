#!/bin/sh
# Installs the library package from a build tree into a temporary prefix,
# builds an outside program against the installed package in a temporary
# folder, runs it headless and checks the planes and statuses it reports.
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

"$work/build/outside" --display=none --dump-video "$work/video" </dev/null >"$work/console" 2>"$work/statuses"

fail=0
expect_text() {  # what, expected, actual file
  if [ "$(cat "$3")" != "$2" ]; then
    echo "$1: expected"; printf '%s\n' "$2"; echo "got"; cat "$3"; fail=1
  fi
}
expect_text statuses "gd_init_default 00
gd_set_color 00
gd_plot 00
gd_set_color 28
gd_plot 0C
gd_line_to 00
gd_close 00" "$work/statuses"
printf '\033x5\033z\033m70\033E' >"$work/console.expected"
cmp -s "$work/console" "$work/console.expected" || { echo "console bytes differ"; od -c "$work/console"; fail=1; }

# The dump: planes C000h, D000h, E000h, 65536 bytes each.
byte() { od -An -tx1 -j "$1" -N 1 "$work/video" | tr -d ' \n'; }
expect_byte() {  # plane index, offset, value
  got=$(byte $(( $1 * 65536 + $2 )))
  [ "$got" = "$3" ] || { echo "plane $1 offset $2: expected $3, got $got"; fail=1; }
}
[ "$(wc -c <"$work/video")" -eq 196608 ] || { echo "dump size"; fail=1; }
expect_byte 0 30592 80  # (0, 0) colour 5: C000h and D000h
expect_byte 1 30592 80
expect_byte 2 30592 00
expect_byte 0 17871 01  # (639, 100) colour 1: C000h
expect_byte 1 29952 60  # (1, 5) and (2, 5) colour 6: D000h and E000h
expect_byte 2 29952 60
expect_byte 1 29824 18  # (3, 6) and (4, 6)
expect_byte 2 29824 18
nonzero=$(od -An -tx1 -v "$work/video" | tr -s ' ' '\n' | grep -c -v -e '^00$' -e '^$' || true)
[ "$nonzero" -eq 7 ] || { echo "expected 7 nonzero bytes in the planes, got $nonzero"; fail=1; }
exit $fail
