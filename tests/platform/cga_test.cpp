// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "tests/platform/adapters.h"

namespace {

using adapters::frame_of;
using adapters::kBlack;
using adapters::on_fresh_machine;
using adapters::pixel;
using platform::Rgb;

// The sixteen colours are built from 0xAA for a primary that is on, plus 0x55 on each primary when
// bright. Brown is the exception: its green is halved to 0x55.
constexpr Rgb kGreen{0x00, 0xAA, 0x00}, kRed{0xAA, 0x00, 0x00}, kBrown{0xAA, 0x55, 0x00};
constexpr Rgb kCyan{0x00, 0xAA, 0xAA}, kMagenta{0xAA, 0x00, 0xAA}, kGrey{0xAA, 0xAA, 0xAA};
constexpr Rgb kBlue{0x00, 0x00, 0xAA}, kBrightCyan{0x55, 0xFF, 0xFF}, kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55}, kLightBlue{0x55, 0x55, 0xFF};

// 0x3D0 picks a controller register and 0x3D1 writes to the one picked, so the order within each
// pair matters.
TEST(Cga, PortsReachItsRegistersAndAreLogged) {
  on_fresh_machine([](platform::Machine& m) {
    platform::port_out(0x3D0, 11);
    platform::port_out(0x3D1, 0x07);
    platform::port_out(0x3D0, 0);
    platform::port_out(0x3D1, 0x38);
    platform::port_out(0x3D0, 18);  // past R17: the data reaches nothing
    platform::port_out(0x3D1, 0x99);
    platform::port_out(0x3D9, 0x25);
    platform::port_out(0x3D8, 0x0A);
    EXPECT_EQ(m.cga.crtc[11], 0x07);
    EXPECT_EQ(m.cga.crtc[0], 0x38);
    // An index cut down instead of refused would be caught here: 18 mod 16 would put 0x99 into R2.
    for (std::size_t n = 1; n < 11; ++n) EXPECT_EQ(m.cga.crtc[n], 0) << n;
    EXPECT_EQ(m.cga.colour_select(), 0x25);
    EXPECT_EQ(m.cga.mode(), 0x0A);
    // The log holds the eight writes in order, including the data byte that reached no register.
    ASSERT_EQ(m.port_log.size(), 8u);
    EXPECT_EQ(m.port_log.back(), (platform::PortWrite{0x3D8, 0x0A}));
  });
}

// The 64 KiB segment shows the same 16 KiB four times over, so an offset lands at offset mod
// 0x4000: 0x6123 at 0x2123.
TEST(Cga, MemoryWrapsAtSixteenKibibytes) {
  const struct {
    uint16_t offset;
    std::size_t lands;
  } cases[] = {{0x0000, 0x0000}, {0x3FFF, 0x3FFF}, {0x4000, 0x0000}, {0x6123, 0x2123}, {0xFFFF, 0x3FFF}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      platform::mem_write(0xB800, c.offset, 0x5A);
      EXPECT_EQ(m.cga.memory()[c.lands], 0x5A) << std::hex << c.offset;
      // A single match means the byte was stored once and not copied into the other images.
      EXPECT_EQ(std::count(m.cga.memory().begin(), m.cga.memory().end(), 0x5A), 1);
      EXPECT_EQ(platform::mem_read(0xB800, uint16_t(c.lands)), 0x5A);
    });
  }
}

