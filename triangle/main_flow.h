// SPDX-License-Identifier: MIT
// sierpinski-triangle's main flow: banner, a seed from the time the user took
// to press a key, then the chaos game through the plotting layer and the
// graphics library on the Z-100 in 640 x 480 interlaced.
#pragma once
#include <cstdint>

#include "platform/real.h"

namespace triangle {

using platform::real;

// Map k sends (x, y) to (a[k]x + b[k]y + e[k], c[k]x + d[k]y + f[k]).
struct MapTable {
  real a[3], b[3], c[3], d[3], e[3], f[3];
};
inline constexpr MapTable kMaps = {
    {0.5, 0.5, 0.5},   // a
    {0.0, 0.0, 0.0},   // b
    {0.0, 0.0, 0.0},   // c
    {0.5, 0.5, 0.5},   // d
    {1.0, 1.0, 50.0},  // e
    {1.0, 50.0, 50.0}, // f
};

// World point to pixel: column 90 + 2x, row 50 + 2y.
inline constexpr real kPixelScale = 2.0;
inline constexpr real kRowOffset = 50.0;
inline constexpr real kColumnOffset = 90.0;

inline constexpr int32_t kSteps = 50'000;
inline constexpr int32_t kWarmUp = 10;  // steps that move the point without drawing it
inline constexpr int kStopStatus = 1;   // the stop key ends the program with this

// Z-100, 640 x 480 interlaced, from the library's built-in blocks.
inline constexpr int16_t kDevice = 1;
inline constexpr int16_t kVariant = 1;
inline constexpr int16_t kInterlace = 1;

// A map number 0..2, each with probability one third: draws of 30,000 and
// more are drawn again.
int16_t choose_map();

// Takes a waiting key, if any; z or Z ends graphics and the program at once.
void check_stop_key();

// The whole program; returns 0 after a complete run.
int main_flow();

}  // namespace triangle
