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
// Inline: called once per point.
inline int16_t colour_band(int16_t count) {
  int16_t colour = (count % 2 == 0) ? 1 : 6;
  if (count > 50) colour = 2;
  if (count > 80) colour = 7;
  if (count > 100) colour = 0;
  return colour;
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
