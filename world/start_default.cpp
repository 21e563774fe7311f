// SPDX-License-Identifier: MIT
// sierpinski-triangle's graphics start and end: the library's built-in
// default blocks.
#include "world/start_default.h"

#include "gfxlib/gd.h"
#include "world/state.h"

namespace world_default {

void wc_start(int16_t device, int16_t variant, int16_t interlace) {
  // The arguments pass through unchanged; the result is not looked at.
  gd_init_default(device, variant, interlace, &world::layer.wc_status);
  world::start_after_init();
}

void wc_end() { gd_close_default(); }

}  // namespace world_default
