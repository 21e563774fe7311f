// SPDX-License-Identifier: MIT
// mandelbrot-explorer's graphics start and end: the library's display table.
#include "world/start_display.h"

#include "gfxlib/gd.h"
#include "world/state.h"

namespace world_display {

void wc_start(int16_t display, int16_t variant) {
  // The arguments pass through unchanged; the result is not looked at.
  gd_init_display(display, variant, &world::layer.wc_status);
  world::start_after_init();
}

void wc_end() { gd_close_display(); }

}  // namespace world_display
