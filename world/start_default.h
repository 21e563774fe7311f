// SPDX-License-Identifier: MIT
// Graphics start and end through the library's built-in default blocks, as
// sierpinski-triangle uses them.
#pragma once
#include <cstdint>

namespace world_default {

// gd_init_default(device, variant, interlace), then the layer's defaults: the
// device space 0..3999 by 0..2999 over the whole device as viewport and
// window, absolute positions, clipping on, the library's current point at (0, 0).
void wc_start(int16_t device, int16_t variant, int16_t interlace);
// gd_close_default; the layer's state stays as it is.
void wc_end();

}  // namespace world_default
