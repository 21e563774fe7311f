// SPDX-License-Identifier: MIT
// The choices that write modes 1, 2, 4 and 5 make before a pixel is written,
// shared by every driver: the writers of a driver are its own (how a pixel
// takes a colour or is inverted), the choice between them is the library's.
#pragma once
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/state.h"

namespace gfx::modes {

// Rotates the line style left by one; the bit that leaves bit 15 decides.
inline bool next_style_bit() {
  const uint16_t style = gd_state.line_style;
  gd_state.line_style = uint16_t(style << 1 | style >> 15);
  return (style & 0x8000) != 0;
}

// Pattern row y mod 16, bit 8000h >> (x mod 16): bit 15 is the leftmost
// column of a 16-column cell, row 0 the bottom row of a 16-row cell.
inline bool pattern_bit() { return (gd_state.pattern[gd_state.y & 15] & (0x8000u >> (gd_state.x & 15))) != 0; }

// The writers test bit 0 of the opaque flag.
inline bool opaque() { return (gd_state.opaque & 1) != 0; }

// A styled writer: the next style bit 1 runs `Put`; 0 runs `Background` when
// the opaque flag is set, else leaves the pixel alone.
template <Op Put, Op Background>
Z100_NEVER_YIELDS void styled() {
  if (next_style_bit())
    Put();
  else if (opaque())
    Background();
}

// A patterned writer: the pixel's pattern bit chooses as the style bit does.
template <Op Put, Op Background>
Z100_NEVER_YIELDS void patterned() {
  if (pattern_bit())
    Put();
  else if (opaque())
    Background();
}

}  // namespace gfx::modes
