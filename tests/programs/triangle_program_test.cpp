// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"
#include "tests/triangle/oracle.h"
#include "tests/support/console_texts.h"

#ifdef SIERPINSKI_TRIANGLE
namespace {

using namespace testing_support;

// Bytes in one colour plane. The dump holds three planes back to back, so one picture byte is
// found at offsets at, kPlane + at and 2 * kPlane + at.
constexpr std::size_t kPlane = 65536;

TEST(TriangleProgram, AFrozenClockGivesSeed0AndItsPicture) {
  programs::Workdir w;
  const std::string png = (w.path() / "picture.png").string();
  const auto r = programs::run(SIERPINSKI_TRIANGLE, {"--clock", "12:00:00.00", "--screenshot", png});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The bell rings while the picture is up; the close sequence follows the key.
  EXPECT_EQ(r.out, kTriangleBanner + kGraphicsStart + "\a" + kClose);
  // Stops the test on a short dump, since the pixel loop below indexes all three planes without a
  // bounds check.
  ASSERT_EQ(r.dump.size(), 3 * kPlane);
  EXPECT_TRUE(r.dump == chaos_oracle::dump(0, 50000)) << "the planes differ from seed 0's picture";

  // Colour 7 only, inside columns 90 to 290 and rows 50 to 250 (row 0 at the
  // bottom of the 480 rows).
  long lit = 0;
  for (int row = 0; row < 480; ++row)
    for (int col = 0; col < 640; ++col) {
      // Lines lie 128 bytes apart though 640 pixels fill just 80 of them. Column 94, row 54 gives
      // 425 * 128 + 11 = 54411, with bit 0x80 >> 6 = 0x02.
      const std::size_t at = std::size_t(479 - row) * 128 + std::size_t(col / 8);
      const uint8_t bit = uint8_t(0x80 >> (col % 8));
      const bool c000 = r.dump[at] & bit, d000 = r.dump[kPlane + at] & bit, e000 = r.dump[2 * kPlane + at] & bit;
      ASSERT_TRUE(c000 == d000 && d000 == e000) << col << ", " << row;
      if (!c000) continue;
      ++lit;
      ASSERT_TRUE(col >= 90 && col <= 290 && row >= 50 && row <= 250) << col << ", " << row;
    }
  // Counts different pixels, not plots: the game lands on many pixels more than once.
  EXPECT_EQ(lit, long(chaos_oracle::distinct(0, 50000)));

  // Interlaced: 30 rows of 16 lines, 640 x 480, the dump's picture.
  programs::expect_png_shows_dump(png, r.dump, 480);
}

TEST(TriangleProgram, TheStopKeyEndsWithStatus1AndNoBell) {
  for (const char* stop : {"z", "Z"}) {
    // The x answers the banner's key wait, and \p{100} lets 100 polls, one per step, find no key.
    // The stop key then ends a picture of 100 steps, the first ten of which plot nothing.
    const auto r =
        programs::run(SIERPINSKI_TRIANGLE, {"--clock", "08:15:00.00", "--keys", std::string("x\\p{100}") + stop});
    EXPECT_EQ(r.status, 1) << stop;
    EXPECT_EQ(r.out, kTriangleBanner + kGraphicsStart + kClose) << stop;
    EXPECT_TRUE(r.dump == chaos_oracle::dump(0, 100)) << stop;
  }
}

TEST(TriangleProgram, HelpNamesTheProgram) {
  const auto version = programs::run(SIERPINSKI_TRIANGLE, {"--version"}, "", false);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("sierpinski-triangle", 0), 0u);
}

}  // namespace
#endif
