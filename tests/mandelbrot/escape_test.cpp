// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mandelbrot/escape.h"

namespace {

using mandelbrot::escape_count;
using mandelbrot::real;

struct CountCase {
  real a, b;
  int16_t count;
};

TEST(EscapeCount, KnownPoints) {
  const CountCase cases[] = {
      {0.0, 0.0, 101},   {2.0, 0.0, 1},     {-2.0, 0.0, 1},  // first r2 exactly 4.0 escapes
      {1.0, 0.0, 2},     {0.5, 0.0, 5},     {0.26, 0.0, 30}, {-0.75, 0.1, 33},
      {-1.0, 0.0, 101},  {0.25, 0.0, 101},  {0.0, 1.0, 101}, {0.3, 0.5, 101},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_count(c.a, c.b), c.count) << c.a << ", " << c.b;
}

TEST(EscapeCount, AnOverflowingOrbitIsAnEscape) {
  // Below the overflow the first r2 is finite and far above 4; above it, r2 is
  // infinite or NaN. Either way the point escapes at once.
  const real inf = std::numeric_limits<real>::infinity();
  const CountCase cases[] = {
      {1.0e154, 0.0, 1},  {0.0, -1.0e154, 1},  // r2 about 1e308, finite
      {1.5e154, 0.0, 1},  {0.0, 2.0e154, 1},   // x*x or y*y overflows to infinity
      {1.0e300, 1.0e300, 1}, {inf, 0.0, 1},
      {std::nan(""), 0.0, 1},                  // NaN is not below 4.0 either
  };
  for (const auto& c : cases) EXPECT_EQ(escape_count(c.a, c.b), c.count) << c.a << ", " << c.b;
}

TEST(ColourBand, LibraryBandEdges) {
  const std::pair<int16_t, int16_t> cases[] = {{1, 6}, {2, 1},  {49, 6}, {50, 1},  {51, 2},
                                               {80, 2}, {81, 7}, {100, 7}, {101, 0}};
  for (const auto& [count, colour] : cases) EXPECT_EQ(mandelbrot::colour_band(count), colour) << count;
}

TEST(ColourBand, DirectBandEdges) {
  const std::pair<int16_t, int16_t> cases[] = {
      {1, mandelbrot::kNoColour}, {99, mandelbrot::kNoColour}, {2, 7}, {100, 7}, {101, 0}};
  for (const auto& [count, colour] : cases)
    EXPECT_EQ(mandelbrot::direct_colour_band(count), colour) << count;
}

TEST(PlaneCoordinate, DefaultSteps) {
  const real side = 2.9;
  const real a_step = side / 640.0;
  EXPECT_EQ(a_step, 0.00453125);
  EXPECT_EQ(mandelbrot::plane_coordinate(1, a_step, -2.0), -1.99546875);
  EXPECT_NEAR(mandelbrot::plane_coordinate(639, a_step, -2.0), 0.8954688, 1e-7);
  const real direct_b = side / 225.0;
  EXPECT_NEAR(direct_b, 0.0128889, 1e-7);
  EXPECT_NEAR(mandelbrot::plane_coordinate(1, direct_b, -1.25), -1.2371111, 1e-7);
  EXPECT_NEAR(mandelbrot::plane_coordinate(199, direct_b, -1.25), 1.3148889, 1e-7);
  const real library_b = side / 240.0;
  EXPECT_NEAR(mandelbrot::plane_coordinate(1, library_b, -1.25), -1.2379167, 1e-7);
  EXPECT_NEAR(mandelbrot::plane_coordinate(239, library_b, -1.25), 1.6379167, 1e-7);
  // One multiplication rounded, then one addition rounded: not a fused operation.
  const real n = 333.0, step = 0.1, corner = -0.3;
  const real product = n * step;
  EXPECT_EQ(mandelbrot::plane_coordinate(333, step, corner), product + corner);
}

}  // namespace
