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

int16_t colour_band(int16_t count) {
  int16_t colour = (count % 2 == 0) ? 1 : 6;
  if (count > 50) colour = 2;
  if (count > 80) colour = 7;
  if (count > 100) colour = 0;
  return colour;
}

int16_t direct_colour_band(int16_t count) {
  if (count > 100) return 0;
  if (count % 2 == 0) return 7;
  return kNoColour;
}

}  // namespace mandelbrot
