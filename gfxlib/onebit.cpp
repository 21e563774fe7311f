/*
 * Steps the current point one pixel sideways by rotating its mask, without checking for the row's
 * end.
 */
#include "gfxlib/onebit.h"

#include "gfxlib/state.h"

namespace gfx::onebit {

void step_right() {
  const uint8_t m = g.mask;
  g.mask = uint8_t(m >> 1 | m << 7);
  // Tests the mask before rotation: from x = 7, 01h becomes 80h in the next byte.
  if (m & 0x01) g.offset = uint16_t(g.offset + 1);
  g.x = uint16_t(g.x + 1);
}

void step_left() {
  const uint8_t m = g.mask;
  g.mask = uint8_t(m << 1 | m >> 7);
  // From x = 8, 80h becomes 01h, one byte back.
  if (m & 0x80) g.offset = uint16_t(g.offset - 1);
  g.x = uint16_t(g.x - 1);
}

}  // namespace gfx::onebit
