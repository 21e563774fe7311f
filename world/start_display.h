// SPDX-License-Identifier: MIT
// Graphics start and end through the library's display table, as
// mandelbrot-explorer uses them.
#pragma once
#include <cstdint>

namespace world_display {

// gd_init_display(display, variant), then the layer's defaults: the device
// space 0..3999 by 0..2999 over the whole device as viewport and window,
// absolute positions, clipping on, the library's current point at (0, 0).
void wc_start(int16_t display, int16_t variant);
// gd_close_display; the layer's state stays as it is.
void wc_end();

}  // namespace world_display
