// SPDX-License-Identifier: MIT
// The direct build's own screen work: its three-plane pixel writer, the video
// control port around the picture, and the console escapes it sends.
#pragma once
#include <cstdint>

namespace direct {

// Row r of plot_point is painted on scan line r + kRowBias.
inline constexpr int kRowBias = 8;

// Paints one pixel in all three planes: colour bit 0 in C000h, bit 1 in D000h,
// bit 2 in E000h. Row r lands on scan line r + 8 of the console's layout (rows
// count down from the top). Returns 1 when painted, 0 when refused (a colour
// above 7, a column above 639 or a row above 207, each after bit 15 is cleared).
// The first call, before it looks at its arguments, switches the video on
// (78h to port D8h) and builds the row table.
int16_t plot_point(int16_t column, int16_t row, int16_t colour);

// The video control port back to 08h, the console's own state.
void end_picture();

// ESC E: clear the screen, cursor home.
void clear_screen();
// ESC x 1: line 25 on.
void enable_line_25();
// ESC Y 8 blank, then a line break: the cursor to line 25, column 1.
void write_end_text();

}  // namespace direct
