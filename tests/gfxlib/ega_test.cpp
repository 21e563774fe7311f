// SPDX-License-Identifier: MIT
// The EGA driver as the adapter sees it: the register load, the graphics
// controller writes of each pixel, the planes, and every status code.
#include "tests/gfxlib/fixture.h"
#include "tests/gfxlib/screens.h"

namespace gfxtest {
namespace {

using platform::PortWrite;
using Ports = std::vector<PortWrite>;

Ports graphics(uint8_t index, uint8_t value) { return {{0x3CE, index}, {0x3CF, value}}; }

Ports join(std::initializer_list<Ports> parts) {
  Ports out;
  for (const Ports& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The 60-byte register load: miscellaneous output, sequencer 0..4, CRT
// controller 0..24, graphics controller 0..8, attribute controller 0..19
// (each index and value on 3C0h after a read of 3DAh), then the palette on,
// video on and the last three ports.
Ports register_load() {
  const uint8_t sequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
  const uint8_t crtc[25] = {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x5E, 0x2B, 0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF};
  const uint8_t gc[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
  const uint8_t attributes[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x38, 0x39,
                                  0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00};
  Ports out = {{0x3C2, 0xB7}};
  for (uint8_t n = 0; n < 5; ++n) out.insert(out.end(), {{0x3C4, n}, {0x3C5, sequencer[n]}});
  for (uint8_t n = 0; n < 25; ++n) out.insert(out.end(), {{0x3D4, n}, {0x3D5, crtc[n]}});
  for (uint8_t n = 0; n < 9; ++n) out.insert(out.end(), {{0x3CE, n}, {0x3CF, gc[n]}});
  for (uint8_t n = 0; n < 20; ++n) out.insert(out.end(), {{0x3C0, n}, {0x3C0, attributes[n]}});
  out.insert(out.end(), {{0x3C0, 0x20}, {0x3C2, 0xA7}, {0x3DA, 0x00}, {0x3CC, 0x00}, {0x3CA, 0x01}});
  return out;
}

// clear: replace with set/reset on every plane, the background, every bit,
// and the current mask back.
Ports clear_ports(uint8_t background, uint8_t mask) {
  return join({graphics(3, 0x00), graphics(1, 0x0F), graphics(0, background), graphics(8, 0xFF),
               graphics(8, mask)});
}

void init_ega(uint16_t colour, uint16_t background, uint16_t* status) {
  const uint16_t block[GD_PARAMS_WORDS] = {colour, background, 0, 0, 0};
  gd_init(GD_DEV_EGA, 0, block, status);
}

TEST_F(Gfx, EgaInitialisationLoadsTheRegistersAndClears) {
  run([&] { init_ega(3, 0, &status_); });
  EXPECT_EQ(status_, GD_OK);
  // Video off, the load, (0, 0) located, the clear, video on.
  const Ports expected =
      join({{{0x3C2, 0xB7}}, register_load(), graphics(8, 0x80), clear_ports(0, 0x80), {{0x3C2, 0xA7}}});
  EXPECT_EQ(m().port_log.size(), 138u);  // 124 of them the load
  EXPECT_EQ(m().port_log, expected);
  const platform::ibm::Ega& ega = m().ega;
  EXPECT_EQ(ega.misc(), 0xA7);
  EXPECT_EQ(ega.sequencer[2], 0x0F);
  EXPECT_EQ(ega.crtc[0x12], 0x5D);
  EXPECT_EQ(ega.attribute(8), 0x38);
  EXPECT_EQ(ega.attribute(0x12), 0x0F);
  EXPECT_EQ(ega.attribute_index(), 0x20);
}

TEST_F(Gfx, EgaClearFillsOnePageOfEveryPlane) {
  for (uint16_t background : {0, 5, 10, 15}) {
    SetUp();
    std::vector<uint8_t> cleared;
    run([&] {
      init_ega(background ? 0 : 1, background, &status_);
      gd_move(9, 9);
      gd_set_background(int16_t(15 - background));
      m().port_log.clear();
      gd_clear();
      cleared = memory(m(), Layout::kEga);
    });
    EXPECT_EQ(m().port_log, clear_ports(uint8_t(15 - background), 0x40)) << background;
    for (unsigned p = 0; p < 4; ++p) {
      const auto plane = cleared.begin() + long(p * kEgaPlane);
      const uint8_t fill = ((15 - background) >> p) & 1 ? 0xFF : 0x00;
      EXPECT_EQ(std::count(plane, plane + 0x6D60, fill), 0x6D60) << p;
      EXPECT_EQ(std::count(plane + 0x6D60, plane + long(kEgaPlane), 0), long(kEgaPlane) - 0x6D60) << p;
    }
  }
}

TEST_F(Gfx, EgaLocatesRowsOf80BytesAndWritesTheBitMask) {
  struct Case {
    uint16_t x, y;
    uint16_t offset;
    uint8_t mask;
  };
  const Case cases[] = {{0, 0, 349 * 80, 0x80}, {639, 349, 79, 0x01}, {10, 100, 249 * 80 + 1, 0x20}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<uint8_t> drawn;
    run([&] {
      init_ega(5, 0, &status_);
      m().port_log.clear();
      gd_plot(int16_t(c.x), int16_t(c.y));
      drawn = memory(m(), Layout::kEga);
    });
    EXPECT_EQ(m().port_log, join({graphics(8, c.mask), graphics(0, 5)}));
    // Colour 5: planes 0 and 2.
    for (unsigned p = 0; p < 4; ++p) {
      const uint8_t expected = p == 0 || p == 2 ? c.mask : 0;
      EXPECT_EQ(drawn[p * kEgaPlane + c.offset], expected) << c.x << "," << c.y << " plane " << p;
      EXPECT_EQ(std::count(drawn.begin() + long(p * kEgaPlane), drawn.begin() + long((p + 1) * kEgaPlane), 0),
                long(kEgaPlane) - (expected ? 1 : 0));
    }
  }
}

TEST_F(Gfx, EgaColoursAndTheirInversion) {
  for (int16_t colour = 0; colour < 16; ++colour) {
    SetUp();
    std::vector<uint8_t> drawn, inverted;
    run([&] {
      init_ega(15, 0, &status_);
      gd_plot(8, 8);
      gd_plot(10, 8);
      gd_set_color(colour);
      gd_plot(9, 8);
      drawn = memory(m(), Layout::kEga);
      gd_set_write_mode(3, 0);
      gd_plot(9, 8);
      inverted = memory(m(), Layout::kEga);
    });
    EXPECT_EQ(colour_at(drawn, Layout::kEga, 9, 8), colour);
    EXPECT_EQ(colour_at(drawn, Layout::kEga, 8, 8), 15);
    EXPECT_EQ(colour_at(drawn, Layout::kEga, 10, 8), 15);
    EXPECT_EQ(colour_at(inverted, Layout::kEga, 9, 8), 15 - colour);
    EXPECT_EQ(colour_at(inverted, Layout::kEga, 10, 8), 15);
  }
}

// What each writer sends to the graphics controller before its read and
// write; the exclusive-or settings stay until something switches them back.
TEST_F(Gfx, EgaWritersKeepTheFunctionBetweenPixels) {
  const Ports set = graphics(0, 9), background = graphics(0, 2);
  const Ports exclusive_or = join({graphics(3, 0x18), graphics(1, 0x00)});
  const Ports replace = join({graphics(3, 0x00), graphics(1, 0x0F)});
  struct Case {
    const char* name;
    int16_t mode, opaque, style;
    Ports ports;  // after the mode change, for two pixels to the right
  };
  const Case cases[] = {
      {"set", 0, 0, -1, join({graphics(8, 0x40), set, graphics(8, 0x20), set})},
      {"set_styled_opaque", 1, 1, 0x4000, join({graphics(8, 0x40), background, graphics(8, 0x20), set})},
      {"set_styled", 1, 0, 0x4000, join({graphics(8, 0x40), graphics(8, 0x20), set})},
      {"xor", 3, 0, -1, join({graphics(8, 0x40), exclusive_or, graphics(8, 0x20), exclusive_or})},
      // A 0 style bit writes the background, not an inversion, and switches
      // the function back first.
      {"xor_styled_opaque", 4, 1, int16_t(0x8000),
       join({graphics(8, 0x40), exclusive_or, graphics(8, 0x20), replace, background})},
      {"xor_styled", 4, 0, int16_t(0x8000), join({graphics(8, 0x40), exclusive_or, graphics(8, 0x20)})},
      {"nothing", 7, 1, -1, join({graphics(8, 0x40), graphics(8, 0x20)})},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t previous = 0;
    Ports mode_change;
    run([&] {
      init_ega(9, 2, &status_);
      gd_move(0, 0);
      gd_set_line_style(c.style, &previous);
      m().port_log.clear();
      gd_set_write_mode(c.mode, c.opaque);
      mode_change = m().port_log;
      m().port_log.clear();
      gd_line_to(2, 0);
    });
    EXPECT_EQ(mode_change, c.mode <= 2 ? replace : Ports{}) << c.name;
    EXPECT_EQ(m().port_log, c.ports) << c.name;
  }
}

TEST_F(Gfx, EgaPutSetWritesAgainAfterExclusiveOr) {
  std::vector<uint8_t> drawn;
  run([&] {
    init_ega(12, 0, &status_);
    gd_set_write_mode(3, 0);
    gd_plot(1, 1);  // 15
    gd_set_write_mode(0, 0);
    gd_plot(1, 1);  // 12 again, not an inversion
    gd_plot(2, 1);
    drawn = memory(m(), Layout::kEga);
  });
  EXPECT_EQ(colour_at(drawn, Layout::kEga, 1, 1), 12);
  EXPECT_EQ(colour_at(drawn, Layout::kEga, 2, 1), 12);
}

TEST_F(Gfx, EgaStatusCodes) {
  struct Case {
    const char* name;
    int16_t submode;
    uint16_t colour, background;
    uint16_t status;
    uint16_t max_x;  // of the table then active (FFFFh: none yet)
    bool programmed;
  };
  const Case cases[] = {
      {"bad_mode", 1, 3, 0, GD_EGA_BAD_MODE, 0xFFFF, false},
      {"negative_mode", -1, 3, 0, GD_EGA_BAD_MODE, 0xFFFF, false},
      {"same_colours", 0, 7, 7, GD_EGA_SAME_COLORS, 639, false},
      // The equality test sees 17 and 1; the colour is then 1 on 1.
      {"colour_range", 0, 17, 1, GD_EGA_COLOR_RANGE, 639, true},
      {"background_range", 0, 1, 0x12, GD_EGA_BACKGROUND_RANGE, 639, true},
      {"both_ranges", 0, 0x10, 0x21, GD_EGA_BACKGROUND_RANGE, 639, true},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    std::vector<uint8_t> drawn;
    run([&] {
      const uint16_t block[GD_PARAMS_WORDS] = {c.colour, c.background, 0, 0, 0};
      gd_init(GD_DEV_EGA, c.submode, block, &status_);
      EXPECT_EQ(status_, c.status) << c.name;
      gd_get_max(&max_x, &max_y);
      if (c.programmed) gd_plot(4, 4);
      drawn = memory(m(), Layout::kEga);
    });
    EXPECT_EQ(max_x, c.max_x) << c.name;
    EXPECT_EQ(max_y, c.max_x == 639 ? 349 : 0xFFFF) << c.name;
    EXPECT_EQ(m().port_log.empty(), !c.programmed) << c.name;
    if (c.programmed) {
      EXPECT_EQ(colour_at(drawn, Layout::kEga, 4, 4), c.colour & 15) << c.name;
      EXPECT_EQ(colour_at(drawn, Layout::kEga, 5, 4), c.background & 15) << c.name;
    }
  }
  // The colour entries warn the same way.
  SetUp();
  run([&] {
    init_ega(1, 0, &status_);
    gd_set_color(16);
    EXPECT_EQ(status_, GD_EGA_COLOR_RANGE);
    gd_set_background(-1);
    EXPECT_EQ(status_, GD_EGA_BACKGROUND_RANGE);
    gd_set_color(15);
    EXPECT_EQ(status_, GD_OK);
  });
}

TEST_F(Gfx, EgaCloseSetsTheBiosMode) {
  for (uint16_t mode : {3, 16}) {
    SetUp();
    const uint16_t record[GD_RESTORE_WORDS] = {mode, 9, 9, 9, 9, 9, 9};
    run([&] {
      init_ega(1, 0, &status_);
      gd_close(GD_DEV_EGA, record);
      EXPECT_EQ(status_, GD_OK);
      gd_plot(0, 0);
      EXPECT_EQ(status_, GD_NOT_INITIALISED);
    });
    EXPECT_EQ(m().bios.mode, mode);
  }
}


// A refused EGA initialisation installs the table before select_page; its
// pixels still go to A000h, never into the memory of the device before it.
TEST_F(Gfx, EgaRefusedInitialisationNeverDrawsIntoAnotherAdapter) {
  std::vector<uint8_t> before, after;
  run([&] {
    const uint16_t cga[GD_PARAMS_WORDS] = {3, 0, 0, 0, 0};
    gd_init(GD_DEV_CGA, 0, cga, &status_);
    gd_plot(0, 199);
    before = memory(m(), Layout::kCga320);
    init_ega(7, 7, &status_);
    EXPECT_EQ(status_, GD_EGA_SAME_COLORS);
    gd_set_color(5);
    for (int16_t y = 0; y < 350; y += 7) gd_line_to(int16_t(y), y);
    gd_clear();
    after = memory(m(), Layout::kCga320);
  });
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace gfxtest
