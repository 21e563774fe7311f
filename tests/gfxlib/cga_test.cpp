// SPDX-License-Identifier: MIT
// The CGA and 400-line drivers as the adapters see them: memory bytes, the
// port log of initialisation and close, and every status code they report.
#include "tests/gfxlib/fixture.h"
#include "tests/gfxlib/screens.h"

namespace gfxtest {
namespace {

using platform::PortWrite;
using Ports = std::vector<PortWrite>;
using Crtc12 = std::array<uint8_t, 12>;

// Each table is indexed by register number, so the first value belongs to register 0. Entry 8 is
// zero in the CGA and text tables because the callers of crtc_load supply it; the 400-line table
// carries its own 3 there.
constexpr Crtc12 kCgaGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0, 0x01, 0x06, 0x07};
constexpr Crtc12 k400Graphics = {0x71, 0x50, 0x5A, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x03, 0x02, 0x06, 0x07};
constexpr Crtc12 kText80 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0, 0x07, 0x06, 0x07};
constexpr Crtc12 kText40 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0, 0x07, 0x06, 0x07};

// Registers 11 down to 0 through 3D0h/3D1h, with register 8 filled in.
Ports crtc_load(Crtc12 table, uint8_t r8) {
  // Zero means "keep the table's entry": the 400-line case passes 0 so that its 3 stays, while the
  // other callers pass 2, or 1 for interlace. The table arrives by value, so the constants are not
  // touched.
  if (r8) table[8] = r8;
  Ports out;
  // The expected log is compared in order, so the descending count matters. Register n's value
  // ends up at index 2 * (11 - n) + 1 of the result: register 11 at 1, register 0 at 23.
  for (int n = 11; n >= 0; --n) {
    out.push_back({0x3D0, uint8_t(n)});
    out.push_back({0x3D1, table[n]});
  }
  return out;
}

