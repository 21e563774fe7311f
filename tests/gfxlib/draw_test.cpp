// SPDX-License-Identifier: MIT
// Move, write modes, line style, fill pattern and lines, on the Z-100.
#include "tests/gfxlib/fixture.h"

namespace gfxtest {
namespace {

using Points = std::vector<Point>;

// Out-of-range coordinates land on the far edge even when negative: they are compared as unsigned,
// so -1 reads as 65535 and becomes 639 or 239. The status holds one code, and when both axes are
// clamped, as for (640, 1000), it is the Y code.
TEST_F(Gfx, MoveClampsAndLocatesWithoutDrawing) {
  struct Case {
    int16_t x, y;
    Point at;
    uint16_t status;
  };
  const Case cases[] = {
      {640, 100, {639, 100}, GD_MOVE_X_CLAMPED}, {640, 1000, {639, 239}, GD_MOVE_Y_CLAMPED},
      {-1, -1, {639, 239}, GD_MOVE_Y_CLAMPED},   {5, -1, {5, 239}, GD_MOVE_Y_CLAMPED},
      {100, 5, {100, 5}, GD_OK},                 {639, 239, {639, 239}, GD_OK},
  };
  for (const Case& c : cases) {
    // Builds a new machine and resets the library, because pixels_not() scans the whole screen and
    // would otherwise count the previous case's pixel.
    SetUp();
    init_z100(0);
    // gd_move reports through the status pointer that init_z100 handed to gd_init, so status_ must
    // be read before the next library call replaces it.
    run([&] { gd_move(c.x, c.y); });
    EXPECT_EQ(status_, c.status) << c.x << "," << c.y;
    EXPECT_TRUE(pixels_not(0).empty());
    // A one-pixel line to the left shows where the move went.
    run([&] { gd_line_to(int16_t(c.at.x - 1), int16_t(c.at.y)); });
    EXPECT_EQ(pixels_not(0), (Points{{uint16_t(c.at.x - 1), c.at.y}})) << c.x << "," << c.y;
  }
}

// The line omits its own start, so (20, 20) comes from the plot and (21, 20), (22, 20) from the
// line. Had the plot left the point at (10, 10), the line would have run from there.
TEST_F(Gfx, PlotAfterMoveLeavesTheCurrentPointAtThePlottedPoint) {
  init_z100(0);
  run([] {
    gd_move(10, 10);
    gd_plot(20, 20);
    gd_line_to(22, 20);
  });
  EXPECT_EQ(pixels_not(0), (Points{{20, 20}, {21, 20}, {22, 20}}));
}

// The pixels are listed in drawing order without the starting point; the test sorts them before
// comparing.
struct LineCase {
  const char* name;
  Point from, to;
  Points pixels;
};

// The longer axis advances one pixel per step. When the exact position falls halfway between two
// rows, the line stays on the row it is already on: from (0, 0) to (4, 2), x = 1 is at 0.5 and
// stays on row 0. Going down from (639, 239) to (635, 237), x = 638 is at 238.5 and stays on row
// 239, so a tie favours the side the line came from.
TEST_F(Gfx, LinesDrawOnePixelPerStepAndNotTheStart) {
  const LineCase cases[] = {
      {"shallow", {0, 0}, {4, 1}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {"halfway_keeps_the_lower_row", {0, 0}, {4, 2}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep", {0, 0}, {2, 4}, {{0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"left_and_down", {10, 10}, {6, 9}, {{9, 10}, {8, 10}, {7, 9}, {6, 9}}},
      {"diagonal", {0, 0}, {3, 3}, {{1, 1}, {2, 2}, {3, 3}}},
      {"empty", {5, 5}, {5, 5}, {}},
      {"from_the_top_corner", {639, 239}, {635, 237}, {{638, 239}, {637, 238}, {636, 238}, {635, 237}}},
      {"steep_left_and_down", {100, 100}, {99, 96}, {{100, 99}, {100, 98}, {99, 97}, {99, 96}}},
      {"across_bytes", {5, 0}, {17, 0},
       {{6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}}},
      {"vertical_down", {3, 10}, {3, 7}, {{3, 9}, {3, 8}, {3, 7}}},
  };
  for (const LineCase& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_move(int16_t(c.from.x), int16_t(c.from.y));
      gd_line_to(int16_t(c.to.x), int16_t(c.to.y));
    });
    EXPECT_EQ(status_, GD_OK) << c.name;
    EXPECT_EQ(pixels_not(0), sorted(c.pixels)) << c.name;
  }
}

// No gd_move comes first, so initialisation itself must set both the point and its screen address.
// The submodes differ in height, which puts row 0 at byte 239 * 128 in one and 479 * 128 in the
// other.
TEST_F(Gfx, LineRightAfterInitialisationStartsAtTheOrigin) {
  for (uint16_t submode : {0, 1}) {
    SetUp();
    init_z100(submode);
    run([] { gd_line_to(0, 3); });
    EXPECT_EQ(pixels_not(0), (Points{{0, 1}, {0, 2}, {0, 3}})) << submode;
  }
}

TEST_F(Gfx, LineAfterARefusedReinitialisationStartsAtTheOrigin) {
  // The refusal resets the point to (0, 0); its address must follow it, not
  // stay where the last drawing left it.
  const uint16_t block[GD_PARAMS_WORDS] = {7, 0, 0, 0, 0};
  const struct {
    int16_t device, submode;
    uint16_t status;
  } refusals[] = {{4, 0, GD_BAD_DEVICE}, {GD_DEV_Z100, 2, GD_Z100_BAD_MODE}};
  for (const auto& r : refusals) {
    SetUp();
    init_z100(0);
    // The move takes the point away from the origin without drawing, so the three pixels checked
    // below can come only from the line after the refusal.
    run([&] {
      gd_move(100, 100);
      gd_init(r.device, r.submode, block, &status_);
    });
    EXPECT_EQ(status_, r.status);
    run([] { gd_line_to(3, 0); });
    EXPECT_EQ(pixels_not(0), (Points{{1, 0}, {2, 0}, {3, 0}})) << r.device << "," << r.submode;
  }
}

// Both ends of the target are clamped, giving (0, 0) to (639, 239): 639 steps and 639 pixels, with
// the Y code reported. The second line adds two pixels, 641 in total, only if the clamped point
// was kept as the current one.
TEST_F(Gfx, LineTargetIsClampedAndBecomesTheCurrentPoint) {
  init_z100(0);
  run([] { gd_line_to(700, 300); });
  EXPECT_EQ(status_, GD_LINE_Y_CLAMPED);
  EXPECT_EQ(pixel(639, 239), 7);
  EXPECT_EQ(pixels_not(0).size(), 639u);
  run([] { gd_line_to(639, 237); });
  EXPECT_EQ(status_, GD_OK);
  EXPECT_EQ(pixel(639, 238), 7);
  EXPECT_EQ(pixel(639, 237), 7);
  EXPECT_EQ(pixels_not(0).size(), 641u);

  SetUp();
  init_z100(0);
  run([] {
    gd_move(0, 5);
    gd_line_to(-1, 5);  // aimed left of the edge: unsigned, so the right edge
  });
  EXPECT_EQ(status_, GD_LINE_X_CLAMPED);
  const Points row = pixels_not(0);
  ASSERT_EQ(row.size(), 639u);
  EXPECT_EQ(row.front(), (Point{1, 5}));
  EXPECT_EQ(row.back(), (Point{639, 5}));
}

// Closing the figure on (0, 0) lights that pixel once, since the first line left its start
// undrawn. The three lines give 5 + 5 + 5 = 15 distinct pixels.
TEST_F(Gfx, PolylineDrawsEveryJointOnce) {
  init_z100(0);
  run([] {
    gd_set_write_mode(3, 0);  // a pixel drawn twice would be put back
    gd_line_to(5, 0);
    gd_line_to(5, 5);
    gd_line_to(0, 0);
  });
  EXPECT_EQ(pixels_not(0), sorted({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3},
                                   {5, 4}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}));
}

TEST_F(Gfx, ExclusiveOrLineTwiceRestoresTheScreen) {
  init_z100(1);
  run([] {
    gd_set_background(5);
    gd_clear();
    gd_set_color(3);
    gd_plot(50, 50);
    gd_line_to(70, 400);
  });
  // Whole planes are compared, including the bytes of each 128-byte row beyond the 80 shown, so a
  // stray write there is noticed too.
  const auto before = planes();
  run([] {
    gd_set_write_mode(3, 0);
    gd_move(3, 7);
    gd_line_to(600, 100);
    gd_line_to(10, 470);
  });
  EXPECT_NE(planes(), before);
  // The exclusive-or mode persists between runs, but the point is now at (10, 470) and has to be
  // moved back. The lines must also be repeated in the same direction: halfway ties depend on it,
  // and a reversed line could invert different pixels.
  run([] {
    gd_move(3, 7);
    gd_line_to(600, 100);
    gd_line_to(10, 470);
  });
  EXPECT_EQ(planes(), before);
}

// Modes 0 to 8 and flags 0 and 1 are accepted. With both wrong, as in {9, 5}, the mode's code is
// reported, so the mode is checked first.
TEST_F(Gfx, WriteModeEntryChecksModeThenFlag) {
  struct Case {
    int16_t mode, opaque;
    uint16_t status;
  };
  const Case cases[] = {{-1, 0, GD_BAD_WRITE_MODE}, {0, 2, GD_BAD_OPAQUE_FLAG},
                        {9, 5, GD_BAD_WRITE_MODE},  {3, -1, GD_BAD_OPAQUE_FLAG},
                        {8, 1, GD_OK},              {5, 1, GD_OK}};
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_color(2);
      gd_set_write_mode(3, 0);
      gd_set_write_mode(c.mode, c.opaque);
      // Checked inside the run, before gd_plot can store its own status. The plot then gives 7,
      // the inversion of 0, where a plain write would give colour 2.
      EXPECT_EQ(status_, c.status) << c.mode << "," << c.opaque;
      if (c.status != GD_OK) {
        gd_plot(0, 0);  // the exclusive-or writer is still active
        EXPECT_EQ(pixel(0, 0), 7);
      }
    });
  }
}

