// SPDX-License-Identifier: MIT
// Graphics start, reset and end in both builds, and the layer before start.
#include <algorithm>

#include "tests/world/fixture.h"

namespace worldtest {
namespace {

// The value written to a CRT controller register, last write first; -1 if none.
int crtc_register(const platform::Machine& m, uint8_t reg) {
  int value = -1;
  for (std::size_t i = 0; i + 1 < m.port_log.size(); ++i)
    if (m.port_log[i] == platform::PortWrite{0xDC, reg} && m.port_log[i + 1].port == 0xDD)
      value = m.port_log[i + 1].value;
  return value;
}

TEST_F(World, ExplorerStartLeavesTheLayerStartedOnA240RowScreen) {
  // Something on the screen first, so that the clear shows.
  m().video.plane(platform::kRed).fill(0x5A);
  start_explorer();
  EXPECT_EQ(status(), GD_OK);
  EXPECT_EQ(state().max_col, 639);
  EXPECT_EQ(state().max_row, 239);
  EXPECT_EQ(state().relative_mode, 0);
  EXPECT_NE(state().clip_mode, 0);
  EXPECT_EQ(state().pos_x, 0.0);
  EXPECT_EQ(state().pos_y, 0.0);
  EXPECT_EQ(state().win.x1, 0.0);
  EXPECT_EQ(state().win.x2, 3999.0);
  EXPECT_EQ(state().win.y2, 2999.0);
  EXPECT_EQ(console(), kGraphicsStart);
  EXPECT_TRUE(lit().empty()) << "the screen is cleared to colour 0";
  EXPECT_TRUE(current_point_is(0, 0));
}

TEST_F(World, TriangleStartLeavesTheLayerStartedOnA480RowScreen) {
  start_triangle();
  EXPECT_EQ(status(), GD_OK);
  EXPECT_EQ(state().max_col, 639);
  EXPECT_EQ(state().max_row, 479);
  EXPECT_EQ(state().relative_mode, 0);
  EXPECT_NE(state().clip_mode, 0);
  EXPECT_EQ(console(), kGraphicsStart);
  EXPECT_TRUE(current_point_is(0, 0));
}

TEST_F(World, StartPassesItsArgumentsThroughInOrder) {
  // Display 2 has variants 0 and 1; display 0 has no variant 2.
  struct DisplayCase {
    int16_t display, variant;
    int16_t max_row;  // 0: the library refused and is not initialised
  } display_cases[] = {{2, 0, 239}, {2, 1, 239}, {0, 2, 0}, {5, 1, 0}, {2, 2, 0}};
  for (const auto& c : display_cases) {
    fresh();
    run([&] { wc_start_display(c.display, c.variant); });
    EXPECT_EQ(state().max_row, c.max_row) << c.display << ", " << c.variant;
    EXPECT_EQ(state().max_col, c.max_row ? 639 : 0) << c.display << ", " << c.variant;
    // A refused initialisation goes unnoticed; the later entries answer 12h.
    EXPECT_EQ(status(), c.max_row ? GD_OK : GD_NOT_INITIALISED);
  }
  // Device 1, variant 0 is 640 x 240 with the interlace option in controller
  // register 8; variant 1 is 640 x 480 and ignores the option.
  struct DefaultCase {
    int16_t device, variant, interlace;
    int16_t max_row;
    int r8;
  } default_cases[] = {
      {1, 0, 1, 239, 1}, {1, 0, 0, 239, 0}, {1, 1, 0, 479, 3}, {1, 1, 1, 479, 3},
      {0, 1, 1, 199, -1},  // the CGA in 640 x 200: no Z-100 controller write
      {1, 2, 1, 0, -1}, {1, 1, 2, 0, -1}, {4, 0, 0, 0, -1},
  };
  for (const auto& c : default_cases) {
    fresh();
    run([&] { wc_start_default(c.device, c.variant, c.interlace); });
    EXPECT_EQ(state().max_row, c.max_row) << c.device << ", " << c.variant << ", " << c.interlace;
    EXPECT_EQ(crtc_register(m(), 8), c.r8) << c.device << ", " << c.variant << ", " << c.interlace;
  }
}

TEST_F(World, EndClosesTheLibraryAndKeepsTheLayerState) {
  for (const bool explorer : {true, false}) {
    fresh();
    explorer ? start_explorer() : start_triangle();
    run([] { wc_move(100.0, 200.0); });
    const world::State before = state();
    run([&] { explorer ? wc_end_display() : wc_end_default(); });
    EXPECT_EQ(console(), std::string(kGraphicsStart) + kClose);
    EXPECT_EQ(status(), GD_OK);
    EXPECT_EQ(state().pos_x, before.pos_x);
    EXPECT_EQ(state().scale_y, before.scale_y);
    EXPECT_EQ(state().max_row, before.max_row);
    // The library is closed: drawing is refused, and a second end changes nothing.
    run([] { wc_clear(); });
    EXPECT_EQ(status(), GD_NOT_INITIALISED);
    run([&] { explorer ? wc_end_display() : wc_end_default(); });
    EXPECT_EQ(console(), std::string(kGraphicsStart) + kClose);
    EXPECT_EQ(status(), GD_NOT_INITIALISED);
  }
}

TEST_F(World, ResetClearsMovesToTheOriginAndSelectsRelativePositions) {
  start_explorer();
  run([] {
    gd_set_background(3);
    wc_move(2000.0, 1500.0);
    wc_reset();
  });
  for (const int x : {0, 320, 639})
    for (const int y : {0, 120, 239}) EXPECT_EQ(pixel(x, y), 3) << "cleared to the background";
  EXPECT_EQ(state().pos_x, 0.0);
  EXPECT_EQ(state().pos_y, 0.0);
  EXPECT_EQ(state().relative_mode, 1);
  run([] { gd_set_background(0); });
  EXPECT_TRUE(current_point_is(0, 0));
  // Relative from here: two moves by (5, 5) end at (10, 10).
  run([] {
    wc_move(5.0, 5.0);
    wc_move(5.0, 5.0);
  });
  EXPECT_EQ(state().pos_x, 10.0);
  EXPECT_EQ(state().pos_y, 10.0);
  EXPECT_TRUE(current_point_is(wc_map_x(10.0), wc_map_y(10.0)));
  EXPECT_EQ(wc_map_x(10.0), 2);  // 0.5 + 10 x 639 / 3999
}

TEST_F(World, BeforeStartResetDrawsNothingAndOnlyChangesThePositionMode) {
  m().video.plane(platform::kGreen).fill(0xA5);
  const auto planes_before = planes();
  run([] {
    wc_reset();
    wc_set_color(3);
    wc_end_display();
    wc_end_default();
  });
  EXPECT_EQ(planes(), planes_before);
  EXPECT_TRUE(m().port_log.empty());
  EXPECT_EQ(console(), "");
  EXPECT_EQ(status(), 0) << "no status location is registered yet";
  EXPECT_EQ(state().relative_mode, 1);
  EXPECT_EQ(state().clip_mode, 0);
  EXPECT_EQ(state().pos_x, 0.0);
  EXPECT_EQ(state().pos_y, 0.0);

  // Start sets absolute positions again; the colour set before start was
  // refused, so the library still draws in its block's colour 7.
  start_explorer();
  EXPECT_EQ(state().relative_mode, 0);
  run([] { gd_plot(10, 10); });
  EXPECT_EQ(pixel(10, 10), 7);
  run([] {
    wc_set_color(5);
    gd_plot(11, 10);
  });
  EXPECT_EQ(pixel(11, 10), 5);
}

TEST_F(World, ClearAndColourReachTheLibraryOnly) {
  start_triangle();
  const auto pos_x = state().pos_x;
  run([] {
    gd_set_background(6);
    wc_clear();
  });
  EXPECT_EQ(pixel(0, 0), 6);
  EXPECT_EQ(pixel(639, 479), 6);
  run([] { wc_set_color(9); });
  EXPECT_EQ(status(), GD_Z100_COLOR_RANGE) << "the library's answer reaches wc_status";
  EXPECT_EQ(state().pos_x, pos_x);
}

}  // namespace
}  // namespace worldtest