// Keeps the parts in the order given, which lets a case spell out single writes around a whole
// register load.
Ports join(std::initializer_list<Ports> parts) {
  Ports out;
  for (const Ports& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One byte that is not zero, with its offset in the vector that memory() returned. Comparing a
// complete list of these shows both that the right byte was written and that no other was,
// provided the screen was cleared to colour 0.
struct Nonzero {
  uint32_t offset;
  uint8_t value;
  bool operator==(const Nonzero&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails, so offsets show in
// hexadecimal as they are written in the cases.
void PrintTo(const Nonzero& b, std::ostream* os) { *os << std::hex << b.offset << ":" << int(b.value); }
std::vector<Nonzero> nonzero(const std::vector<uint8_t>& mem) {
  std::vector<Nonzero> out;
  for (std::size_t i = 0; i < mem.size(); ++i)
    if (mem[i]) out.push_back({uint32_t(i), mem[i]});
  return out;
}

// Rows in the comments count from the top while y counts from the bottom, so y = 197 of 200 is row
// 2. On the CGA odd rows lie 2000h further on and each half holds 80 bytes a row: (6, 197) in 320
// x 200 is byte (2 / 2) * 80 + 6 / 4 = 81, third pixel, mask 0Ch. With 400 lines the row modulo 4
// picks the bank: 0, 1, 2, 3 are at 8000h, C000h, 0 and 4000h, with 160 bytes a row.
TEST_F(Gfx, CgaFamilyLocatesRowsInHalvesAndBanks) {
  struct Case {
    int16_t device, submode;
    Layout layout;
    uint16_t x, y;
    Nonzero byte;
  };
  const Case cases[] = {
      {GD_DEV_CGA, 0, Layout::kCga320, 0, 0, {0x2000 + 99 * 80, 0xC0}},  // row 199, odd
      {GD_DEV_CGA, 0, Layout::kCga320, 319, 199, {79, 0x03}},            // row 0
      {GD_DEV_CGA, 0, Layout::kCga320, 6, 197, {80 + 1, 0x0C}},          // row 2
      {GD_DEV_CGA, 0, Layout::kCga320, 5, 198, {0x2000 + 1, 0x30}},      // row 1
      {GD_DEV_CGA, 1, Layout::kCga640, 0, 0, {0x2000 + 99 * 80, 0x80}},
      {GD_DEV_CGA, 1, Layout::kCga640, 639, 199, {79, 0x01}},
      {GD_DEV_CGA, 1, Layout::kCga640, 13, 196, {0x2000 + 80 + 1, 0x04}},  // row 3
      {GD_DEV_CGA400, 0, Layout::kCga400, 0, 0, {0x4000 + 99 * 160, 0xC0}},  // row 399
      {GD_DEV_CGA400, 0, Layout::kCga400, 639, 399, {0x8000 + 159, 0x03}},  // row 0
      {GD_DEV_CGA400, 0, Layout::kCga400, 1, 398, {0xC000, 0x30}},           // row 1
      {GD_DEV_CGA400, 0, Layout::kCga400, 2, 397, {0x0000, 0x0C}},           // row 2
      {GD_DEV_CGA400, 0, Layout::kCga400, 4, 392, {0x4000 + 160 + 1, 0xC0}}, // row 7
  };
  for (const Case& c : cases) {
    SetUp();
    // Colour 3 on 0 (640 x 200: colour 1 on 0).
    const uint16_t block[GD_PARAMS_WORDS] = {c.submode ? uint16_t(1) : uint16_t(3), 0, 0, 0, 0};
    run([&] {
      gd_init(c.device, c.submode, block, &status_);
      // A failed ASSERT leaves the lambda and not the test, so the memory comparison below still
      // runs and reports the case as well.
      ASSERT_EQ(status_, GD_OK);
      gd_plot(int16_t(c.x), int16_t(c.y));
    });
    EXPECT_EQ(nonzero(memory(m(), c.layout)), std::vector<Nonzero>{c.byte}) << c.x << "," << c.y;
  }
}

// Each colour over each other colour, between two neighbours that keep theirs.
TEST_F(Gfx, CgaFamilyColoursFillTheirFieldAndExclusiveOrInverts) {
  struct Case {
    int16_t device, submode;
    Layout layout;
    int colours;
  };
  const Case cases[] = {{GD_DEV_CGA, 0, Layout::kCga320, 4},
                        {GD_DEV_CGA, 1, Layout::kCga640, 2},
                        {GD_DEV_CGA400, 0, Layout::kCga400, 4}};
  // All pairs of old and new colour are tried, since a driver that sets bits without first
  // clearing the field would pass whenever the new colour contains the old one's bits.
  for (const Case& c : cases) {
    for (int before = 0; before < c.colours; ++before) {
      for (int colour = 0; colour < c.colours; ++colour) {
        SetUp();
        const uint16_t block[GD_PARAMS_WORDS] = {1, 0, 0, 0, 0};
        std::vector<uint8_t> drawn, inverted;
        run([&] {
          gd_init(c.device, c.submode, block, &status_);
          // The neighbours get the highest colour, all bits set, so that a mask reaching too far
          // to either side would show when a lower colour is drawn between them.
          gd_set_color(int16_t(c.colours - 1));
          gd_plot(8, 20);
          gd_plot(10, 20);
          gd_set_color(int16_t(before));
          gd_plot(9, 20);
          gd_set_color(int16_t(colour));
          gd_plot(9, 20);
          EXPECT_EQ(status_, GD_OK);
          drawn = memory(m(), c.layout);
          // Mode 3 must invert the pixel whatever the drawing colour is. The pixel already holds
          // that colour, so for colour 1 of four the expected result is 2, where exclusive-or with
          // the colour itself would leave 0.
          gd_set_write_mode(3, 0);
          gd_plot(9, 20);
          inverted = memory(m(), c.layout);
        });
        EXPECT_EQ(colour_at(drawn, c.layout, 9, 20), colour);
        EXPECT_EQ(colour_at(drawn, c.layout, 8, 20), c.colours - 1);
        EXPECT_EQ(colour_at(drawn, c.layout, 10, 20), c.colours - 1);
        // Holds because the background is 0 and columns 8 to 10 share a byte at either depth: byte
        // 2 of the row with four pixels a byte, byte 1 with eight.
        EXPECT_EQ(nonzero(drawn).size(), 1u) << "all three pixels are in one byte";
        EXPECT_EQ(colour_at(inverted, c.layout, 9, 20), c.colours - 1 - colour);
        EXPECT_EQ(colour_at(inverted, c.layout, 8, 20), c.colours - 1);
      }
    }
  }
}

// An out-of-range colour is a warning and not a refusal: the setter reports it and still uses the
// value masked to the pixel's depth. So 6 draws as 6 & 3 = 2 and -1 as 3, while in 640 x 200 3
// becomes 1 and 2 becomes 0. In that mode the drawing and background setters report different
// codes.
TEST_F(Gfx, CgaFamilyColourSettersWarnAndKeepTheLowBits) {
  struct Case {
    int16_t device, submode;
    Layout layout;
    int16_t colour;
    uint16_t colour_status, background_status;
    int drawn;
  };
  const Case cases[] = {
      {GD_DEV_CGA, 0, Layout::kCga320, 6, GD_CGA_COLOR_RANGE, GD_CGA_COLOR_RANGE, 2},
      {GD_DEV_CGA, 0, Layout::kCga320, 3, GD_OK, GD_OK, 3},
      {GD_DEV_CGA, 0, Layout::kCga320, 4, GD_CGA_COLOR_RANGE, GD_CGA_COLOR_RANGE, 0},
      {GD_DEV_CGA, 0, Layout::kCga320, -1, GD_CGA_COLOR_RANGE, GD_CGA_COLOR_RANGE, 3},
      {GD_DEV_CGA400, 0, Layout::kCga400, 5, GD_CGA_COLOR_RANGE, GD_CGA_COLOR_RANGE, 1},
      {GD_DEV_CGA400, 0, Layout::kCga400, 2, GD_OK, GD_OK, 2},
      {GD_DEV_CGA, 1, Layout::kCga640, 3, GD_CGA640_COLOR_RANGE, GD_CGA640_BACKGROUND_RANGE, 1},
      {GD_DEV_CGA, 1, Layout::kCga640, 2, GD_CGA640_COLOR_RANGE, GD_CGA640_BACKGROUND_RANGE, 0},
      {GD_DEV_CGA, 1, Layout::kCga640, 1, GD_OK, GD_OK, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    const uint16_t block[GD_PARAMS_WORDS] = {1, 0, 0, 0, 0};
    std::vector<uint8_t> plotted, cleared;
    uint16_t colour_status = 0, background_status = 0;
    run([&] {
      gd_init(c.device, c.submode, block, &status_);
      gd_set_color(c.colour);
      // Copied at once because later library calls report through the same status_ variable.
      colour_status = status_;
      gd_plot(7, 7);
      plotted = memory(m(), c.layout);
      gd_set_background(c.colour);
      background_status = status_;
      gd_clear();
      cleared = memory(m(), c.layout);
    });
    EXPECT_EQ(colour_status, c.colour_status) << c.colour;
    EXPECT_EQ(background_status, c.background_status) << c.colour;
    EXPECT_EQ(colour_at(plotted, c.layout, 7, 7), c.drawn) << c.colour;
    // The clear fills the whole memory with the pattern, not only the screen.
    const uint8_t pattern = layout_of(c.layout).bits == 2 ? uint8_t(c.drawn * 0x55) : uint8_t(c.drawn ? 0xFF : 0);
    // The pattern repeats the masked colour across a byte: colour 2 at two bits a pixel is 2 * 55h
    // = AAh. The count must cover the whole vector, including the pixel plotted earlier.
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), pattern), long(cleared.size())) << c.colour;
  }
}

// The ports member is the complete log expected of one initialisation, so an additional or
// reordered write fails the case.
struct InitCase {
  const char* name;
  int16_t device, submode;
  uint16_t block[GD_PARAMS_WORDS];
  Ports ports;
};

// The order is fixed: mode register with bit 3 clear, CRTC registers, colour select, then the same
// mode value with bit 3 set (02h, then 0Ah). In 320 x 200 the block is colour, background, select,
// palette, interlace: select 5 with palette 1 gives 25h, and interlace 1 puts 1 in register 8
// instead of 2. In 640 x 200 the first word is the select and the second the interlace; the 9s
// after them have no effect. The 400-line device adds a write to 3DFh before video goes on.
TEST_F(Gfx, CgaFamilyInitialisationProgramsTheAdapter) {
  const InitCase cases[] = {
      {"cga_320", GD_DEV_CGA, 0, {3, 0, 5, 1, 0},
       join({{{0x3D8, 0x02}}, crtc_load(kCgaGraphics, 2), {{0x3D9, 0x25}, {0x3D8, 0x0A}}})},
      {"cga_320_interlaced", GD_DEV_CGA, 0, {1, 2, 15, 0, 1},
       join({{{0x3D8, 0x02}}, crtc_load(kCgaGraphics, 1), {{0x3D9, 0x0F}, {0x3D8, 0x0A}}})},
      {"cga_640", GD_DEV_CGA, 1, {7, 0, 9, 9, 9},
       join({{{0x3D8, 0x16}}, crtc_load(kCgaGraphics, 2), {{0x3D9, 0x07}, {0x3D8, 0x1E}}})},
      {"cga_640_interlaced", GD_DEV_CGA, 1, {15, 1, 0, 0, 0},
       join({{{0x3D8, 0x16}}, crtc_load(kCgaGraphics, 1), {{0x3D9, 0x0F}, {0x3D8, 0x1E}}})},
      {"cga400", GD_DEV_CGA400, 0, {3, 1, 4, 1, 7},
       join({{{0x3D8, 0x23}}, crtc_load(k400Graphics, 0), {{0x3D9, 0x24}, {0x3DF, 0x16}, {0x3D8, 0x2B}}})},
  };
  for (const InitCase& c : cases) {
    SetUp();
    run([&] { gd_init(c.device, c.submode, c.block, &status_); });
    EXPECT_EQ(status_, GD_OK) << c.name;
    EXPECT_EQ(m().port_log, c.ports) << c.name;
    const Ports& p = c.ports;
    // Checks that the values reached the registers as well as the log. The leading 1 skips the
    // mode write, so register 11's value is p[2] and register 0's is p[24]; a case with more
    // writes before the register load would need another index.
    for (std::size_t n = 0; n < 12; ++n) EXPECT_EQ(m().cga.crtc[n], p[1 + 2 * (11 - n) + 1].value) << n;
  }
}

// A refused block: the status, nothing written to the adapter, and the size
// of the table then active (FFFFh: none yet).
TEST_F(Gfx, CgaFamilyInitialisationChecksInOrder) {
  struct Case {
    int16_t device, submode;
    uint16_t block[GD_PARAMS_WORDS];
    uint16_t status;
    uint16_t max_x, max_y;
  };
  const Case cases[] = {
      {GD_DEV_CGA, 2, {3, 0, 0, 0, 0}, GD_CGA_BAD_MODE, 0xFFFF, 0xFFFF},
      {GD_DEV_CGA, -1, {3, 0, 0, 0, 0}, GD_CGA_BAD_MODE, 0xFFFF, 0xFFFF},
      {GD_DEV_CGA, 0, {4, 4, 16, 2, 2}, GD_CGA_BAD_COLOR, 319, 199},
      {GD_DEV_CGA, 0, {1, 4, 16, 2, 2}, GD_CGA_BAD_BACKGROUND, 319, 199},
      {GD_DEV_CGA, 0, {2, 2, 16, 2, 2}, GD_CGA_SAME_COLORS, 319, 199},
      {GD_DEV_CGA, 0, {2, 1, 16, 2, 2}, GD_CGA_BAD_SELECT, 319, 199},
      {GD_DEV_CGA, 0, {2, 1, 15, 2, 2}, GD_CGA_BAD_PALETTE, 319, 199},
      {GD_DEV_CGA, 0, {2, 1, 15, 1, 2}, GD_CGA_BAD_INTERLACE, 319, 199},
      {GD_DEV_CGA, 0, {0xFFFF, 0, 0, 0, 0}, GD_CGA_BAD_COLOR, 319, 199},
      {GD_DEV_CGA, 1, {0, 2, 0, 0, 0}, GD_CGA640_BAD_SELECT, 639, 199},
      {GD_DEV_CGA, 1, {16, 0, 0, 0, 0}, GD_CGA640_BAD_SELECT, 639, 199},
      {GD_DEV_CGA, 1, {1, 2, 0, 0, 0}, GD_CGA640_BAD_INTERLACE, 639, 199},
      {GD_DEV_CGA400, 1, {3, 0, 0, 0, 0}, GD_CGA400_BAD_MODE, 0xFFFF, 0xFFFF},
      {GD_DEV_CGA400, 0, {4, 4, 16, 2, 0}, GD_CGA400_BAD_COLOR, 639, 399},
      {GD_DEV_CGA400, 0, {0, 4, 16, 2, 0}, GD_CGA400_BAD_BACKGROUND, 639, 399},
      {GD_DEV_CGA400, 0, {3, 3, 16, 2, 0}, GD_CGA400_SAME_COLORS, 639, 399},
      {GD_DEV_CGA400, 0, {3, 2, 16, 2, 0}, GD_CGA400_BAD_SELECT, 639, 399},
      {GD_DEV_CGA400, 0, {3, 2, 15, 2, 0}, GD_CGA400_BAD_PALETTE, 639, 399},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    run([&] {
      gd_init(c.device, c.submode, c.block, &status_);
      EXPECT_EQ(status_, c.status) << c.device << "/" << c.submode << " " << c.block[0];
      gd_get_max(&max_x, &max_y);
    });
    // The successful gd_get_max has replaced the refusal, even where no size is known yet.
    EXPECT_EQ(status_, GD_OK) << "initialised";
    EXPECT_EQ(max_x, c.max_x) << c.status;
    EXPECT_EQ(max_y, c.max_y) << c.status;
    EXPECT_TRUE(m().port_log.empty()) << c.status;
  }
}

// A check that fails after the drawing colour was set leaves the table and
// its memory in place: a plot draws that colour into the adapter.
TEST_F(Gfx, CgaRefusedBackgroundStillDrawsWithTheColourSet) {
  const uint16_t block[GD_PARAMS_WORDS] = {2, 7, 0, 0, 0};
  run([&] {
    gd_init(GD_DEV_CGA, 0, block, &status_);
    EXPECT_EQ(status_, GD_CGA_BAD_BACKGROUND);
    gd_plot(0, 199);
  });
  EXPECT_EQ(nonzero(memory(m(), Layout::kCga320)), (std::vector<Nonzero>{{0, 0x80}}));
}

// The text screen of close: the 2000 words it writes, then what the graphics left.
void expect_text(const std::vector<uint8_t>& mem, uint8_t attribute, uint8_t beyond) {
  // Each word is a blank, 20h, in the low byte and the attribute in the high byte.
  for (std::size_t i = 0; i < 4000; i += 2) {
    ASSERT_EQ(mem[i], 0x20) << i;
    ASSERT_EQ(mem[i + 1], attribute) << i;
  }
  // Byte 4000 is the first one after the text, so a loop running one word too far would show here.
  EXPECT_EQ(mem[4000], beyond);
}

// The record's words are, in the order they are checked, colour, background, border, bright,
// columns, mono and interlace.
struct CloseCase {
  const char* name;
  uint16_t record[GD_RESTORE_WORDS];
  uint16_t status;
  Ports ports;  // after initialisation
  int attribute;  // of the text written, or -1: memory untouched
};

const std::vector<CloseCase>& close_cases() {
  // Shared by both close tests. The attribute is background * 16 + colour, so {14, 1} gives 1Eh.
  // Border 5 with bright 1 makes 15h for 3D9h; 80 columns and mono add 1 and 4 to 20h for 3D8h,
  // giving 25h, and 2Dh once video is on.
  static const std::vector<CloseCase> cases = {
      {"white_on_black_80", {7, 0, 0, 0, 1, 0, 0}, GD_OK,
       join({{{0x3D8, 0x21}, {0x3D9, 0x00}}, crtc_load(kText80, 2), {{0x3D8, 0x29}}}), 0x07},
      {"white_on_black_40", {7, 0, 0, 0, 0, 0, 0}, GD_OK,
       join({{{0x3D8, 0x20}, {0x3D9, 0x00}}, crtc_load(kText40, 2), {{0x3D8, 0x28}}}), 0x07},
      {"every_option", {14, 1, 5, 1, 1, 1, 1}, GD_OK,
       join({{{0x3D8, 0x25}, {0x3D9, 0x15}}, crtc_load(kText80, 1), {{0x3D8, 0x2D}}}), 0x1E},
      {"bright_background", {0, 15, 15, 1, 0, 0, 0}, GD_OK,
       join({{{0x3D8, 0x20}, {0x3D9, 0x1F}}, crtc_load(kText40, 2), {{0x3D8, 0x28}}}), 0xF0},
      {"bad_colour", {16, 16, 16, 2, 2, 2, 2}, GD_TEXT_BAD_COLOR, {}, -1},
      {"bad_background", {1, 16, 16, 2, 2, 2, 2}, GD_TEXT_BAD_BACKGROUND, {}, -1},
      {"same_colours_before_border", {3, 3, 16, 2, 2, 2, 2}, GD_TEXT_SAME_COLORS, {}, -1},
      {"bad_border", {1, 0, 16, 2, 2, 2, 2}, GD_TEXT_BAD_BORDER, {}, -1},
      {"bad_bright", {1, 0, 15, 2, 2, 2, 2}, GD_TEXT_BAD_BRIGHT, {}, -1},
      {"bad_columns", {1, 0, 15, 1, 2, 2, 2}, GD_TEXT_BAD_COLUMNS, {}, -1},
      {"bad_mono", {1, 0, 15, 1, 1, 2, 2}, GD_TEXT_BAD_MONO, {}, -1},
      {"negative_colour", {0xFFFF, 0, 0, 0, 1, 0, 0}, GD_TEXT_BAD_COLOR, {}, -1},
      // Tested after the text is written: video stays off.
      {"bad_interlace", {7, 0, 0, 0, 1, 0, 2}, GD_TEXT_BAD_INTERLACE, {{0x3D8, 0x21}, {0x3D9, 0x00}}, 0x07},
  };
  return cases;
}

TEST_F(Gfx, CgaCloseRestoresTextAfterEveryRecordCheck) {
  for (const CloseCase& c : close_cases()) {
    SetUp();
    const uint16_t block[GD_PARAMS_WORDS] = {3, 1, 0, 0, 0};  // screen full of 55h
    run([&] {
      gd_init(GD_DEV_CGA, 0, block, &status_);
      // Drops the writes of initialisation, leaving those of close to compare.
      m().port_log.clear();
      gd_close(GD_DEV_CGA, c.record);
      EXPECT_EQ(status_, c.status) << c.name;
      // Even a close that refuses its record must end the session, so the plot is tried after each
      // case and not only the good ones.
      gd_plot(0, 0);
      EXPECT_EQ(status_, GD_NOT_INITIALISED) << c.name << ": closed whatever the result";
    });
    EXPECT_EQ(m().port_log, c.ports) << c.name;
    const std::vector<uint8_t> mem = memory(m(), Layout::kCga320);
    if (c.attribute < 0)
      EXPECT_EQ(std::count(mem.begin(), mem.end(), 0x55), long(mem.size())) << c.name;
    else
      expect_text(mem, uint8_t(c.attribute), 0x55);
  }
}

// The 400-line close writes the CGA's text screen at B800h and switches the
// adapter off only when the restore succeeded.
TEST_F(Gfx, Cga400CloseRestoresCgaTextAndSwitchesTheAdapterOff) {
  for (const CloseCase& c : close_cases()) {
    SetUp();
    const uint16_t block[GD_PARAMS_WORDS] = {3, 1, 0, 0, 0};
    run([&] {
      gd_init(GD_DEV_CGA400, 0, block, &status_);
      m().port_log.clear();
      gd_close(GD_DEV_CGA400, c.record);
      EXPECT_EQ(status_, c.status) << c.name;
    });
    Ports ports = c.ports;
    // A bad interlace word has already written the text by the time it is refused, yet must not
    // produce this last write.
    if (c.status == GD_OK) ports.push_back({0x3DF, 0x00});
    EXPECT_EQ(m().port_log, ports) << c.name;
    const std::vector<uint8_t> cga = memory(m(), Layout::kCga320);
    if (c.attribute < 0)
      EXPECT_EQ(std::count(cga.begin(), cga.end(), 0), long(cga.size())) << c.name;
    else
      expect_text(cga, uint8_t(c.attribute), 0);
    // The device's own memory still holds background 1, 55h throughout, because the text goes to
    // the CGA's memory instead.
    const std::vector<uint8_t> own = memory(m(), Layout::kCga400);
    EXPECT_EQ(std::count(own.begin(), own.end(), 0x55), long(own.size())) << c.name << ": left as drawn";
  }
}


// A refused submode leaves the device before it drawing into its own memory:
// the video segment changes only once the submode has passed.
TEST_F(Gfx, CgaFamilyRefusedSubmodeKeepsTheActiveDevicesMemory) {
  struct Case {
    int16_t first_device, refused_device, refused_submode;
    Layout first, other;
    uint16_t status;
  };
  const Case cases[] = {
      {GD_DEV_CGA400, GD_DEV_CGA, 2, Layout::kCga400, Layout::kCga320, GD_CGA_BAD_MODE},
      {GD_DEV_CGA, GD_DEV_CGA400, 1, Layout::kCga320, Layout::kCga400, GD_CGA400_BAD_MODE},
  };
  for (const Case& c : cases) {
    SetUp();
    // The block is valid for both devices, so the submode alone causes the refusal.
    const uint16_t block[GD_PARAMS_WORDS] = {3, 0, 0, 0, 0};
    std::vector<uint8_t> first, other;
    run([&] {
      gd_init(c.first_device, 0, block, &status_);
      gd_init(c.refused_device, c.refused_submode, block, &status_);
      EXPECT_EQ(status_, c.status);
      // Uses colour 3 from the first initialisation. Had the segment moved early, the pixel would
      // land in the other device's memory, which the last check requires to be all zero.
      gd_plot(0, 0);
      first = memory(m(), c.first);
      other = memory(m(), c.other);
    });
    EXPECT_EQ(colour_at(first, c.first, 0, 0), 3) << c.status;
    EXPECT_EQ(std::count(other.begin(), other.end(), 0), long(other.size())) << c.status;
  }
}

}  // namespace
}  // namespace gfxtest
