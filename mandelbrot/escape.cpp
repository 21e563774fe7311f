// SPDX-License-Identifier: MIT
#include "mandelbrot/escape.h"

namespace mandelbrot {

real plane_coordinate(int16_t n, real step, real corner) {
  const real x = real(n);
  const real product = x * step;
  return product + corner;
}

int16_t escape_count(real a, real b) {
  real x = 0.0, y = 0.0, r2 = 0.0;
  int16_t count = 0;
  for (;;) {
    // Both parts from the x and y of before this step.
    const real p = x * x;
    const real q = y * y;
    const real d = p - q;
    const real xt = d + a;
    const real s = 2.0 * x;
    const real t = s * y;
    const real yt = t + b;
    x = xt;
    y = yt;
    const real xx = x * x;
    const real yy = y * y;
    r2 = xx + yy;
    ++count;
    if (count >= kCountLimit) break;  // the limit is tested before the escape
    if (!(r2 < kEscapeThreshold)) break;
  }
  return count;
}

}  // namespace mandelbrot
