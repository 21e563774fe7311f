// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/bios.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "tests/platform/adapters.h"

namespace {

using adapters::frame_of;
using adapters::on_fresh_machine;
using adapters::set_mode;
using platform::ibm::Display;
// Calls video function 0Ch, write dot, with the column and row in the last two registers. Bit 7 of
// the colour asks for exclusive-or instead of replacement, so 0x83 means "xor with 3".
void dot(uint16_t x, uint16_t y, uint8_t colour, uint8_t page = 0) {
  platform::BiosRegs r{0x0C, colour, page, 0, x, y};
  platform::bios_video(r);
}
// Function 05h takes the page in the register where function 0Ch takes the colour.
void select_page(uint8_t page) {
  platform::BiosRegs r{0x05, page, 0, 0, 0, 0};
  platform::bios_video(r);
}

// Snapshot of the four planes end to end, 64 KiB each: byte o of plane p is at p * 0x10000 + o.
// Two snapshots can then be compared with ==.
std::vector<uint8_t> ega_memory(const platform::Machine& m) {
  std::vector<uint8_t> all;
  // The offset counter is wider than 16 bits because a uint16_t would wrap to 0 and never reach
  // 0x10000.
  for (unsigned p = 0; p < 4; ++p)
    for (unsigned o = 0; o < 0x10000; ++o) all.push_back(m.ega.plane_byte(p, uint16_t(o)));
  return all;
}

// The aspect is the width of a pixel over its height on a 4:3 screen, in lowest terms. For 640 by
// 350 that is (4 x 350) / (3 x 640) = 35/48, and for 640 by 216 it is 9/20.
TEST(Bios, SetModeProgramsItsAdapterAndShapesTheFrame) {
  const struct {
    uint8_t mode;
    Display shown;
    unsigned width, height, aspect_x, aspect_y;
  } cases[] = {
      {0x04, Display::kCga, 320, 200, 5, 6},   {0x05, Display::kCga, 320, 200, 5, 6},
      {0x06, Display::kCga, 640, 200, 5, 12},  {0x0D, Display::kEga, 320, 200, 5, 6},
      {0x0E, Display::kEga, 640, 200, 5, 12},  {0x10, Display::kEga, 640, 350, 35, 48},
      // Text hands the monitor back to the Z-100 console (24 rows of 9 lines at power-up).
      {0x00, Display::kZ100, 640, 216, 9, 20}, {0x03, Display::kZ100, 640, 216, 9, 20},
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(c.mode);
      EXPECT_EQ(m.bios.mode, c.mode);
      EXPECT_EQ(m.shown(), c.shown) << int(c.mode);
      const platform::Frame f = frame_of(m);
      EXPECT_EQ(f.width, c.width) << int(c.mode);
      EXPECT_EQ(f.height, c.height) << int(c.mode);
      EXPECT_EQ(f.aspect_x, c.aspect_x) << int(c.mode);
      EXPECT_EQ(f.aspect_y, c.aspect_y) << int(c.mode);
      EXPECT_TRUE(m.port_log.empty());  // the service's own register writes are not the program's
    });
  }
}

// In the control byte bit 0 selects 80 columns, bit 1 graphics, bit 2 black and white, bit 3 video
// on, bit 4 640 dots and bit 5 blinking. Mode 2 is thus 0x20 + 0x08 + 0x04 + 0x01 = 0x2D.
TEST(Bios, TextModesSetTheCgaModeControl) {
  const struct {
    uint8_t mode, control;
  } cases[] = {{0x00, 0x2C}, {0x01, 0x28}, {0x02, 0x2D}, {0x03, 0x29}, {0x04, 0x2A}, {0x06, 0x1E}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(c.mode);
      EXPECT_EQ(m.cga.mode(), c.control) << int(c.mode);
    });
  }
}

