// SPDX-License-Identifier: MIT
// The text screens' glyphs: every printable drawn and told apart, the rest
// blank, the leftmost pixel bit 7.
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

namespace platform {
namespace {

TEST(Glyphs, PrintablesAreDistinctAndDrawn) {
  std::set<std::array<uint8_t, 8>> seen;
  for (int ch = 0x20; ch <= 0x7E; ++ch) {
    const auto& g = glyph(uint8_t(ch));
    const bool blank = std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0; });
    EXPECT_EQ(blank, ch == ' ') << char(ch);
    EXPECT_TRUE(seen.insert(g).second) << "glyph of '" << char(ch) << "' repeats another";
  }
}

TEST(Glyphs, NonPrintablesAreBlank) {
  for (const int ch : {0x00, 0x07, 0x1B, 0x1F, 0x7F, 0x80, 0xFF}) {
    const auto& g = glyph(uint8_t(ch));
    EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0; })) << ch;
  }
}

TEST(Glyphs, LeftmostPixelIsBitSeven) {
  // 'L' is drawn with its stem in pixel column 1 and its foot across columns 1-5.
  EXPECT_EQ(glyph('L')[0], 0x40);
  EXPECT_EQ(glyph('L')[6], 0x7C);
}

}  // namespace
}  // namespace platform
