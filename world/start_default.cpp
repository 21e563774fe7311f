// SPDX-License-Identifier: MIT
// sierpinski-triangle's graphics start and end: the library's built-in
// default blocks.
#include "gfxlib/gd.h"
#include "world/state.h"
#include "world/world.h"

void wc_start_default(int16_t device, int16_t variant, int16_t interlace) {
  // The arguments pass through unchanged; the result is not looked at.
  gd_init_default(device, variant, interlace, &world::layer.wc_status);
  world::start_after_init();
}

void wc_end_default() { gd_close_default(); }