TEST(Bios, OtherModesAndFunctionsChangeNothing) {
  // 0x83 is mode 3 with bit 7 set; it is refused as a whole, not taken as mode 3.
  for (const uint8_t mode : {0x07, 0x0F, 0x13, 0x83}) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(0x04);
      // A marker in screen memory: the refused mode set must leave this dot in place.
      dot(0, 0, 3);
      set_mode(mode);
      EXPECT_EQ(m.bios.mode, 0x04) << int(mode);
      EXPECT_EQ(m.cga.memory()[0], 0xC0) << int(mode);
      EXPECT_EQ(m.shown(), Display::kCga);
    });
  }
  on_fresh_machine([](platform::Machine& m) {
    set_mode(0x04);
    dot(0, 0, 3);
    // Function 0Dh would read the dot back. The dot holds 3, so an answer would show up in the
    // second register; the registers must come back as they went in.
    platform::BiosRegs read_dot{0x0D, 0, 0, 0, 0, 0};
    platform::bios_video(read_dot);
    EXPECT_EQ(read_dot, (platform::BiosRegs{0x0D, 0, 0, 0, 0, 0}));
    // The log also takes calls that do nothing: mode set, write dot and read dot make three, which
    // puts the dot at index 1.
    EXPECT_EQ(m.bios_log.size(), 3u);
    EXPECT_EQ(m.bios_log[1], (platform::BiosRegs{0x0C, 3, 0, 0, 0, 0}));
  });
}

TEST(Bios, WriteDotSetsOrInvertsOnePixel) {
  const struct {
    uint8_t mode;
    uint16_t x, y;
    uint8_t colour;
    uint16_t offset;
    uint8_t set;  // the byte after the dot on a clear screen
  } cases[] = {
      {0x04, 0, 0, 3, 0x0000, 0xC0},       {0x04, 319, 199, 2, 0x2000 + 99 * 80 + 79, 0x02},
      {0x05, 5, 1, 1, 0x2000 + 1, 0x10},   {0x04, 1, 0, 0x07, 0x0000, 0x30},  // colour taken mod 4
      {0x06, 0, 0, 1, 0x0000, 0x80},       {0x06, 639, 199, 1, 0x2000 + 99 * 80 + 79, 0x01},
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(c.mode);
      dot(c.x, c.y, c.colour);
      EXPECT_EQ(m.cga.memory()[c.offset], c.set) << int(c.mode) << " " << c.x << "," << c.y;
      // One byte of the 16 KiB has changed, so the dot touched nothing else.
      EXPECT_EQ(std::count(m.cga.memory().begin(), m.cga.memory().end(), 0), 0x4000 - 1);
      dot(c.x, c.y, uint8_t(c.colour | 0x80));  // exclusive-or the same colour: gone again
      EXPECT_EQ(m.cga.memory()[c.offset], 0);
      dot(c.x, c.y, 0x81);
      dot(c.x, c.y, 0x81);  // twice: back to clear
      EXPECT_EQ(m.cga.memory()[c.offset], 0);
    });
  }
  on_fresh_machine([](platform::Machine& m) {
    set_mode(0x04);
    // Pixel 2 lies in bits 3 and 2 of the byte: colour 2 gives 0x08, and the exclusive-or below
    // turns it into 0x04.
    dot(2, 0, 2);
    dot(2, 0, 0x83);  // 2 xor 3 = 1
    EXPECT_EQ(m.cga.memory()[0], 0x04);
    dot(2, 0, 0);  // replace with 0
    EXPECT_EQ(m.cga.memory()[0], 0x00);
  });
}

