// SPDX-License-Identifier: MIT
// Making a target the current point, as move does and plot before it draws.
// Private to the library.
#pragma once
#include <cstdint>

#include "gfxlib/onebit.h"
#include "gfxlib/state.h"

namespace gfx {

// The row length whose shared locate the entries know inline: the Z-100's
// planes, 128 bytes a row.
inline constexpr uint16_t kInlineRowBytes = 128;

// The current point's address through the table's locate; where that is the
// shared one of kInlineRowBytes rows, the same code inline: a plot then makes
// one call through the table, its writer's, not two.
inline void locate_current() {
  if (g.driver.locate == onebit::locate_rows<kInlineRowBytes>) [[likely]]
    onebit::locate_rows<kInlineRowBytes>();
  else
    g.driver.locate();
}

// Makes the clamped target the current point and gives it its address.
inline void set_current_point(int16_t x, int16_t y, uint16_t x_clamped, uint16_t y_clamped) {
  const Point p = clamp_point(x, y, x_clamped, y_clamped);
  g.x = p.x;
  g.y = p.y;
  locate_current();
}

}  // namespace gfx
