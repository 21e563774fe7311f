// SPDX-License-Identifier: MIT
// mandelbrot-explorer's graphics start and end: the library's display table.
#include "gfxlib/gd.h"
#include "world/state.h"
#include "world/world.h"

void wc_start_display(int16_t display, int16_t variant) {
  // The arguments pass through unchanged; the result is not looked at.
  gd_init_display(display, variant, &world::layer.wc_status);
  world::start_after_init();
}

void wc_end_display() { gd_close_display(); }
