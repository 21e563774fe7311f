// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>

#include "platform/memory.h"
#include "platform/ports.h"
#include "tests/platform/adapters.h"

namespace {

using adapters::frame_of;
using adapters::kBlack;
using adapters::on_fresh_machine;
using adapters::pixel;
using platform::Rgb;
using Planes = std::array<uint8_t, 4>;

// Two port writes in a fixed order: the index goes to 0x3CE first, because the byte sent to 0x3CF
// lands in whichever register was selected last.
void gc(uint8_t index, uint8_t value) {
  platform::port_out(0x3CE, index);
  platform::port_out(0x3CF, value);
}
// The same index-then-data pair for the sequencer; the tests use it mainly for register 2, the map
// mask.
void seq(uint8_t index, uint8_t value) {
  platform::port_out(0x3C4, index);
  platform::port_out(0x3C5, value);
}
// Stores the bytes through m.ega rather than the window at 0xA000, so a test still needs its own
// mem_read before it counts on what the latches hold.
void set_planes(platform::Machine& m, uint16_t offset, const Planes& p) {
  for (unsigned n = 0; n < 4; ++n) m.ega.set_plane_byte(n, offset, p[n]);
}
Planes planes_at(const platform::Machine& m, uint16_t offset) {
  Planes p{};
  for (unsigned n = 0; n < 4; ++n) p[n] = m.ega.plane_byte(n, offset);
  return p;
}

// In the "exclusive-or inverts the masked pixel" row, plane 0 starts at 0x25 and the processor
// writes 0xFF: 0x25 ^ 0xFF is 0xDA, of which mask 0x20 keeps nothing, and the other bits come from
// the latch, 0x25 & 0xDF, giving 0x05.
TEST(Ega, WriteModeZeroThroughSetResetFunctionBitMaskAndMapMask) {
  const struct {
    const char* name;
    // Set bits in enable pick the planes that take their set_reset bit, spread over eight pixels,
    // instead of the processor's byte. The rotate value carries two settings: a right rotation in
    // its low three bits (0x0E by 3 gives 0xC1) and the function above them, 0x08 and, 0x10 or,
    // 0x18 exclusive-or.
    uint8_t set_reset, enable, rotate, mask, map;
    Planes before;
    uint8_t cpu;
    Planes after;
  } cases[] = {
      {"set/reset on every plane", 0x0A, 0x0F, 0x00, 0xFF, 0x0F, {0x12, 0x34, 0x56, 0x78}, 0x00, {0x00, 0xFF, 0x00, 0xFF}},
      {"bit mask keeps the latched bits", 0x0F, 0x0F, 0x00, 0x80, 0x0F, {0x0F, 0x0F, 0x0F, 0x0F}, 0x00, {0x8F, 0x8F, 0x8F, 0x8F}},
      {"set/reset clears under the mask", 0x00, 0x0F, 0x00, 0x18, 0x0F, {0xFF, 0xFF, 0xFF, 0xFF}, 0x00, {0xE7, 0xE7, 0xE7, 0xE7}},
      {"exclusive-or inverts the masked pixel", 0x00, 0x00, 0x18, 0x20, 0x0F, {0x25, 0x00, 0xFF, 0x20}, 0xFF, {0x05, 0x20, 0xDF, 0x00}},
      {"exclusive-or with set/reset", 0x05, 0x0F, 0x18, 0xFF, 0x0F, {0xF0, 0xF0, 0xF0, 0xF0}, 0x00, {0x0F, 0xF0, 0x0F, 0xF0}},
      {"and", 0x00, 0x00, 0x08, 0xFF, 0x0F, {0xF0, 0x3C, 0xFF, 0x00}, 0x0F, {0x00, 0x0C, 0x0F, 0x00}},
      {"or", 0x00, 0x00, 0x10, 0xFF, 0x0F, {0xF0, 0x3C, 0xFF, 0x00}, 0x0F, {0xFF, 0x3F, 0xFF, 0x0F}},
      {"rotate right by one", 0x00, 0x00, 0x01, 0xFF, 0x0F, {0, 0, 0, 0}, 0x01, {0x80, 0x80, 0x80, 0x80}},
      {"rotate right by three", 0x00, 0x00, 0x03, 0xFF, 0x0F, {0, 0, 0, 0}, 0x0E, {0xC1, 0xC1, 0xC1, 0xC1}},
      {"set/reset on planes 0 and 1 only", 0x0F, 0x03, 0x00, 0xFF, 0x0F, {0, 0, 0, 0}, 0x5A, {0xFF, 0xFF, 0x5A, 0x5A}},
      {"map mask leaves planes 1 and 3", 0x0F, 0x0F, 0x00, 0xFF, 0x05, {0x11, 0x22, 0x33, 0x44}, 0x00, {0xFF, 0x22, 0xFF, 0x44}},
  };
  for (const auto& c : cases) {
    // A fresh machine for each row keeps registers from leaking between rows. The mode register,
    // index 5, is not written here, so the rows rely on the machine starting in write mode 0.
    on_fresh_machine([&](platform::Machine& m) {
      const uint16_t offset = 0x1234;
      set_planes(m, offset, c.before);
      gc(0, c.set_reset);
      gc(1, c.enable);
      gc(3, c.rotate);
      gc(8, c.mask);
      seq(2, c.map);
      platform::mem_read(0xA000, offset);  // loads the latches, as the drivers do
      platform::mem_write(0xA000, offset, c.cpu);
      EXPECT_EQ(planes_at(m, offset), c.after) << c.name;
    });
  }
}

// The bytes at 20 differ from those at 10 to show which read filled the latches: had they come
// from offset 20, the high nibbles would be 0 and every plane would read 0x0F.
TEST(Ega, LatchesComeFromTheLastReadAnywhere) {
  on_fresh_machine([](platform::Machine& m) {
    set_planes(m, 10, {0xA0, 0xB0, 0xC0, 0xD0});
    set_planes(m, 20, {0x01, 0x02, 0x03, 0x04});
    seq(2, 0x0F);
    gc(1, 0x0F);
    gc(0, 0x0F);
    gc(8, 0x0F);  // low nibble from set/reset, high nibble from the latches
    platform::mem_read(0xA000, 10);
    platform::mem_write(0xA000, 20, 0x00);
    EXPECT_EQ(planes_at(m, 20), (Planes{0xAF, 0xBF, 0xCF, 0xDF}));
    // Write mode 1: the latches land whole, whatever the processor writes.
    gc(5, 0x01);
    // No read came since offset 10, so this also shows that the write to 20 left the latches
    // alone. The bit mask is still 0x0F, yet the high nibbles land too.
    platform::mem_write(0xA000, 30, 0x55);
    EXPECT_EQ(planes_at(m, 30), (Planes{0xA0, 0xB0, 0xC0, 0xD0}));
  });
}

// Bit n of the byte written fills plane n, and the bit mask still applies. With mask 0x3C, plane 0
// gets zeros in the middle (0xFF becomes 0xC3) and plane 2 gets ones there (0x00 becomes 0x3C).
TEST(Ega, WriteModeTwoSpreadsTheColourOverThePlanes) {
  on_fresh_machine([](platform::Machine& m) {
    set_planes(m, 5, {0xFF, 0xFF, 0x00, 0x00});
    seq(2, 0x0F);
    gc(5, 0x02);
    gc(8, 0x3C);
    platform::mem_read(0xA000, 5);
    platform::mem_write(0xA000, 5, 0x06);  // colour 6: planes 1 and 2
    EXPECT_EQ(planes_at(m, 5), (Planes{0xC3, 0xFF, 0x3C, 0x00}));
  });
}

TEST(Ega, ReadsAnswerTheReadMapPlaneOrTheColourCompare) {
  on_fresh_machine([](platform::Machine& m) {
    set_planes(m, 7, {0x11, 0x22, 0x33, 0x44});
    for (uint8_t p = 0; p < 4; ++p) {
      gc(4, p);
      EXPECT_EQ(platform::mem_read(0xA000, 7), 0x11 * (p + 1)) << int(p);
    }
    // Read mode 1: the bits whose pixel value is the compare colour.
    set_planes(m, 8, {0xF0, 0xCC, 0xAA, 0x00});  // pixel values 7, 3, 5, 1, 6, 2, 4, 0 from bit 7
    gc(5, 0x08);
    gc(7, 0x0F);
    // Colour 7 needs planes 0 to 2 set and plane 3 clear; only bit 7 of 0xF0, 0xCC, 0xAA and 0x00
    // fits, hence 0x80.
    gc(2, 0x07);
    EXPECT_EQ(platform::mem_read(0xA000, 8), 0x80);
    gc(2, 0x01);
    EXPECT_EQ(platform::mem_read(0xA000, 8), 0x10);
    gc(2, 0x00);
    EXPECT_EQ(platform::mem_read(0xA000, 8), 0x01);
    gc(2, 0x01);
    gc(7, 0x01);  // only plane 0 compared: every bit with plane 0 set
    EXPECT_EQ(platform::mem_read(0xA000, 8), 0xF0);
  });
}

TEST(Ega, OffsetsStayInsideThePlanes) {
  on_fresh_machine([](platform::Machine& m) {
    seq(2, 0x0F);
    gc(1, 0x0F);
    gc(0, 0x0F);
    gc(8, 0xFF);
    // No read is needed first: with mask 0xFF no bit comes from the latches. Offset 0 is checked
    // afterwards to show that a write to the last byte does not spill round to the first.
    platform::mem_write(0xA000, 0xFFFF, 0);
    EXPECT_EQ(planes_at(m, 0xFFFF), (Planes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(planes_at(m, 0), (Planes{0, 0, 0, 0}));
    EXPECT_EQ(platform::mem_read(0x9000, 0), 0xFF);  // no memory there
  });
}

TEST(Ega, RetraceWaitEndsWithinAFrameOfReads) {
  on_fresh_machine([](platform::Machine&) {
    // The first loop leaves a retrace already under way and the second waits for the next to
    // begin. Both share one count, and a failed ASSERT returns from the lambda, so a status bit
    // that never changes cannot hang the test.
    for (int wait = 0; wait < 3; ++wait) {
      unsigned reads = 0;
      while (platform::port_in(0x3DA) & 0x08) ASSERT_LE(++reads, platform::ibm::kFrameReads);
      while (!(platform::port_in(0x3DA) & 0x08)) ASSERT_LE(++reads, platform::ibm::kFrameReads + 2);
      EXPECT_GT(reads, 0u);
    }
    EXPECT_EQ(platform::port_in(0x3DB), 0xFF);  // a port nobody answers
  });
}

// Port 0x3C0 takes index and data in turn. Without the second status read, 0x05 would become the
// data of register 1 and 0x3F the next index, so both attribute checks would fail.
TEST(Ega, StatusReadPutsTheAttributeControllerBackToItsIndex) {
  on_fresh_machine([](platform::Machine& m) {
    platform::port_in(0x3DA);
    platform::port_out(0x3C0, 0x01);  // index 1; the next write would be its data
    platform::port_in(0x3DA);         // ... but the read makes it an index again
    platform::port_out(0x3C0, 0x05);
    platform::port_out(0x3C0, 0x3F);
    EXPECT_EQ(m.ega.attribute(5), 0x3F);
    EXPECT_EQ(m.ega.attribute(1), 0x00);
    platform::port_out(0x3C0, 0x14);  // index past the last register: its data is lost
    platform::port_out(0x3C0, 0x77);
    for (std::size_t n = 0; n < 20; ++n) EXPECT_NE(m.ega.attribute(n), 0x77) << n;
  });
}

// The register load of the 640 x 350 sixteen-colour mode, through the ports.
void load_640x350() {
  // In all four tables the position is the register index, and the loops below repeat the table
  // sizes as literals, so the two must change together.
  static constexpr uint8_t kSeq[] = {0x03, 0x01, 0x0F, 0x00, 0x06};
  static constexpr uint8_t kCrtc[] = {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x5E, 0x2B, 0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF};
  static constexpr uint8_t kGc[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
  static constexpr uint8_t kAttr[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x38, 0x39,
                                      0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00};
  platform::port_out(0x3C2, 0xB7);
  for (uint8_t i = 0; i < 5; ++i) seq(i, kSeq[i]);
  for (uint8_t i = 0; i < 25; ++i) {
    platform::port_out(0x3D4, i);
    platform::port_out(0x3D5, kCrtc[i]);
  }
  for (uint8_t i = 0; i < 9; ++i) gc(i, kGc[i]);
  for (uint8_t i = 0; i < 20; ++i) {
    // Makes the next write to 0x3C0 an index, whatever state earlier writes left the port in.
    platform::port_in(0x3DA);
    platform::port_out(0x3C0, i);
    platform::port_out(0x3C0, kAttr[i]);
  }
  // The indexes 0 to 19 sent above have the palette source bit, 0x20, clear, which blanks the
  // picture; this sets it again once the palette is loaded.
  platform::port_out(0x3C0, 0x20);
  platform::port_out(0x3C2, 0xA7);
}

// Sets pixel (x, y from the top) to a colour through set/reset, as a driver does.
void put(unsigned x, unsigned y, uint8_t colour) {
  gc(1, 0x0F);
  gc(0, colour);
  // Bit 7 is the leftmost pixel: x = 100 gives 0x08 in byte 12 of its row, and x = 639 gives 0x01
  // in byte 79.
  gc(8, uint8_t(0x80 >> (x % 8)));
  const uint16_t offset = uint16_t(y * 80 + x / 8);
  // The read loads the latches, which keep the other seven pixels of the byte. The value written
  // does not matter, since set/reset supplies all four planes. Write mode 0 and an open map mask
  // are expected from load_640x350.
  platform::mem_write(0xA000, offset, uint8_t(platform::mem_read(0xA000, offset) | 0xFF));
}

TEST(Ega, FrameShowsSixteenColoursThroughTheAttributePalette) {
  const struct {
    uint8_t colour;
    Rgb rgb;
  } cases[] = {{0, kBlack}, {1, {0x00, 0x00, 0xAA}}, {6, {0xAA, 0xAA, 0x00}},
               {8, {0x55, 0x55, 0x55}}, {9, {0x55, 0x55, 0xFF}}, {15, {0xFF, 0xFF, 0xFF}}};
  for (const auto& c : cases) {
    on_fresh_machine([&](platform::Machine& m) {
      load_640x350();
      EXPECT_EQ(m.shown(), platform::ibm::Display::kEga);
      put(0, 0, 15);
      put(639, 349, c.colour);
      put(100, 200, c.colour);
      const platform::Frame f = frame_of(m);
      ASSERT_EQ(f.width, 640u);
      ASSERT_EQ(f.height, 350u);
      // Pixels are 35 wide to 48 high, so 640 x 350 of them fill a 4:3 picture: 640 * 35 / (350 *
      // 48) = 4/3.
      EXPECT_EQ(f.aspect_x * 48, f.aspect_y * 35);
      EXPECT_EQ(pixel(f, 0, 0), (Rgb{0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(pixel(f, 639, 349), c.rgb) << int(c.colour);
      EXPECT_EQ(pixel(f, 100, 200), c.rgb) << int(c.colour);
      // This neighbour shares a byte with x = 100, so it would light up if the bit mask were
      // ignored.
      EXPECT_EQ(pixel(f, 101, 200), kBlack);
      // Colour plane enable: without plane 3, colour 15 shows as colour 7.
      platform::port_in(0x3DA);
      platform::port_out(0x3C0, 0x32);  // register 12h, palette source kept on
      platform::port_out(0x3C0, 0x07);
      EXPECT_EQ(pixel(frame_of(m), 0, 0), (Rgb{0xAA, 0xAA, 0xAA}));
    });
  }
}

TEST(Ega, BlankWhileVideoIsOffOrThePaletteIsLoaded) {
  on_fresh_machine([](platform::Machine& m) {
    load_640x350();
    put(3, 3, 15);
    // Proves the pixel is visible first, so that black below can only come from blanking.
    EXPECT_NE(pixel(frame_of(m), 3, 3), kBlack);
    platform::port_out(0x3C2, 0xB7);  // video off
    EXPECT_EQ(pixel(frame_of(m), 3, 3), kBlack);
    // Video goes back on so that the palette source bit alone accounts for the next black frame,
    // which still keeps its 640 pixel width.
    platform::port_out(0x3C2, 0xA7);
    platform::port_in(0x3DA);
    platform::port_out(0x3C0, 0x00);  // index with the palette source bit clear
    const platform::Frame f = frame_of(m);
    EXPECT_EQ(f.width, 640u);
    EXPECT_EQ(pixel(f, 3, 3), kBlack);
  });
}

}  // namespace