// In the colour select byte the low four bits are the background, bit 4 makes the other three
// colours bright and bit 5 picks the palette. 0x31 is therefore background 1, bright, palette 1.
TEST(Cga, FourColourScreenTakesItsColoursFromModeAndColourSelect) {
  const struct {
    uint8_t mode, select;
    Rgb c0, c1, c2, c3;
  } cases[] = {
      {0x0A, 0x00, kBlack, kGreen, kRed, kBrown},                       // palette 0
      {0x0A, 0x20, kBlack, kCyan, kMagenta, kGrey},                     // palette 1
      {0x0A, 0x31, kBlue, kBrightCyan, {0xFF, 0x55, 0xFF}, kWhite},     // bright, blue background
      {0x0E, 0x20, kBlack, kCyan, kRed, kGrey},                         // black-and-white bit
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      platform::port_out(0x3D9, c.select);
      platform::port_out(0x3D8, c.mode);
      // Row 0 at offset 0 and row 1 at 2000h: pixel values 0, 1, 2, 3 left to right.
      platform::mem_write(0xB800, 0x0000, 0x1B);
      // 0xE4 is 0x1B with its pixels reversed: 3, 2, 1, 0. As the last byte of row 1 it puts value
      // x at column 319 - x, which checks the far edge and the odd bank together.
      platform::mem_write(0xB800, 0x2000 + 79, 0xE4);
      const platform::Frame f = frame_of(m);
      ASSERT_EQ(f.width, 320u);
      ASSERT_EQ(f.height, 200u);
      const Rgb want[] = {c.c0, c.c1, c.c2, c.c3};
      for (unsigned x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(f, x, 0), want[x]) << int(c.select) << " x " << x;
        EXPECT_EQ(pixel(f, 319 - x, 1), want[x]) << int(c.select) << " row 1, x " << 319 - x;
      }
      // The next byte of row 0 and the start of row 2 were not written, so both show the
      // background colour.
      EXPECT_EQ(pixel(f, 4, 0), c.c0);
      EXPECT_EQ(pixel(f, 0, 2), c.c0);
    });
  }
}

// Here the low four bits of colour select are the colour of the set pixels, and the palette bits
// play no part: 0x39 gives colour 9, light blue.
TEST(Cga, TwoColourScreenShowsTheSelectedForeground) {
  const struct {
    uint8_t select;
    Rgb one;
  } cases[] = {{0x0F, kWhite}, {0x02, kGreen}, {0x39, kLightBlue}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      platform::port_out(0x3D9, c.select);
      platform::port_out(0x3D8, 0x1E);
      // 0x81 lights the first and last pixel of the byte, so a reversed or shifted bit order would
      // show at x = 1 or x = 7. Row 198 ends up in the other bank and must stay black.
      platform::mem_write(0xB800, 0x2000 + 99 * 80, 0x81);  // row 199, first byte
      const platform::Frame f = frame_of(m);
      ASSERT_EQ(f.width, 640u);
      EXPECT_EQ(pixel(f, 0, 199), c.one);
      EXPECT_EQ(pixel(f, 1, 199), kBlack);
      EXPECT_EQ(pixel(f, 7, 199), c.one);
      EXPECT_EQ(pixel(f, 0, 198), kBlack);
    });
  }
}

// The low four bits of an attribute are the foreground, the high four the background. With
// blinking on (mode bit 5), bit 7 is taken from the background: 0x9E is yellow on 1, blue, instead
// of on 9, light blue.
TEST(Cga, TextShowsGlyphsInTheirAttributeColours) {
  const struct {
    uint8_t mode, attribute;
    unsigned columns;
    Rgb fg, bg;
  } cases[] = {
      {0x29, 0x1E, 80, kYellow, kBlue},
      {0x28, 0x1E, 40, kYellow, kBlue},
      {0x29, 0x9E, 80, kYellow, kBlue},                 // blinking: bit 7 is not the background's
      {0x09, 0x9E, 80, kYellow, kLightBlue},           // no blinking: bit 7 brightens the background
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      platform::port_out(0x3D8, c.mode);
      // A text mode hands the monitor back to the Z-100 console; the CGA's
      // own picture is still there to render.
      EXPECT_EQ(m.shown(), platform::ibm::Display::kZ100);
      const unsigned row = 2, col = 3;
      // A cell is two bytes, character then attribute. Row 2, column 3 is at 2 * (2 * 80 + 3) =
      // 326 with 80 columns and at 166 with 40.
      const uint16_t at = uint16_t(2 * (row * c.columns + col));
      platform::mem_write(0xB800, at, 'A');
      platform::mem_write(0xB800, uint16_t(at + 1), c.attribute);
      platform::Frame f;
      platform::ibm::render(m.cga, f);
      ASSERT_EQ(f.width, c.columns * 8);
      ASSERT_EQ(f.height, 200u);
      const auto& g = platform::glyph('A');
      for (unsigned line = 0; line < 8; ++line)
        for (unsigned bit = 0; bit < 8; ++bit)
          EXPECT_EQ(pixel(f, col * 8 + bit, row * 8 + line), (g[line] & (0x80 >> bit)) ? c.fg : c.bg)
              << int(c.mode) << " line " << line << " bit " << bit;
      EXPECT_EQ(pixel(f, 0, 0), kBlack);  // a cell of zeros: black on black
    });
  }
}

