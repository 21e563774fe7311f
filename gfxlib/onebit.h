// SPDX-License-Identifier: MIT
// Positions and horizontal steps for one-bit-per-pixel layouts (the leftmost
// pixel in bit 7), shared by the drivers whose rows hold eight pixels to a
// byte. Inline, so that a driver that adds to one (the EGA writes its bit mask)
// pays no call, and so that the entries can take one the library knows inline.
#pragma once
#include <cstdint>

#include "gfxlib/state.h"

namespace gfx::onebit {

// The current point's address where the rows lie `RowBytes` apart, the top row
// (y = height - 1) first: row r = height - 1 - y starts at r * RowBytes.
template <uint16_t RowBytes>
inline void locate_rows() {
  g.mask = uint8_t(0x80u >> (g.x & 7));
  g.offset = uint16_t((g.driver.height - 1 - g.y) * RowBytes + (g.x >> 3));
}

// The steps move a position: as table entries the state's current point, and
// in a line's run a copy of it that the line carries in registers.

// y + 1 in that layout: the address one row up the screen.
template <uint16_t RowBytes, class Position>
inline void step_up_rows_of(Position& p) {
  p.offset = uint16_t(p.offset - RowBytes);
  p.y = uint16_t(p.y + 1);
}
template <uint16_t RowBytes>
inline void step_up_rows() { step_up_rows_of<RowBytes>(g); }

// y - 1: the address one row down.
template <uint16_t RowBytes, class Position>
inline void step_down_rows_of(Position& p) {
  p.offset = uint16_t(p.offset + RowBytes);
  p.y = uint16_t(p.y - 1);
}
template <uint16_t RowBytes>
inline void step_down_rows() { step_down_rows_of<RowBytes>(g); }

// x + 1: the mask moves one bit right; leaving bit 0 it comes back in bit 7
// and the offset moves to the next byte.
template <class Position>
inline void step_right_of(Position& p) {
  const uint8_t m = p.mask;
  p.mask = uint8_t(m >> 1 | m << 7);
  if (m & 0x01) p.offset = uint16_t(p.offset + 1);
  p.x = uint16_t(p.x + 1);
}
inline void step_right() { step_right_of(g); }

// x - 1: the mask moves one bit left; leaving bit 7 it comes back in bit 0
// and the offset moves to the previous byte.
template <class Position>
inline void step_left_of(Position& p) {
  const uint8_t m = p.mask;
  p.mask = uint8_t(m << 1 | m >> 7);
  if (m & 0x80) p.offset = uint16_t(p.offset - 1);
  p.x = uint16_t(p.x - 1);
}
inline void step_left() { step_left_of(g); }

}  // namespace gfx::onebit
