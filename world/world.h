// SPDX-License-Identifier: MIT
// The world-coordinate plotting layer: a device space, a viewport and a world
// window in doubles, the mapping of world points to device columns and rows, a
// current world position, the colour and clear operations, and the two ways
// of starting and ending graphics: through the library's display table
// (start_display.cpp, as mandelbrot-explorer does) or its built-in default
// blocks (start_default.cpp, as sierpinski-triangle does), each in a file of
// its own so that a program links the one it uses.
//
// Rectangles are (x1, x2, y1, y2): first and second bound on the column axis,
// then on the row axis. A "first" bound need not be the smaller one.
//
// Installed as <z100gfx/world.h>, for C (C99 on) and C++ alike: the entries
// have C linkage.
// A guard by name, not #pragma once: the same header is reached as itself
// and as its copy under include/z100gfx/ in the build folder.
#ifndef Z100GFX_WORLD_H
#define Z100GFX_WORLD_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// gd_init_display(display, variant), or gd_init_default(device, variant,
// interlace), registering the layer's own status word; then the layer's
// defaults: the device space 0..3999 by 0..2999 over the whole device as
// viewport and window, absolute positions, clipping on, the library's current
// point at (0, 0).
void wc_start_display(int16_t display, int16_t variant);
void wc_start_default(int16_t device, int16_t variant, int16_t interlace);
// gd_close_display or gd_close_default; the layer's state stays as it is.
void wc_end_display(void);
void wc_end_default(void);

// Stores the device space and its extents; the mapping stays as it was until
// the next wc_set_viewport or wc_set_window.
void wc_set_device_space(double x1, double x2, double y1, double y2);
// Store the viewport (in device-space units) or the world window, then
// recompute the scales and origins of the mapping.
void wc_set_viewport(double x1, double x2, double y1, double y2);
void wc_set_window(double x1, double x2, double y1, double y2);

// World x to device column, world y to device row: truncated toward zero, then
// the low 16 bits (NaN, infinity and out of range give 80000000h, so 0).
int16_t wc_map_x(double x);
int16_t wc_map_y(double y);

// Positions given to a move: absolute, or offsets from the current position.
void wc_set_absolute(void);
void wc_set_relative(void);
// From now on a move outside the window does not reach the library.
void wc_clip_on(void);

// Sets or advances the current position.
void wc_update_position(double x, double y);
// Updates the position, then, unless clipping keeps it out, moves the
// library's current point to its device position.
void wc_move(double x, double y);

// Clears the screen, moves to the world origin, then selects relative positions.
void wc_reset(void);
// The library's drawing colour; the library's clear. Nothing else.
void wc_set_color(int16_t colour);
void wc_clear(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // Z100GFX_WORLD_H
