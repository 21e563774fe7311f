// SPDX-License-Identifier: MIT
// The chaos game's picture for a seed, worked out afresh from the game's
// rules for the tests to compare against: the random source in 64-bit
// arithmetic, the maps as x/2 + e and y/2 + f (the zero coefficients add
// nothing), the pixel as trunc(offset + 2 x coordinate), colour 7 on a
// cleared 640 x 480 screen, row 0 at the bottom.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace chaos_oracle {

struct Pixel {
  int col, row;
};

// The pixels plotted by the first `steps` steps (the first ten plot nothing).
inline std::vector<Pixel> pixels(uint16_t seed, long steps) {
  uint64_t s = seed;
  double x = 0.0, y = 0.0;
  std::vector<Pixel> out;
  for (long step = 1; step <= steps; ++step) {
    unsigned map;
    do {
      s = (s * 1068201269ull + 453816693ull) % 4294967296ull;
      s = s % 2147483648ull;
      map = unsigned(s / 65536) / 10000;
    } while (map > 2);
    const double e = map == 2 ? 50.0 : 1.0;
    const double f = map == 0 ? 1.0 : 50.0;
    x = 0.5 * x + e;
    y = 0.5 * y + f;
    const int row = int(std::trunc(50.0 + 2.0 * y));
    const int col = int(std::trunc(90.0 + 2.0 * x));
    if (step > 10) out.push_back({col, row});
  }
  return out;
}

// How many different pixels they are.
inline std::size_t distinct(uint16_t seed, long steps) {
  std::vector<bool> seen(640 * 480, false);
  std::size_t n = 0;
  for (const Pixel& px : pixels(seed, steps)) {
    const std::size_t i = std::size_t(px.row) * 640 + std::size_t(px.col);
    if (!seen[i]) ++n;
    seen[i] = true;
  }
  return n;
}

inline constexpr std::size_t kPlane = 65536;

// One plane of the picture; all three planes are alike, since colour 7 sets
// the pixel's bit in each.
inline std::vector<uint8_t> plane(uint16_t seed, long steps) {
  std::vector<uint8_t> p(kPlane, 0);
  for (const Pixel& px : pixels(seed, steps))
    p[std::size_t(479 - px.row) * 128 + std::size_t(px.col / 8)] |= uint8_t(0x80 >> (px.col % 8));
  return p;
}

// The dump: planes C000h, D000h, E000h.
inline std::vector<uint8_t> dump(uint16_t seed, long steps) {
  const std::vector<uint8_t> p = plane(seed, steps);
  std::vector<uint8_t> all;
  for (int i = 0; i < 3; ++i) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace chaos_oracle
