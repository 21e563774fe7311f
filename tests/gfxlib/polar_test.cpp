// SPDX-License-Identifier: MIT
// gd_polar: rounded integer offsets from a length and whole degrees.
#include <cmath>

#include "tests/gfxlib/fixture.h"

namespace gfxtest {
namespace {

struct PolarCase {
  int16_t r, angle;
  int16_t x, y;
};

TEST_F(Gfx, PolarOffsetsRoundHalvesAwayFromZero) {
  // Halves move away from zero on both sides: length 3 at 30 degrees has y = 1.5 and gives 2, and
  // length -3 gives -2. Angles outside 0..359 are reduced first, so 405 acts as 45.
  const PolarCase cases[] = {
      {100, 30, 87, 50},    {100, 150, -87, 50},  {100, 180, -100, 0}, {100, -30, 87, -50},
      {10, -90, 0, -10},    {100, 0, 100, 0},     {100, 90, 0, 100},   {100, 360, 100, 0},
      {100, 405, 71, 71},   {300, 45, 212, 212},  {300, 225, -212, -212},
      {1, 60, 1, 1},        {3, 30, 3, 2},        {-3, 30, -3, -2},        {2, 45, 1, 1},       {-100, 30, -87, -50},
      {100, 30000, -50, 87},  // 30000 mod 360 = 120
      {100, -30000, -50, -87},  // -30000 + 84 * 360 = 240
      {100, 270, 0, -100},  {0, 77, 0, 0},        {32767, 0, 32767, 0},
      {-32768, 0, -32768, 0}, {-32768, 90, 0, -32768},
      // +32768 fits no 16-bit word: the nearest value is given.
      {-32768, 180, 32767, 0}, {-32768, 270, 0, 32767},
  };
  for (const PolarCase& c : cases) {
    uint16_t x = kSentinel, y = kSentinel;
    run([&] { gd_polar(c.r, c.angle, &x, &y); });
    // The results arrive in unsigned words; the cast reads them as signed, so that 0xFFA9 compares
    // equal to -87.
    EXPECT_EQ(int16_t(x), c.x) << c.r << " at " << c.angle;
    EXPECT_EQ(int16_t(y), c.y) << c.r << " at " << c.angle;
  }
}

TEST_F(Gfx, PolarWithLength8192GivesTheSineTable) {
  // r = 8192 hands back the scaled table values themselves.
  for (int16_t k = 0; k <= 90; ++k) {
    uint16_t x = 0, y = 0;
    run([&] { gd_polar(8192, k, &x, &y); });
    const double rad = k * 3.14159265358979323846 / 180.0;
    EXPECT_EQ(int16_t(y), std::lround(8192 * std::sin(rad))) << k;
    // The cosine is expected as the sine of the complementary angle, so both results are checked
    // against one function.
    EXPECT_EQ(int16_t(x), std::lround(8192 * std::sin(M_PI / 2 - rad))) << k;
  }
}

TEST_F(Gfx, PolarKeepsTheStatusAndTouchesNothing) {
  init_z100(0);
  uint16_t x = 0, y = 0;
  run([&] {
    gd_move(10, 10);
    // Leaves a warning for gd_polar to preserve. The low bits of 12 give colour 4, so the line
    // drawn later is still visible.
    gd_set_color(12);
    ASSERT_EQ(status_, GD_Z100_COLOR_RANGE);
    status_ = kSentinel;
    gd_polar(100, 30, &x, &y);
    EXPECT_EQ(status_, GD_Z100_COLOR_RANGE);
    // The line starts at (10, 10) and omits that point. Pixels 11 and 12 alone show that gd_polar
    // did not move the current point.
    gd_line_to(12, 10);  // from the point of the move
  });
  EXPECT_EQ(pixels_not(0), (std::vector<Point>{{11, 10}, {12, 10}}));
}

}  // namespace
}  // namespace gfxtest