TEST_F(Gfx, ARefusedFlagIsStillRecordedAndTheWritersTestItsBitZero) {
  // Mode 1 active; a call with flag 3 is refused (14h) but records 3, whose
  // bit 0 makes a 0 style bit write the background; flag 2 (bit 0 clear) does not.
  for (const int16_t flag : {3, 2}) {
    SetUp();
    init_z100(0);
    uint16_t previous = 0;
    run([&] {
      gd_set_background(5);
      gd_set_write_mode(1, 0);
      gd_set_write_mode(1, flag);
      EXPECT_EQ(status_, GD_BAD_OPAQUE_FLAG);
      // With an all-zero style, the plot meets a 0 bit whatever the rotation, so the pixel shows
      // just what the recorded flag does with such bits.
      gd_set_line_style(0, &previous);
      gd_plot(4, 4);
    });
    EXPECT_EQ(pixel(4, 4), flag & 1 ? 5 : 0) << flag;
  }
}

TEST_F(Gfx, WriteModesSixToEightDrawNothing) {
  for (int16_t mode : {6, 7, 8}) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_write_mode(mode, 1);
      gd_plot(10, 10);
      gd_line_to(100, 50);
    });
    EXPECT_EQ(status_, GD_OK);
    EXPECT_TRUE(pixels_not(0).empty()) << mode;
  }
}

