#!/bin/sh
# SPDX-License-Identifier: MIT
# The driver table's contract, as the compiler holds it: a table that names
# only the Required slots of gfxlib/driver.h compiles (every other slot has the
# frame's default), and a table that leaves out any one of them does not.
# Arguments: the C++ compiler and the source tree.
set -eu
cxx=$1 root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

slots=$(sed -n 's/^ *Required<[A-Za-z0-9_]*> \([a-z_0-9]*\);.*/\1/p' "$root/gfxlib/driver.h")
[ -n "$slots" ] || { echo "no Required slot found in gfxlib/driver.h"; exit 1; }

# A table with every slot in $slots but the one named (none: all of them).
table() {
  {
    echo '#include "gfxlib/driver.h"'
    echo 'namespace {'
    echo 'void op() {}'
    echo 'void colour(uint16_t) {}'
    echo 'constexpr gfx::gd_driver kTable = {'
    for named in $slots; do
      [ "$named" = "$1" ] && continue
      case $named in
        width | height) echo "    .$named = 1," ;;
        set_color | set_background) echo "    .$named = colour," ;;
        *) echo "    .$named = op," ;;
      esac
    done
    echo '};'
    echo '}  // namespace'
    echo 'int main() { return kTable.width; }'
  } >"$work/table.cpp"
}
compiles() { "$cxx" -std=c++20 -fsyntax-only -I"$root" "$work/table.cpp" 2>"$work/errors"; }

fail=0
table ""
compiles || { echo "a table of the Required slots alone does not compile:"; cat "$work/errors"; fail=1; }
for slot in $slots; do
  table "$slot"
  if compiles; then
    echo "a table without its '$slot' slot compiles"; fail=1
  fi
done
exit $fail
