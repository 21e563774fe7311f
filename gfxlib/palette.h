// SPDX-License-Identifier: MIT
// The colour entries of devices that number their colours 0 to N - 1 (N a
// power of two), shared by their drivers: the number is kept as it is, and one
// beyond them is reported with the device's code and kept in its low bits.
// Inline, so that the entries can take one the library knows inline.
#pragma once
#include <cstdint>

#include "gfxlib/state.h"

namespace gfx::palette {

template <uint16_t State::*Field, uint16_t Colours, uint16_t OutOfRange>
inline void set_indexed(uint16_t colour) {
  static_assert(Colours != 0 && (Colours & (Colours - 1)) == 0);
  if (colour >= Colours) g.status = OutOfRange;
  g.*Field = uint16_t(colour & (Colours - 1));
}

// The Z-100's drawing colour, eight colours: the one gd_set_color takes inline
// (the explorers set a colour at every point).
inline constexpr ColourOp kInlineSetColor = set_indexed<&State::colour, 8, GD_Z100_COLOR_RANGE>;

}  // namespace gfx::palette