TEST(Bios, WriteDotOnTheEgaReachesAllFourPlanesOfItsPage) {
  const struct {
    uint8_t mode, page;
    // The offset is page start + y * bytes per row + x / 8. Pages are 0x8000 bytes apart in mode
    // 10h, 0x4000 in 0Eh and 0x2000 in 0Dh, so page 7 of 0Dh starts at 0xE000.
    uint16_t x, y, offset;
  } cases[] = {
      {0x10, 0, 0, 0, 0x0000},      {0x10, 0, 639, 349, 349 * 80 + 79}, {0x10, 1, 8, 0, 0x8000 + 1},
      {0x0D, 0, 319, 199, 199 * 40 + 39}, {0x0D, 7, 0, 0, 0xE000},      {0x0E, 3, 0, 1, 0xC000 + 80},
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(c.mode);
      // The leftmost pixel is the top bit: x = 319 gives 319 % 8 = 7 and the mask 0x01.
      const uint8_t bit = uint8_t(0x80 >> (c.x % 8));
      // Colour 0Ah is 1010 in binary, so planes 1 and 3 get the bit while planes 0 and 2 stay
      // clear.
      dot(c.x, c.y, 0x0A, c.page);
      EXPECT_EQ(m.ega.plane_byte(0, c.offset), 0);
      EXPECT_EQ(m.ega.plane_byte(1, c.offset), bit) << int(c.mode) << " page " << int(c.page);
      EXPECT_EQ(m.ega.plane_byte(2, c.offset), 0);
      EXPECT_EQ(m.ega.plane_byte(3, c.offset), bit);
      dot(c.x, c.y, 0x8F, c.page);  // 0Ah xor 0Fh = 05h
      EXPECT_EQ(m.ega.plane_byte(0, c.offset), bit);
      EXPECT_EQ(m.ega.plane_byte(1, c.offset), 0);
      EXPECT_EQ(m.ega.plane_byte(2, c.offset), bit);
      EXPECT_EQ(m.ega.plane_byte(3, c.offset), 0);
    });
  }
}

// Most cases are one step past an edge: column 320 of 320, row 350 of 350, page 2 of mode 10h,
// page 8 of mode 0Dh.
TEST(Bios, DotsOutsideTheScreenOrItsPagesDoNothing) {
  const struct {
    uint8_t mode;
    uint16_t x, y;
    uint8_t page;
  } cases[] = {
      {0x04, 320, 0, 0}, {0x04, 0, 200, 0},     {0x06, 640, 0, 0}, {0x06, 0xFFFF, 0xFFFF, 0},
      {0x10, 640, 0, 0}, {0x10, 0, 350, 0},     {0x10, 0, 0, 2},   {0x0D, 0, 0, 8},
      {0x0E, 0, 200, 0}, {0x03, 0, 0, 0},  // text: no dots
  };
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      set_mode(c.mode);
      // Both snapshots are taken after the mode set, so what they are compared with differs by the
      // dot alone.
      const auto cga = m.cga.memory();
      const std::vector<uint8_t> ega = ega_memory(m);
      dot(c.x, c.y, 0x0F, c.page);
      EXPECT_TRUE(m.cga.memory() == cga) << int(c.mode) << " " << c.x << "," << c.y;
      EXPECT_TRUE(ega_memory(m) == ega) << int(c.mode) << " " << c.x << "," << c.y;
      // A refused dot must not count as drawing either, and neither must the mode set before it.
      EXPECT_FALSE(m.drawn());
    });
  }
}

TEST(Bios, SelectPageMovesTheDisplayStart) {
  on_fresh_machine([](platform::Machine& m) {
    set_mode(0x0D);
    dot(0, 0, 0x0F, 3);
    // The dot went to page 3 while page 0 is on display, so it does not show yet.
    EXPECT_EQ(frame_of(m).index[0], 0);
    select_page(3);
    EXPECT_EQ(m.bios.page, 3);
    EXPECT_EQ(m.ega.crtc[0x0C], 0x60);  // 3 x 2000h
    EXPECT_EQ(frame_of(m).index[0], 15);
    select_page(8);  // mode 0Dh has eight pages
    EXPECT_EQ(m.bios.page, 3);
    EXPECT_EQ(m.ega.crtc[0x0C], 0x60);
  });
  on_fresh_machine([](platform::Machine& m) {
    set_mode(0x03);
    select_page(1);
    EXPECT_EQ(m.cga.crtc[12], 0x08);  // 1000h bytes, counted in words
    EXPECT_EQ(m.cga.crtc[13], 0x00);
    // A refused page leaves the current one in place, so ending on 0 after text page 1 means the
    // mode set went back to page 0.
    set_mode(0x04);
    select_page(1);  // one page only
    EXPECT_EQ(m.bios.page, 0);
  });
}

}  // namespace
