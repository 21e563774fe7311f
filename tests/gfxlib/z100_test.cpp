// SPDX-License-Identifier: MIT
// The Z-100 driver as the hardware sees it: planes, port writes, console bytes.
#include "platform/ports.h"
#include "tests/gfxlib/fixture.h"

namespace gfxtest {
namespace {

using platform::PortWrite;
using Registers = std::array<uint8_t, 10>;

// The port writes of a Z-100 initialisation: video off, the controller from
// register 9 down to 0, video on.
std::vector<PortWrite> init_ports(const Registers& r) {
  // Each register takes two writes, its number to DCh and then its value to DDh. With the two
  // video control writes that makes 22 in all.
  std::vector<PortWrite> out = {{0xD8, 0x77}};
  for (int n = 9; n >= 0; --n) {
    out.push_back({0xDC, uint8_t(n)});
    out.push_back({0xDD, r[n]});
  }
  out.push_back({0xD8, 0x78});
  return out;
}

// The order of the port writes is compared as well as the final register values, so reordering the
// driver's loop fails here even if the controller ends up the same.
TEST_F(Gfx, InitialisationProgramsTheControllerNineFirst) {
  struct Case {
    uint16_t submode, interlace;
    Registers registers;
  };
  // In submode 0 the interlace word becomes register 8, the ninth value. The last row passes 5,
  // which submode 0 would refuse, and still expects success with register 8 at 3.
  const Case cases[] = {
      {0, 0, {0x71, 0x50, 0x59, 0x39, 0x0F, 0x02, 0x0F, 0x0F, 0x00, 0x0F}},
      {0, 1, {0x71, 0x50, 0x59, 0x39, 0x0F, 0x02, 0x0F, 0x0F, 0x01, 0x0F}},
      // Word 2 is not read in submode 1.
      {1, 5, {0x6F, 0x50, 0x58, 0x39, 0x1F, 0x06, 0x1E, 0x1E, 0x03, 0x0E}},
  };
  for (const Case& c : cases) {
    SetUp();
    const uint16_t block[GD_PARAMS_WORDS] = {7, 0, c.interlace, 0, 0};
    run([&] { gd_init(GD_DEV_Z100, int16_t(c.submode), block, &status_); });
    EXPECT_EQ(status_, GD_OK);
    EXPECT_EQ(m().port_log, init_ports(c.registers)) << "submode " << c.submode;
    EXPECT_EQ(console(), "\x1bx5");
    for (std::size_t n = 0; n < 10; ++n) EXPECT_EQ(m().crtc.reg(n), c.registers[n]) << n;
  }
}

// Goes from interlace 1 through the 480-line mode and back, to show that register 8 comes from the
// current block and not from what an earlier initialisation left.
TEST_F(Gfx, LaterSubmodeZeroInitialisationWritesItsOwnInterlaceOption) {
  init_z100(0, 1);
  EXPECT_EQ(m().crtc.reg(8), 1);
  init_z100(1);
  EXPECT_EQ(m().crtc.reg(8), 3);
  // Emptied so that the indices below count from the start of the next initialisation.
  m().port_log.clear();
  init_z100(0, 0);
  // Entry 0 turns the video off, 1 and 2 program register 9, and so 3 and 4 are the number and
  // value for register 8.
  EXPECT_EQ(m().port_log[3], (PortWrite{0xDC, 8}));
  EXPECT_EQ(m().port_log[4], (PortWrite{0xDD, 0}));
  EXPECT_EQ(m().crtc.reg(8), 0);
}

// The block is checked in full before the first port write or console byte, but the library counts
// as initialised afterwards.
TEST_F(Gfx, RefusedParameterBlockLeavesTheHardwareAlone) {
  struct Case {
    uint16_t submode;
    uint16_t block[GD_PARAMS_WORDS];
    uint16_t status;
    uint16_t max_y;  // of the installed table
  };
  // max_y shows how far the checks got. The colour failures leave 479 even in submode 0, while the
  // interlace failure comes after the height is set and leaves 239.
  const Case cases[] = {
      {0, {8, 0, 0, 0, 0}, GD_Z100_BAD_COLOR, 479},
      {1, {0xFFFF, 0, 0, 0, 0}, GD_Z100_BAD_COLOR, 479},
      {0, {0, 8, 0, 0, 0}, GD_Z100_BAD_BACKGROUND, 479},
      {1, {3, 3, 0, 0, 0}, GD_Z100_SAME_COLORS, 479},
      {0, {7, 0, 2, 0, 0}, GD_Z100_BAD_INTERLACE, 239},  // the height is set first
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    run([&] {
      gd_init(GD_DEV_Z100, int16_t(c.submode), c.block, &status_);
      EXPECT_EQ(status_, c.status);
      gd_get_max(&max_x, &max_y);
    });
    // This is the status of gd_get_max, which replaced the refusal checked inside the run.
    EXPECT_EQ(status_, GD_OK) << "initialised, with the Z-100 table";
    EXPECT_EQ(max_x, 639);
    EXPECT_EQ(max_y, c.max_y);
    EXPECT_TRUE(m().port_log.empty());
    EXPECT_EQ(console(), "");
    // Register 8 still has the value the machine's console starts with.
    EXPECT_EQ(m().crtc.reg(8), platform::Crtc::kConsoleValues[8]);
  }
}

// A refused submode leaves the library initialised but with no driver table behind it. The drawing
// entries must then do nothing, and still not answer GD_NOT_INITIALISED.
TEST_F(Gfx, RefusedSubmodeBeforeAnyTableDrawsNothing) {
  const uint16_t block[GD_PARAMS_WORDS] = {7, 0, 0, 0, 0};
  run([&] {
    gd_init(GD_DEV_Z100, 2, block, &status_);
    EXPECT_EQ(status_, GD_Z100_BAD_MODE);
    uint16_t previous;
    const std::function<void()> entries[] = {
        [] { gd_plot(0, 0); },       [] { gd_line_to(10, 10); },     [] { gd_move(3, 3); },
        [] { gd_clear(); },          [] { gd_set_color(3); },        [] { gd_set_background(4); },
        [] { gd_set_write_mode(3, 0); }, [] { gd_plot(5, 5); },    [] { gd_line_to(0, 0); },
        [&] { gd_set_line_style(0, &previous); }};
    for (const auto& e : entries) {
      e();
      EXPECT_NE(status_, GD_NOT_INITIALISED);
    }
  });
  // Three planes of zeros: neither the refused initialisation nor a later entry touched video
  // memory.
  EXPECT_EQ(planes(), std::vector<uint8_t>(3 * platform::kPlaneSize, 0));
  EXPECT_TRUE(m().port_log.empty());
  EXPECT_EQ(console(), "");
}

// The one byte of the C000h plane that a colour-1 pixel set.
struct Byte {
  uint16_t offset;
  uint8_t value;
  // Lets gtest compare whole vectors of Byte.
  bool operator==(const Byte&) const = default;
};
// Lists all set bytes of the plane with their offsets, so a test that expects one byte also fails
// on a stray one elsewhere.
std::vector<Byte> nonzero(const std::array<uint8_t, platform::kPlaneSize>& p) {
  std::vector<Byte> out;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i]) out.push_back({uint16_t(i), p[i]});
  return out;
}
// How many bytes of a plane differ from `value`.
std::size_t other_bytes(const std::array<uint8_t, platform::kPlaneSize>& p, uint8_t value) {
  // Goes over the full plane, including the bytes of each row that lie outside the picture.
  return std::size_t(std::count_if(p.begin(), p.end(), [&](uint8_t b) { return b != value; }));
}
// gtest finds this through the namespace of Byte, so it must stay beside it. The cast prints the
// value as a number, since a uint8_t would come out as a character.
void PrintTo(const Byte& b, std::ostream* os) { *os << b.offset << ":" << int(b.value); }

