// SPDX-License-Identifier: MIT
#include "mandelbrot/picture.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/dos/runtime.h"

namespace mandelbrot {

namespace {

// The row of frame line y.
int16_t row_of(const ScreenMap& map, int y) {
  return int16_t(map.rows_up ? map.row0_line - y : y - map.row0_line);
}

}  // namespace

void plane_point(const ScreenMap& map, const Region& r, int x, int y, real& a, real& b) {
  const real a_step = r.SIDE / kColumnDivisor;
  const real b_step = r.SIDE / map.row_divisor;
  a = plane_coordinate(int16_t(x), a_step, r.ACORNER);
  b = plane_coordinate(row_of(map, y), b_step, r.BCORNER);
}

Region band_region(const ScreenMap& map, const Region& r, int x, int y, int width, int height) {
  Region band;
  const int row0 = map.rows_up ? y + height - 1 : y;
  plane_point(map, r, x, row0, band.ACORNER, band.BCORNER);
  const real a_step = r.SIDE / kColumnDivisor;
  band.SIDE = real(width) * a_step;
  return band;
}

std::string answer_text(real value) {
  if (value == 0.0) value = std::numeric_limits<real>::denorm_min();
  // The fewest significant digits that the dialogue's conversion reads back
  // as the value (17 always do).
  char text[64];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (platform::rt_strtod(text) == value) break;
  }
  // An exponent without its leading zeros and plus sign: 1e-05 as 1e-5.
  std::string s = text;
  if (const std::size_t e = s.find('e'); e != std::string::npos) {
    std::size_t digits = e + 1;
    if (s[digits] == '+') s.erase(digits, 1);
    else if (s[digits] == '-') ++digits;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

bool answerable(const Region& r) {
  return std::isfinite(r.ACORNER) && std::isfinite(r.BCORNER) && std::isfinite(r.SIDE) && r.SIDE != 0.0;
}

std::string answer_keys(const Region& r) {
  return "x" + answer_text(r.ACORNER) + "\\r" + answer_text(r.BCORNER) + "\\r" + answer_text(r.SIDE) + "\\rx";
}

}  // namespace mandelbrot
