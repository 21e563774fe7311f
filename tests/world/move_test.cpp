// SPDX-License-Identifier: MIT
// Position updates, clipping against the window, and what reaches the library.
#include "tests/world/fixture.h"

namespace worldtest {
namespace {

struct Point {
  real x, y;
};

TEST_F(World, WithClippingOnlyPointsInsideTheWindowReachTheLibrary) {
  struct Case {
    Point to;
    bool reaches;
  } cases[] = {
      {{10.0, 10.0}, true}, {{0.0, 0.0}, true},   {{0.0, 10.0}, true},   {{10.0, 0.0}, true},
      {{5.0, 5.0}, true},   {{10.5, 5.0}, false}, {{-0.5, 5.0}, false},  {{5.0, -0.5}, false},
      {{5.0, 10.5}, false}, {{-1.0, 11.0}, false}, {{11.0, -1.0}, false},
  };
  start_explorer();
  run([] { wc_set_window(0.0, 10.0, 0.0, 10.0); });
  for (const auto& c : cases) {
    // From a known point: (1, 1) maps to column 64, row 24.
    run([] { wc_move(1.0, 1.0); });
    ASSERT_TRUE(current_point_is(64, 24));
    world::layer.wc_status = 0xBEEF;
    run([&] { wc_move(c.to.x, c.to.y); });
    // The new position holds either way.
    EXPECT_EQ(state().pos_x, c.to.x);
    EXPECT_EQ(state().pos_y, c.to.y);
    if (c.reaches) {
      EXPECT_EQ(status(), GD_OK) << c.to.x << ", " << c.to.y;
      EXPECT_TRUE(current_point_is(wc_map_x(c.to.x), wc_map_y(c.to.y))) << c.to.x << ", " << c.to.y;
    } else {
      EXPECT_EQ(status(), 0xBEEF) << "no library call for " << c.to.x << ", " << c.to.y;
      EXPECT_TRUE(current_point_is(64, 24)) << c.to.x << ", " << c.to.y;
    }
  }
}

TEST_F(World, ABackwardsWindowContainsNoPointWhenClipping) {
  start_explorer();
  run([] { wc_set_window(10.0, 0.0, 0.0, 10.0); });
  for (const Point p : {Point{5.0, 5.0}, Point{0.0, 0.0}, Point{10.0, 10.0}}) {
    world::layer.wc_status = 0xBEEF;
    run([&] { wc_move(p.x, p.y); });
    EXPECT_EQ(status(), 0xBEEF) << p.x << ", " << p.y;
    EXPECT_EQ(state().pos_x, p.x);
  }
  // The mapping itself still works backwards.
  EXPECT_EQ(wc_map_x(10.0), 0);
  EXPECT_EQ(wc_map_x(0.0), 639);
}

TEST_F(World, RelativeMovesAddToThePositionAbsoluteOnesReplaceIt) {
  start_explorer();
  run([] {
    wc_set_relative();
    wc_move(1.0, 2.0);
    wc_move(1.0, 2.0);
  });
  EXPECT_EQ(state().pos_x, 2.0);
  EXPECT_EQ(state().pos_y, 4.0);
  // Updating the position alone reaches no library entry.
  world::layer.wc_status = 0xBEEF;
  run([] { wc_update_position(0.25, -0.5); });
  EXPECT_EQ(state().pos_x, 2.25);
  EXPECT_EQ(state().pos_y, 3.5);
  EXPECT_EQ(status(), 0xBEEF);
  run([] {
    wc_set_absolute();
    wc_move(1.0, 2.0);
  });
  EXPECT_EQ(state().pos_x, 1.0);
  EXPECT_EQ(state().pos_y, 2.0);
  // The sum is formed as x + pos_x, one rounding: 0.1 + 0.2 is not 0.3.
  run([] {
    wc_set_absolute();
    wc_move(0.2, 0.0);
    wc_set_relative();
    wc_move(0.1, 0.0);
  });
  EXPECT_EQ(state().pos_x, 0.1 + 0.2);
}

TEST_F(World, AMoveHandsTheMappedPointToTheLibraryWhichClampsIt) {
  start_explorer();
  // A viewport twice as wide as the device space puts world x 3999 at column 1278.
  run([] {
    wc_set_viewport(0.0, 7998.0, 0.0, 2999.0);
    wc_move(3999.0, 2999.0);
  });
  EXPECT_EQ(wc_map_x(3999.0), 1278);
  EXPECT_EQ(status(), GD_MOVE_X_CLAMPED);
  EXPECT_TRUE(current_point_is(639, 239));
  run([] { wc_move(1000.0, 1000.0); });
  EXPECT_EQ(status(), GD_OK);
  EXPECT_TRUE(current_point_is(wc_map_x(1000.0), wc_map_y(1000.0)));
  EXPECT_EQ(wc_map_x(1000.0), 320);  // 0.5 + 1000 x 2 x 639 / 7998 = 320.25...
  EXPECT_EQ(wc_map_y(1000.0), 80);   // 0.5 + 1000 x 239 / 2999 = 80.19...
}

TEST_F(World, WithoutClippingEveryMoveReachesTheLibrary) {
  // Before start clipping is off: the move reaches the library, which is not
  // initialised and refuses it (no status location is registered yet).
  run([] { wc_move(1e6, -1e6); });
  EXPECT_EQ(state().pos_x, 1e6);
  EXPECT_EQ(state().pos_y, -1e6);
  EXPECT_EQ(state().clip_mode, 0);
}

}  // namespace
}  // namespace worldtest
