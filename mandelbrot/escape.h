// SPDX-License-Identifier: MIT
// The escape-time computations both explorers make for every screen point:
// the plane point of a pixel, the escape count of z <- z^2 + c, and the colour
// bands of the two builds.
#pragma once
#include <cstdint>

#include "platform/real.h"

namespace mandelbrot {

using platform::real;

// The picture's parameters and steps: set once by the main flow, read for every point.
struct Parameters {
  real ACORNER = -2.0;
  real BCORNER = -1.25;
  real SIDE = 2.9;
  real a_step = 0.0;
  real b_step = 0.0;
};

inline constexpr real kColumnDivisor = 640.0;
inline constexpr int16_t kCountLimit = 101;
inline constexpr real kEscapeThreshold = 4.0;

// (n x step) + corner.
real plane_coordinate(int16_t n, real step, real corner);

// Steps of z <- z^2 + c from z = 0 until |z|^2 is no longer below 4.0: 1 to
// 101. An |z|^2 that overflows to infinity (or is NaN) is not below 4.0 and so
// counts as an escape, like any other.
int16_t escape_count(real a, real b);

// Library build: 6 (odd) or 1 (even) up to 50, 2 to 80, 7 to 100, 0 for 101.
constexpr int16_t colour_band_of(int16_t count) {
  int16_t colour = (count % 2 == 0) ? 1 : 6;
  if (count > 50) colour = 2;
  if (count > 80) colour = 7;
  if (count > 100) colour = 0;
  return colour;
}

// The bands of the counts escape_count gives, 0 to kCountLimit, made from the
// rule above when the program is built.
struct ColourBands {
  uint8_t of[kCountLimit + 1];
  constexpr ColourBands() : of() {
    for (int16_t n = 0; n <= kCountLimit; ++n) of[n] = uint8_t(colour_band_of(n));
  }
};
inline constexpr ColourBands kColourBands{};

// Inline: called once per point; a count escape_count gives is looked up.
inline int16_t colour_band(int16_t count) {
  if (uint16_t(count) <= uint16_t(kCountLimit)) [[likely]]
    return kColourBands.of[count];
  return colour_band_of(count);
}

// Direct build: 7 for an even count up to 100, 0 for 101, and no colour for an
// odd count (the point is left unpainted).
inline constexpr int16_t kNoColour = -1;  // refused by the direct build's pixel writer
inline int16_t direct_colour_band(int16_t count) {
  if (count > 100) return 0;
  if (count % 2 == 0) return 7;
  return kNoColour;
}

}  // namespace mandelbrot