TEST_F(Gfx, LocateGivesOffsetAndMask) {
  struct Case {
    uint16_t submode, x, y;
    Byte byte;
  };
  // The offset is (height - 1 - y) * 128 + x / 8 and the mask 0x80 >> (x % 8). For (13, 100) in
  // submode 0 that is row 139, byte 1 and 0x80 >> 5 = 0x04.
  const Case cases[] = {
      {0, 0, 0, {239 * 128, 0x80}},   {0, 639, 239, {79, 0x01}},
      {0, 13, 100, {139 * 128 + 1, 0x04}}, {1, 0, 0, {479 * 128, 0x80}},
      {1, 639, 479, {79, 0x01}},      {1, 8, 1, {478 * 128 + 1, 0x80}},
      {1, 319, 240, {239 * 128 + 39, 0x01}},
  };
  for (const Case& c : cases) {
    SetUp();
    init_z100(c.submode);
    run([&] {
      // Colour 1 sets its bit in the C000h plane, the one inspected below.
      gd_set_color(1);
      gd_plot(int16_t(c.x), int16_t(c.y));
    });
    EXPECT_EQ(nonzero(plane(0xC000)), std::vector<Byte>{c.byte}) << c.x << "," << c.y;
  }
}

TEST_F(Gfx, StepsMoveOffsetAndMaskByOnePixel) {
  struct Case {
    const char* name;
    Point from, to;
    Byte byte;
  };
  // Each line is one pixel long and leaves out its start, so the byte found is where a single step
  // led. From (7, 5) to (8, 5) the mask wraps from 0x01 to 0x80 and the offset grows by one; a
  // step up subtracts 128.
  const Case cases[] = {
      {"right_within_byte", {2, 5}, {3, 5}, {234 * 128, 0x10}},
      {"right_into_next_byte", {7, 5}, {8, 5}, {234 * 128 + 1, 0x80}},
      {"left_into_previous_byte", {8, 5}, {7, 5}, {234 * 128, 0x01}},
      {"left_within_byte", {3, 5}, {2, 5}, {234 * 128, 0x20}},
      {"up", {3, 5}, {3, 6}, {233 * 128, 0x10}},
      {"down", {3, 6}, {3, 5}, {234 * 128, 0x10}},
  };
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_color(1);
      gd_move(int16_t(c.from.x), int16_t(c.from.y));
      gd_line_to(int16_t(c.to.x), int16_t(c.to.y));
    });
    EXPECT_EQ(nonzero(plane(0xC000)), std::vector<Byte>{c.byte}) << c.name;
  }
}

