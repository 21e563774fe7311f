// SPDX-License-Identifier: MIT
// The world-coordinate plotting layer: a device space, a viewport and a world
// window in `real`, the mapping of world points to device columns and rows, a
// current world position, and the colour and clear operations. Starting and
// ending graphics differ by deliverable: world/start_display.h and
// world/start_default.h.
//
// Rectangles are (x1, x2, y1, y2): first and second bound on the column axis,
// then on the row axis. A "first" bound need not be the smaller one.
#pragma once
#include <cstdint>

#include "platform/real.h"

// Stores the device space and its extents; the mapping stays as it was until
// the next wc_set_viewport or wc_set_window.
void wc_set_device_space(platform::real x1, platform::real x2, platform::real y1, platform::real y2);
// Store the viewport (in device-space units) or the world window, then
// recompute the scales and origins of the mapping.
void wc_set_viewport(platform::real x1, platform::real x2, platform::real y1, platform::real y2);
void wc_set_window(platform::real x1, platform::real x2, platform::real y1, platform::real y2);

// World x to device column, world y to device row: truncated toward zero, then
// the low 16 bits (NaN, infinity and out of range give 80000000h, so 0).
int16_t wc_map_x(platform::real x);
int16_t wc_map_y(platform::real y);

// Positions given to a move: absolute, or offsets from the current position.
void wc_set_absolute();
void wc_set_relative();
// From now on a move outside the window does not reach the library.
void wc_clip_on();

// Sets or advances the current position.
void wc_update_position(platform::real x, platform::real y);
// Updates the position, then, unless clipping keeps it out, moves the
// library's current point to its device position.
void wc_move(platform::real x, platform::real y);

// Clears the screen, moves to the world origin, then selects relative positions.
void wc_reset();
// The library's drawing colour; the library's clear. Nothing else.
void wc_set_color(int16_t colour);
void wc_clear();
