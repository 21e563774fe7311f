// SPDX-License-Identifier: MIT
#pragma once
#include "direct/video.h"
#include "mandelbrot/picture.h"

namespace direct {

inline constexpr double kRowDivisor = 225.0;
inline constexpr int kLastColumn = 639;
inline constexpr int kLastRow = 199;
// Rows count down from scan line kRowBias of the console's 25 lines of 9.
inline constexpr mandelbrot::ScreenMap kScreen{kRowDivisor, false, kRowBias, 640, 225};

// The whole program: banner, dialogue, the 639 x 199 picture, the end text.
int main_flow();

}  // namespace direct