TEST_F(Gfx, ColourFiveAndItsInversion) {
  init_z100(0);
  // Row 0 is the last of 240, x / 8 is 1, and the mask is 0x80 >> 1.
  const uint16_t offset = 239 * 128 + 1, mask = 0x40;  // (9, 0)
  run([] {
    gd_set_color(5);
    gd_plot(9, 0);
  });
  // Colour 5 is 1 + 4. Bit 1 belongs to C000h and bit 4 to D000h, while E000h holds bit 2 and
  // stays clear.
  EXPECT_EQ(plane(0xC000)[offset], mask);
  EXPECT_EQ(plane(0xD000)[offset], mask);
  EXPECT_EQ(plane(0xE000)[offset], 0);
  // Write mode 3 flips the pixel in all three planes whatever the current colour is: 5 becomes 5 ^
  // 7 = 2. An exclusive-or with colour 5 would have given 0.
  run([] {
    gd_set_write_mode(3, 0);
    gd_plot(9, 0);
  });
  EXPECT_EQ(plane(0xC000)[offset], 0);
  EXPECT_EQ(plane(0xD000)[offset], 0);
  EXPECT_EQ(plane(0xE000)[offset], mask);
  EXPECT_EQ(pixel(9, 0), 2);
}

// Goes through all 64 pairs of old and new colour. A writer has to clear the planes its colour
// lacks as well as set the others, which a blank screen alone would not reveal.
TEST_F(Gfx, EveryColourWriterSetsAndClearsOnlyItsPixel) {
  for (int before = 0; before < 8; ++before) {
    for (int colour = 0; colour < 8; ++colour) {
      SetUp();
      init_z100(0);
      run([&] {
        // White neighbours on both sides share the byte with x = 9, so a writer that stores a
        // whole byte instead of one bit damages them.
        gd_set_color(7);
        gd_plot(8, 20);
        gd_plot(10, 20);
        gd_set_color(int16_t(before));
        gd_plot(9, 20);
        gd_set_color(int16_t(colour));
        gd_plot(9, 20);
      });
      EXPECT_EQ(pixel(9, 20), colour) << before << " -> " << colour;
      EXPECT_EQ(pixel(8, 20), 7);
      EXPECT_EQ(pixel(10, 20), 7);
      // The two neighbours are always lit; the middle pixel counts as a third unless its colour is
      // 0.
      EXPECT_EQ(pixels_not(0).size(), colour ? 3u : 2u);
    }
  }
}

