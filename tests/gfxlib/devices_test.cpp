// SPDX-License-Identifier: MIT
// Every device draws the same picture: one drawing in every write mode, with
// and without the opaque flag, line styles, a fill pattern, lines in every
// direction, plots and a clear, inside 320 or 640 x 200. The Z-100 (whose
// pixels its own tests pin down) draws it first; each IBM device, in every
// mode of the library's list, must then hold, bit for bit in its whole
// memory, the same picture in its own layout.
#include "examples/modes.h"
#include "tests/gfxlib/fixture.h"
#include "tests/gfxlib/screens.h"

namespace gfxtest {
namespace {

// The picture in a box of `width` x 200 from the bottom left corner, in a
// background colour and a drawing colour that exclusive-or turns into each
// other.
void test_card(int16_t width, int16_t background, int16_t colour) {
  const uint16_t bricks[16] = {0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808,
                               0xF00F, 0x1248, 0x8421, 0x0000, 0xAAAA, 0x5555, 0x0180, 0x7FFE};
  const auto line = [](int x0, int y0, int x1, int y1) {
    gd_move(int16_t(x0), int16_t(y0));
    gd_line_to(int16_t(x1), int16_t(y1));
  };
  uint16_t previous = 0;
  gd_set_background(background);
  gd_set_color(colour);
  gd_clear();
  gd_set_fill_pattern(bricks);
  // A column per write mode and opaque flag: a solid block, then lines in that
  // mode across it and beside it, steep and shallow, in all four directions.
  const int column = width / 18;
  for (int16_t mode = 0; mode <= 8; ++mode) {
    for (int16_t opaque = 0; opaque <= 1; ++opaque) {
      const int x0 = 1 + (mode * 2 + opaque) * column, x1 = x0 + column - 2;
      gd_set_write_mode(0, 0);
      for (int y = 60; y <= 140; ++y) line(x0 - 1, y, x1, y);
      gd_set_write_mode(mode, opaque);
      gd_set_line_style(int16_t(opaque ? 0xF0F0 : 0xCC31), &previous);
      for (int k = 0; k <= column - 2; k += 3) {
        line(x0, 5, x0 + k, 195);        // steep, up and right
        line(x1, 195, x1 - k, 5);        // steep, down and left
      }
      for (int y = 20; y <= 180; y += 23) {
        line(x0, y, x1, y + 7);          // shallow, up and right
        line(x1, y + 3, x0, y - 4);      // shallow, down and left
      }
      for (int y = 150; y <= 156; ++y) gd_plot(int16_t(x0 + (y - 150) * 2), int16_t(y));
    }
  }
  // A star from the middle in exclusive-or, drawn twice on one half (which
  // restores it) and once on the other.
  gd_set_write_mode(3, 0);
  const int cx = width / 2, cy = 100;
  for (int pass = 0; pass < 3; ++pass) {
    for (int k = 0; k < 16; ++k) {
      const int ex[16] = {90, 85, 64, 35, 0, -35, -64, -85, -90, -85, -64, -35, 0, 35, 64, 85};
      const int dx = ex[k] * width / 640, dy = ex[(k + 4) % 16];
      if (pass == 2 && k >= 8) break;
      line(cx, cy, cx + dx, cy + dy);
    }
  }
  // The box's frame, solid.
  gd_set_write_mode(0, 0);
  gd_set_line_style(-1, &previous);
  gd_plot(0, 0);
  gd_line_to(int16_t(width - 1), 0);
  gd_line_to(int16_t(width - 1), 199);
  gd_line_to(0, 199);
  gd_line_to(0, 0);
}

// Every mode of the library's list (examples/modes.h) on an IBM device,
// initialised as the example does: its layout is the display the monitor
// shows, and the card takes that layout's two colours. The Z-100's own modes
// draw the reference.
struct IbmMode {
  const gfx_example::Mode* mode;
  Layout layout;
};

// Z-100 colours 2 and 5 are each other's inversion.
constexpr int16_t kZ100Background = 2, kZ100Colour = 5;

class IbmModes : public Gfx {
 protected:
  // Each mode of the list, initialised once to see which layout it shows.
  std::vector<IbmMode> ibm_modes() {
    std::vector<IbmMode> out;
    for (const gfx_example::Mode& mode : gfx_example::kModes) {
      SetUp();
      Layout layout{};
      bool ibm = false;
      run([&] {
        mode.init(&status_);
        ibm = layout_shown(m(), layout);
      });
      EXPECT_EQ(status_, GD_OK) << mode.name;
      if (ibm) out.push_back({&mode, layout});
    }
    EXPECT_GE(out.size(), 6u) << "the CGA's two modes, the 400-line adapter, the EGA and two BIOS modes";
    return out;
  }
};

TEST_F(IbmModes, EveryDeviceDrawsTheTestCardBitForBit) {
  for (const IbmMode& c : ibm_modes()) {
    const char* name = c.mode->name;
    const Layouts size = layout_of(c.layout);
    const int16_t card_width = int16_t(std::min<uint16_t>(size.width, 640));
    // The reference: the card on the Z-100 in 640 x 240.
    SetUp();
    const uint16_t z100[GD_PARAMS_WORDS] = {uint16_t(kZ100Colour), uint16_t(kZ100Background), 0, 0, 0};
    run([&] {
      gd_init(GD_DEV_Z100, 0, z100, &status_);
      test_card(card_width, kZ100Background, kZ100Colour);
    });
    ASSERT_EQ(status_, GD_OK) << name;
    std::vector<std::vector<bool>> drawn(size.height, std::vector<bool>(size.width, false));
    int pixels = 0;
    for (uint16_t y = 0; y < 200; ++y) {
      for (uint16_t x = 0; x < uint16_t(card_width); ++x) {
        const int p = pixel(x, y);
        ASSERT_TRUE(p == kZ100Background || p == kZ100Colour) << x << "," << y;
        drawn[y][x] = p == kZ100Colour;
        pixels += drawn[y][x];
      }
    }
    ASSERT_GT(pixels, 5000) << "the card draws something";

    // The device, from its screen cleared in the card's background (the
    // bytes between its rows keep what a clear leaves there).
    SetUp();
    std::vector<uint8_t> expected;
    run([&] {
      c.mode->init(&status_);
      ASSERT_EQ(status_, GD_OK) << name;
      gd_set_background(size.background);
      gd_clear();
      expected = memory(m(), c.layout);
      test_card(card_width, size.background, size.colour);
    });
    EXPECT_EQ(status_, GD_OK) << name;
    for (uint16_t y = 0; y < size.height; ++y)
      for (uint16_t x = 0; x < size.width; ++x)
        set_colour_at(expected, c.layout, x, y, drawn[y][x] ? size.colour : size.background);
    const std::vector<uint8_t> actual = memory(m(), c.layout);
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t differing = 0, first = actual.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
      if (actual[i] != expected[i]) {
        if (!differing++) first = i;
      }
    EXPECT_EQ(differing, 0u) << name << ": first at byte " << first;
  }
}

// Initialisation locates (0, 0): a line drawn at once starts there, though
// the device before it had its point elsewhere.
TEST_F(IbmModes, LineRightAfterInitialisationStartsAtTheOrigin) {
  for (const IbmMode& c : ibm_modes()) {
    const int16_t colour = layout_of(c.layout).colour;
    SetUp();
    std::vector<uint8_t> before, after;
    run([&] {
      const uint16_t z100[GD_PARAMS_WORDS] = {7, 0, 0, 0, 0};
      gd_init(GD_DEV_Z100, 0, z100, &status_);
      gd_move(300, 100);  // somewhere else first
      c.mode->init(&status_);
      gd_set_color(colour);  // moves nothing
      before = memory(m(), c.layout);
      gd_line_to(0, 3);
      after = memory(m(), c.layout);
    });
    for (uint16_t y : {1, 2, 3}) set_colour_at(before, c.layout, 0, y, colour);
    EXPECT_EQ(after, before) << c.mode->name;
  }
}

// The built-in tables reach the IBM drivers: what each initialisation and
// close sends, by the port or service call that tells its block or record.
TEST_F(Gfx, BuiltInTablesReachTheIbmDevices) {
  using platform::PortWrite;
  struct Case {
    const char* name;
    std::function<void(uint16_t*)> init;
    std::function<void()> close;
    uint16_t max_x, max_y;
    std::vector<PortWrite> init_ports;  // the colour-select value and register 8, in order
    std::vector<PortWrite> close_ports;  // the last port writes of close
    int close_mode;                      // the BIOS mode close sets, or -1
  };
  const Case cases[] = {
      {"default_0_0", [](uint16_t* s) { gd_init_default(0, 0, 1, s); }, [] { gd_close_default(); },
       319, 199, {{0x3D1, 0x01}, {0x3D9, 0x00}}, {{0x3D1, 0x71}, {0x3D8, 0x29}}, -1},
      {"default_0_1", [](uint16_t* s) { gd_init_default(0, 1, 1, s); }, [] { gd_close_default(); },
       639, 199, {{0x3D1, 0x01}, {0x3D9, 0x07}}, {{0x3D1, 0x71}, {0x3D8, 0x29}}, -1},
      {"default_2_0", [](uint16_t* s) { gd_init_default(2, 0, 1, s); }, [] { gd_close_default(); },
       639, 399, {{0x3D1, 0x03}, {0x3D9, 0x00}}, {{0x3D8, 0x29}, {0x3DF, 0x00}}, -1},
      {"default_3_0", [](uint16_t* s) { gd_init_default(3, 0, 1, s); }, [] { gd_close_default(); },
       639, 349, {}, {}, 3},
      {"display_0_0", [](uint16_t* s) { gd_init_display(0, 0, s); }, [] { gd_close_display(); },
       319, 199, {}, {}, 3},
      {"display_0_1", [](uint16_t* s) { gd_init_display(0, 1, s); }, [] { gd_close_display(); },
       319, 199, {{0x3D1, 0x02}, {0x3D9, 0x20}}, {{0x3D1, 0x71}, {0x3D8, 0x29}}, -1},
      {"display_1_0", [](uint16_t* s) { gd_init_display(1, 0, s); }, [] { gd_close_display(); },
       639, 349, {}, {}, 3},
      {"display_1_1", [](uint16_t* s) { gd_init_display(1, 1, s); }, [] { gd_close_display(); },
       639, 349, {}, {}, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    std::vector<PortWrite> init_ports, close_ports;
    run([&] {
      c.init(&status_);
      EXPECT_EQ(status_, GD_OK) << c.name;
      gd_get_max(&max_x, &max_y);
      init_ports = m().port_log;
      m().port_log.clear();
      m().bios_log.clear();
      c.close();
      EXPECT_EQ(status_, GD_OK) << c.name;
      close_ports = m().port_log;
    });
    EXPECT_EQ(max_x, c.max_x) << c.name;
    EXPECT_EQ(max_y, c.max_y) << c.name;
    // In a CGA-family initialisation register 8's value is the ninth write
    // (after video off and registers 11..9), the colour select the 26th.
    if (!c.init_ports.empty()) {
      ASSERT_GE(init_ports.size(), 26u) << c.name;
      EXPECT_EQ(init_ports[8], c.init_ports[0]) << c.name;
      EXPECT_EQ(init_ports[25], c.init_ports[1]) << c.name;
    }
    if (!c.close_ports.empty()) {
      ASSERT_GE(close_ports.size(), c.close_ports.size()) << c.name;
      EXPECT_TRUE(std::equal(c.close_ports.begin(), c.close_ports.end(),
                             close_ports.end() - long(c.close_ports.size())))
          << c.name;
    }
    if (c.close_mode >= 0) {
      ASSERT_EQ(m().bios_log.size(), 1u) << c.name;
      EXPECT_EQ(m().bios_log[0].ah, 0x00) << c.name;
      EXPECT_EQ(m().bios_log[0].al, c.close_mode) << c.name;
      EXPECT_TRUE(close_ports.empty()) << c.name;
    }
  }
}


}  // namespace
}  // namespace gfxtest