// Both modes are graphics modes with bit 3, video on, left clear. The frame keeps the size of its
// mode and only the picture goes black.
TEST(Cga, BlankWhileVideoIsOff) {
  const struct {
    uint8_t mode;
    unsigned width;
  } cases[] = {{0x02, 320}, {0x16, 640}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      // Colour 15 is the background in one mode and the foreground in the other, so with memory
      // full of 0xFF any pixel let through would be visible.
      platform::port_out(0x3D9, 0x0F);
      platform::port_out(0x3D8, c.mode);
      for (uint16_t i = 0; i < 0x4000; ++i) platform::mem_write(0xB800, i, 0xFF);
      const platform::Frame f = frame_of(m);
      EXPECT_EQ(f.width, c.width);
      EXPECT_EQ(f.height, 200u);
      // ASSERT ends the test case at the first wrong pixel instead of reporting tens of thousands.
      for (std::size_t i = 0; i < f.index.size(); ++i) ASSERT_EQ(f.rgb(i), kBlack) << i;
    });
  }
}

TEST(Cga400, RowsLieInFourBanksAndShowSixHundredFortyByFourHundred) {
  const struct {
    unsigned row;
    uint16_t offset;
  } cases[] = {{0, 0x8000}, {1, 0xC000}, {2, 0x0000}, {3, 0x4000}, {4, 0x8000 + 160}, {399, 0x4000 + 99 * 160}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      platform::port_out(0x3D9, 0x20);
      // 0x23 is 0x2B without the video bit: the mode is set with the picture off, the control port
      // switches the display over, and the last write turns the picture on.
      platform::port_out(0x3D8, 0x23);
      platform::port_out(0x3DF, 0x16);
      platform::port_out(0x3D8, 0x2B);
      EXPECT_EQ(m.shown(), platform::ibm::Display::kCga400);
      platform::mem_write(0xB000, c.offset, 0x1B);
      // Byte 159 holds columns 636 to 639; 0xC0 sets the first of them to 3.
      platform::mem_write(0xB000, uint16_t(c.offset + 159), 0xC0);
      EXPECT_EQ(m.cga400.memory()[c.offset], 0x1B);
      const platform::Frame f = frame_of(m);
      ASSERT_EQ(f.width, 640u);
      ASSERT_EQ(f.height, 400u);
      // Cross-multiplied, so that 5/6 passes whether or not the fraction is in lowest terms.
      EXPECT_EQ(f.aspect_x * 6, f.aspect_y * 5);
      const Rgb want[] = {kBlack, kCyan, kMagenta, kGrey};
      for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(pixel(f, x, c.row), want[x]) << c.row;
      EXPECT_EQ(pixel(f, 636, c.row), kGrey);
      std::size_t coloured = 0;
      for (std::size_t i = 0; i < f.index.size(); ++i) coloured += f.rgb(i) != kBlack;
      EXPECT_EQ(coloured, 4u);  // three pixels of the first byte, one of the last
    });
  }
}

TEST(Cga400, ControlZeroReturnsTheCgaAndVideoOffBlanks) {
  on_fresh_machine([](platform::Machine& m) {
    platform::port_out(0x3D8, 0x23);
    platform::port_out(0x3DF, 0x16);
    // Offset 0x8000 is the start of row 0, so the pixel at 0,0 would be lit if video were on.
    platform::mem_write(0xB000, 0x8000, 0xFF);
    platform::Frame f = frame_of(m);
    EXPECT_EQ(f.height, 400u);
    EXPECT_EQ(pixel(f, 0, 0), kBlack);  // video off
    platform::port_out(0x3DF, 0x00);
    EXPECT_EQ(m.shown(), platform::ibm::Display::kCga);
    f = frame_of(m);
    // The mode byte 0x23 is still in force. It selects graphics without the 640-dot bit, so the
    // CGA comes back at 320 by 200.
    EXPECT_EQ(f.width, 320u);
    EXPECT_EQ(f.height, 200u);
  });
}

}  // namespace