// Checks the planes whole and not only the shown rows: a clear must fill the bytes outside the
// picture too.
TEST_F(Gfx, ClearFillsWholeSegmentsWithTheBackgroundBits) {
  for (uint16_t background = 0; background < 8; ++background) {
    SetUp();
    // Initialisation clears with its block's background; gd_clear with a later one.
    const uint16_t block[GD_PARAMS_WORDS] = {uint16_t(background ^ 7), background, 0, 0, 0};
    run([&] { gd_init(GD_DEV_Z100, 1, block, &status_); });
    ASSERT_EQ(status_, GD_OK);
    // Bit 1 of the background fills C000h, bit 2 E000h and bit 4 D000h. Background 6 therefore
    // gives 0x00 in C000h and 0xFF in the other two.
    const auto expect_fill = [&](uint16_t bg) {
      const uint8_t c000 = bg & 1 ? 0xFF : 0x00, e000 = bg & 2 ? 0xFF : 0x00, d000 = bg & 4 ? 0xFF : 0x00;
      EXPECT_EQ(other_bytes(plane(0xC000), c000), 0u) << bg;
      EXPECT_EQ(other_bytes(plane(0xE000), e000), 0u) << bg;
      EXPECT_EQ(other_bytes(plane(0xD000), d000), 0u) << bg;
    };
    expect_fill(background);
    // The complement of the first background, so each plane has to change its fill: 2 is followed
    // by 5.
    const uint16_t later = uint16_t(7 - background);
    run([&] {
      gd_plot(1, 1);
      gd_set_background(int16_t(later));
    });
    EXPECT_EQ(pixel(100, 100), background) << "set_background alone does not repaint";
    run([] { gd_clear(); });
    expect_fill(later);
  }
}

TEST_F(Gfx, ClearKeepsTheCurrentPoint) {
  init_z100(0);
  run([] {
    gd_move(20, 20);
    gd_clear();
    gd_line_to(22, 20);
  });
  EXPECT_EQ(pixels_not(0), (std::vector<Point>{{21, 20}, {22, 20}}));
}

// A restore record and what the close makes of it. The console digits and the status are separate,
// because a bad record still sends a complete sequence.
struct CloseCase {
  const char* name;
  uint16_t record[GD_RESTORE_WORDS];
  const char* colours;  // the two digits sent
  uint16_t status;
  bool r8_written;
};

TEST_F(Gfx, CloseSendsTheSequenceAndReportsTheRecord) {
  // The digits swap the bits worth 2 and 4: colour 1 on 2 is sent as 14, and 4 on 3 as 25. Any
  // colour fault sends 70 instead. A bad register-8 flag takes over the status and writes no port,
  // but leaves good colours in place, so {2, 1, 0xFFFF} still sends 41.
  const CloseCase cases[] = {
      {"white_on_black", {7, 0, 0}, "70", GD_OK, false},
      {"blue_on_green", {1, 2, 0}, "14", GD_OK, false},
      {"magenta_on_yellow", {5, 6, 0}, "36", GD_OK, false},
      {"red_on_cyan", {4, 3, 0}, "25", GD_OK, false},
      {"same_colours", {3, 3, 0}, "70", GD_Z100_TEXT_SAME_COLORS, false},
      {"bad_colour", {9, 0, 0}, "70", GD_Z100_TEXT_BAD_COLOR, false},
      {"bad_colour_before_background", {9, 9, 0}, "70", GD_Z100_TEXT_BAD_COLOR, false},
      {"negative_colour", {0xFFFF, 0, 0}, "70", GD_Z100_TEXT_BAD_COLOR, false},
      {"bad_background", {1, 8, 0}, "70", GD_Z100_TEXT_BAD_BACKGROUND, false},
      {"register_8", {7, 0, 1}, "70", GD_OK, true},
      {"register_8_with_bad_colours", {3, 3, 1}, "70", GD_Z100_TEXT_SAME_COLORS, true},
      {"bad_flag", {7, 0, 2}, "70", GD_Z100_BAD_R8_FLAG, false},
      {"bad_flag_replaces_colour_failure", {3, 3, 2}, "70", GD_Z100_BAD_R8_FLAG, false},
      {"bad_flag_keeps_good_colours", {2, 1, 0xFFFF}, "41", GD_Z100_BAD_R8_FLAG, false},
  };
  for (const CloseCase& c : cases) {
    SetUp();
    init_z100(0);
    const auto ports = m().port_log.size();
    run([&] {
      gd_close(GD_DEV_Z100, c.record);
      // Read before the plot below, which replaces it with GD_NOT_INITIALISED.
      EXPECT_EQ(status_, c.status) << c.name;
      gd_plot(0, 0);
      EXPECT_EQ(status_, GD_NOT_INITIALISED) << c.name << ": closed whatever the result";
    });
    EXPECT_EQ(console(), std::string("\x1bx5\x1bz\x1bm") + c.colours + "\x1b" "E") << c.name;
    // Cuts off the writes of the initialisation and keeps those made by the close.
    const std::vector<PortWrite> after(m().port_log.begin() + long(ports), m().port_log.end());
    if (c.r8_written)
      EXPECT_EQ(after, (std::vector<PortWrite>{{0xDC, 8}, {0xDD, 1}})) << c.name;
    else
      EXPECT_TRUE(after.empty()) << c.name;
  }
}

}  // namespace
TEST_F(Gfx, WritersUnderEveryPortStateDoWhatTheirPlaneWritesWould) {
  // A program may set port D8h after initialisation (write-multiple bits
  // low, or memory off). Setting (mode 0) and inverting (mode 3) a pixel in
  // every colour must leave the planes as the writer's read and write of each
  // plane, C000h, E000h, D000h in turn, would leave them.
  for (const uint8_t control : {0x78, 0x08, 0x68, 0x58, 0x38, 0xF8}) {
    for (const int16_t mode : {0, 3}) {
      for (int16_t colour = 0; colour < 8; ++colour) {
        SetUp();
        init_z100(0);
        // Copied after the initialisation and before the plot, so both sides start from the same
        // cleared planes.
        platform::Video reference = m().video;
        const uint16_t x = 21, y = 100;
        run([&] {
          gd_set_write_mode(mode, 0);
          gd_set_color(colour);
          // Set inside the run, after the mode and colour, so that the plot is the call that meets
          // the changed port.
          platform::port_out(platform::kVideoControlPort, control);
          gd_plot(int16_t(x), int16_t(y));
        });
        reference.set_control(control);
        // For (21, 100) this is row 139, byte 2, so 17794, and the mask is 0x80 >> 5 = 0x04.
        const uint16_t offset = uint16_t((239 - y) * 128 + x / 8);
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        // The order matters: with write-multiple on, a write to one segment also lands in other
        // planes, and the last write decides what remains.
        for (const auto& [segment, bit] : {std::pair{0xC000, 1}, {0xE000, 2}, {0xD000, 4}}) {
          // Read afresh for each segment, because the write before it may already have changed
          // this plane.
          const uint8_t old = reference.read(uint16_t(segment), offset);
          // Mode 3 inverts the bit without regard to the colour. Mode 0 sets it where the colour
          // has this plane's bit and clears it elsewhere.
          const uint8_t value = mode == 3 ? uint8_t(old ^ mask) : colour & bit ? uint8_t(old | mask) : uint8_t(old & ~mask);
          reference.write(uint16_t(segment), offset, value);
        }
        for (const platform::Plane p : {platform::kBlue, platform::kRed, platform::kGreen})
          EXPECT_TRUE(m().video.plane(p) == reference.plane(p))
              << "port " << int(control) << ", mode " << mode << ", colour " << colour << ", plane " << p;
      }
    }
  }
}