// The second initialisation runs without SetUp, so mode 3 is still recorded in the library. Two
// plots on one pixel tell the writers apart: exclusive-or would return it to 0, put set leaves 7.
TEST_F(Gfx, InitialisationMakesPutSetActiveWhateverTheRecordedMode) {
  init_z100(0);
  run([] { gd_set_write_mode(3, 0); });
  init_z100(0);
  run([] {
    gd_plot(4, 4);
    gd_plot(4, 4);
  });
  EXPECT_EQ(pixel(4, 4), 7);
}

// A 16-pixel run at y = 3 from x = 10, on a screen of colour 7, drawing
// colour 2, background 5, line style F0F0h.
struct StyledCase {
  int16_t mode, opaque;
  int colours[4];  // per group of four pixels
};

// A 1 bit writes colour 2 in mode 1 and inverts 7 to 0 in mode 4. A 0 bit writes background 5 when
// opaque and leaves 7 otherwise.
TEST_F(Gfx, StyledWritersTakeOneStyleBitPerPixel) {
  const StyledCase cases[] = {
      {1, 1, {2, 5, 2, 5}},
      {1, 0, {2, 7, 2, 7}},
      {4, 1, {0, 5, 0, 5}},
      {4, 0, {0, 7, 0, 7}},
  };
  for (const StyledCase& c : cases) {
    SetUp();
    init_z100(0);
    uint16_t previous = 0;
    run([&] {
      gd_set_background(7);
      gd_clear();
      // Changed after the clear, so that a written background (5) can be told from an untouched
      // pixel (7).
      gd_set_background(5);
      gd_set_color(2);
      gd_set_line_style(int16_t(0xF0F0), &previous);
      gd_set_write_mode(c.mode, c.opaque);
      // Starts one pixel before the run: the start is not drawn and takes no style bit, so x = 10
      // gets bit 15.
      gd_move(9, 3);
      gd_line_to(25, 3);
    });
    for (uint16_t i = 0; i < 16; ++i)
      EXPECT_EQ(pixel(uint16_t(10 + i), 3), c.colours[i / 4]) << "mode " << c.mode << " opaque " << c.opaque << " pixel " << i;
    // Groups that differ from 7, times four pixels: 16 when opaque, 8 when not. A larger count
    // would mean a pixel outside the run was changed.
    EXPECT_EQ(pixels_not(7).size(), std::size_t(std::count_if(c.colours, c.colours + 4, [](int k) { return k != 7; }) * 4));
  }
}

