// SPDX-License-Identifier: MIT
// The colour entries of devices that number their colours 0 to N - 1 (N a
// power of two), shared by their drivers: the number is kept as it is, and one
// beyond them is reported with the device's code and kept in its low bits.
#pragma once
#include <cstdint>

#include "gfxlib/state.h"

namespace gfx::palette {

template <uint16_t State::*Field, uint16_t Colours, uint16_t OutOfRange>
inline void set_indexed(uint16_t colour) {
  static_assert(Colours != 0 && (Colours & (Colours - 1)) == 0);
  if (colour >= Colours) gd_state.status = OutOfRange;
  gd_state.*Field = uint16_t(colour & (Colours - 1));
}

}  // namespace gfx::palette