// The writers look at port D8h and the screen's drawn mark once and keep
// going directly while neither changes: a console clear between two points, or
// a change of port D8h, must still be seen by the next point.
TEST_F(Gfx, APointAfterAConsoleClearOrAPortChangeIsSeenAsItsWritesWouldBe) {
  init_z100(0);
  run([&] { gd_plot(10, 10); });
  // Confirms that the first point set the mark; without that, the check after the console clear
  // would pass for nothing.
  ASSERT_TRUE(m().video.drawn_since_clear());
  // ESC E clears the screen by way of the console, behind the library's back, and takes the drawn
  // mark away.
  for (const uint8_t c : std::string_view("\x1b" "E")) m().console.write(c);
  ASSERT_FALSE(m().video.drawn_since_clear());
  run([&] { gd_plot(11, 10); });
  EXPECT_TRUE(m().video.drawn_since_clear()) << "the point after the clear did not mark the new screen";
  // Write-multiple into every plane: each plane's write of colour 4 lands in
  // all three, and the last (D000h, bit set) leaves the pixel colour 7.
  run([&] {
    gd_set_color(4);
    platform::port_out(platform::kVideoControlPort, 0x08);
    gd_plot(20, 10);
  });
  EXPECT_EQ(pixel(20, 10), 7) << "the point went past port D8h";
  // Memory off: nothing lands, whatever was reachable before.
  run([&] {
    platform::port_out(platform::kVideoControlPort, 0xF8);
    gd_plot(30, 10);
    // Memory is switched on again for the last plot, which must find the port changed once more
    // and draw.
    platform::port_out(platform::kVideoControlPort, 0x78);
  });
  EXPECT_EQ(pixel(30, 10), 0);
  run([&] { gd_plot(31, 10); });
  // Colour 4 is still selected, and with the normal port value it reaches only its own plane, so
  // the pixel reads 4 and not 7.
  EXPECT_EQ(pixel(31, 10), 4);
}

}  // namespace gfxtest
