// SPDX-License-Identifier: MIT
// Positions and horizontal steps for one-bit-per-pixel layouts (the leftmost
// pixel in bit 7), shared by the drivers whose rows hold eight pixels to a
// byte. Inline, so that a driver that adds to one (the EGA writes its bit mask)
// pays no call.
#pragma once
#include <cstdint>

#include "gfxlib/state.h"

namespace gfx::onebit {

// The current point's address where `Rows` rows lie `RowBytes` apart, the top
// row (y = Rows - 1) first: row r = Rows - 1 - y starts at r * RowBytes.
template <uint16_t RowBytes, uint16_t Rows>
inline void locate_rows() {
  gd_state.mask = uint8_t(0x80u >> (gd_state.x & 7));
  gd_state.offset = uint16_t((Rows - 1 - gd_state.y) * RowBytes + (gd_state.x >> 3));
}

// y + 1 in that layout: the address one row up the screen.
template <uint16_t RowBytes>
inline void step_up_rows() {
  gd_state.offset = uint16_t(gd_state.offset - RowBytes);
  gd_state.y = uint16_t(gd_state.y + 1);
}

// y - 1: the address one row down.
template <uint16_t RowBytes>
inline void step_down_rows() {
  gd_state.offset = uint16_t(gd_state.offset + RowBytes);
  gd_state.y = uint16_t(gd_state.y - 1);
}

// x + 1: the mask moves one bit right; leaving bit 0 it comes back in bit 7
// and the offset moves to the next byte.
inline void step_right() {
  const uint8_t m = gd_state.mask;
  gd_state.mask = uint8_t(m >> 1 | m << 7);
  if (m & 0x01) gd_state.offset = uint16_t(gd_state.offset + 1);
  gd_state.x = uint16_t(gd_state.x + 1);
}

// x - 1: the mask moves one bit left; leaving bit 7 it comes back in bit 0
// and the offset moves to the previous byte.
inline void step_left() {
  const uint8_t m = gd_state.mask;
  gd_state.mask = uint8_t(m << 1 | m >> 7);
  if (m & 0x80) gd_state.offset = uint16_t(gd_state.offset - 1);
  gd_state.x = uint16_t(gd_state.x - 1);
}

}  // namespace gfx::onebit
