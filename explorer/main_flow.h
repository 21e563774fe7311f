// SPDX-License-Identifier: MIT
// mandelbrot-explorer's main flow: the direct build's banner and dialogue,
// then the picture through the plotting layer and the graphics library.
#pragma once
#include <cstdint>

#include "mandelbrot/picture.h"

namespace explorer {

inline constexpr double kRowDivisor = 240.0;
inline constexpr int16_t kLastColumn = 639;
inline constexpr int16_t kLastRow = 239;
// Rows count up from the bottom line of the 640 x 240 screen.
inline constexpr mandelbrot::ScreenMap kScreen{kRowDivisor, true, kLastRow, 640, 240};
// The Z-100 in 640 x 240, from the library's display table.
inline constexpr int16_t kDisplay = 2;
inline constexpr int16_t kDisplayVariant = 1;
inline constexpr int kStopStatus = 1;  // the stop key ends the program with this

// The whole program: banner, dialogue, the 639 x 239 picture, two key waits.
// Returns 0 after a complete picture; the stop key exits with kStopStatus.
int main_flow();

}  // namespace explorer