TEST_F(Gfx, StyleRotatesLeftAndIsConsumedByPlotsToo) {
  init_z100(0);
  uint16_t previous = 0;
  run([&] {
    gd_set_line_style(int16_t(0xA001), &previous);
    gd_set_write_mode(1, 0);
    gd_plot(0, 0);  // bit 15: 1
    gd_plot(1, 0);  // bit 14: 0
    gd_plot(2, 0);  // bit 13: 1
    // Setting a style returns the one it replaces, in its rotated state, which is how the test
    // reads the rotation.
    gd_set_line_style(0, &previous);
  });
  EXPECT_EQ(pixels_not(0), (Points{{0, 0}, {2, 0}}));
  EXPECT_EQ(previous, 0x000D);  // A001h rotated left three times
}

// The row is y modulo 16 and the column x modulo 16, from the screen's origin and not from where
// drawing began. For (23, 21) that is row 5, column 7, which is bit 8, set in 0100h.
TEST_F(Gfx, PatternedWritersIndexByPosition) {
  // Row 0 is the bottom row of a 16-row cell, bit 15 its leftmost column.
  uint16_t rows[16] = {};
  rows[0] = 0xC000;
  rows[5] = 0x0100;
  rows[15] = 0x0001;
  struct Probe {
    uint16_t x, y;
    bool in_pattern;
  };
  const Probe probes[] = {{0, 0, true},   {1, 0, true},   {2, 0, false},  {15, 15, true},
                          {14, 15, false}, {16, 16, true}, {17, 32, true}, {7, 5, true},
                          {23, 21, true}, {7, 6, false},  {8, 5, false},  {639, 238, false},
                          {623, 15, true}};
  struct Case {
    int16_t mode, opaque;
    int set, clear;  // colour of a pattern pixel, of a pixel outside it
  };
  const Case cases[] = {{2, 1, 2, 5}, {2, 0, 2, 7}, {5, 1, 0, 5}, {5, 0, 0, 7}};
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_background(7);
      gd_clear();
      gd_set_background(5);
      gd_set_color(2);
      gd_set_fill_pattern(rows);
      gd_set_write_mode(c.mode, c.opaque);
      for (const Probe& p : probes) gd_plot(int16_t(p.x), int16_t(p.y));
    });
    for (const Probe& p : probes)
      EXPECT_EQ(pixel(p.x, p.y), p.in_pattern ? c.set : c.clear)
          << "mode " << c.mode << " opaque " << c.opaque << " at " << p.x << "," << p.y;
  }
}

// The flags start at 1 although the initial style is FFFFh, and are worked out when a style or
// pattern is set: 00FFh gives 1, FFFFh gives 0.
TEST_F(Gfx, SolidFlagsCompareWith00FF) {
  init_z100(0);
  uint16_t word = kSentinel, previous = kSentinel;
  run([&] {
    gd_get_style_solid(&word);
    EXPECT_EQ(word, 1);
    gd_get_pattern_solid(&word);
    EXPECT_EQ(word, 1);
    gd_set_line_style(0x00FF, &previous);
    EXPECT_EQ(previous, 0xFFFF);
    gd_get_style_solid(&word);
    EXPECT_EQ(word, 1);
    gd_set_line_style(int16_t(0xFFFF), &previous);
    EXPECT_EQ(previous, 0x00FF);
    gd_get_style_solid(&word);
    EXPECT_EQ(word, 0);
  });
  struct Case {
    int odd_row;  // -1: every row 00FFh
    uint16_t solid;
  };
  // One differing row is enough to clear the pattern flag, tried at the first, last and a middle
  // row. The final case leaves the flag at 0, which the check after reinitialisation relies on.
  for (const Case c : {Case{-1, 1}, Case{0, 0}, Case{15, 0}, Case{7, 0}}) {
    uint16_t rows[16];
    std::fill(std::begin(rows), std::end(rows), uint16_t(0x00FF));
    if (c.odd_row >= 0) rows[c.odd_row] = 0xFFFF;
    run([&] {
      gd_set_fill_pattern(rows);
      gd_get_pattern_solid(&word);
    });
    EXPECT_EQ(word, c.solid) << c.odd_row;
  }
  // The flags live across initialisations; the style and pattern do not.
  init_z100(0);
  run([&] {
    gd_get_style_solid(&word);
    EXPECT_EQ(word, 0);
    gd_get_pattern_solid(&word);
    EXPECT_EQ(word, 0);
    gd_set_line_style(0, &previous);
    EXPECT_EQ(previous, 0xFFFF);
  });
}

}  // namespace
}  // namespace gfxtest
