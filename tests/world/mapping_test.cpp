// SPDX-License-Identifier: MIT
// World points to device columns and rows: the mapping examples, backwards
// axes, the device space and viewport, zero extents and the 16-bit results.
#include <limits>

#include "tests/world/fixture.h"

namespace worldtest {
namespace {

constexpr real kNaN = std::numeric_limits<real>::quiet_NaN();
constexpr real kInf = std::numeric_limits<real>::infinity();

struct MapCase {
  real world;
  int16_t device;
};

void expect_columns(const std::vector<MapCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(wc_map_x(c.world), c.device) << "world x " << c.world;
}
void expect_rows(const std::vector<MapCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(wc_map_y(c.world), c.device) << "world y " << c.world;
}

TEST_F(World, ExplorerWindowOverTheWholeScreen) {
  start_explorer();
  run([] {
    wc_set_window(0.0, 640.0, 0.0, 240.0);
    // 639 / 640 pixels per unit: x 639 lands on 638.5015625 and truncates to 638.
    expect_columns({{640.0, 639}, {0.0, 0}, {320.0, 320}, {639.0, 638}, {1.0, 1}, {0.5, 0}});  // 0.99921875 truncates
    expect_rows({{240.0, 239}, {120.0, 120}, {0.0, 0}});
  });
}

TEST_F(World, DefaultsSpreadTheDeviceSpaceOverTheDevice) {
  start_explorer();
  run([] {
    EXPECT_EQ(world::layer.max_col, 639);
    EXPECT_EQ(world::layer.max_row, 239);
    expect_columns({{0.0, 0}, {3999.0, 639}, {1999.5, 320}});
    expect_rows({{0.0, 0}, {2999.0, 239}});
  });
}

TEST_F(World, DefaultsInTheInterlacedMode) {
  start_triangle();
  run([] {
    EXPECT_EQ(world::layer.max_col, 639);
    EXPECT_EQ(world::layer.max_row, 479);
    expect_columns({{0.0, 0}, {3999.0, 639}});
    expect_rows({{0.0, 0}, {2999.0, 479}, {1499.5, 240}});
  });
}

TEST_F(World, OnePixelPerUnitRoundsHalvesUpAndTruncatesNegativesAfterTheHalf) {
  start_explorer();
  run([] {
    // 639 units over 639 columns: device position = x exactly, plus the 0.5.
    wc_set_window(0.0, 639.0, 0.0, 239.0);
    expect_columns({
        {2.4, 2}, {2.5, 3}, {3.5, 4}, {-0.4, 0},
        {-1.2, 0},   // -0.7 truncates toward zero
        {-1.7, -1},  // -1.2
        {-100.0, -99},
    });
  });
}

TEST_F(World, PositionsBeyond16BitsKeepTheirLow16BitsAndInvalidOnesGive80000000h) {
  start_explorer();
  run([] {
    wc_set_window(0.0, 639.0, 0.0, 239.0);
    expect_columns({
        {70000.0, 4464},      // 70000 - 65536
        {40000.0, -25536},    // above 32767: negative as 16 bits
        {-40000.0, 25537},    // -39999.5 truncates to -39999
        {2147483646.0, -2},   // 2147483646.5 truncates to 7FFFFFFEh
        {2147483647.0, -1},   // 7FFFFFFFh, the largest that truncates in range
        {2147483647.5, 0},    // 2^31: out of range, 80000000h
        {-2147483648.0, 1},   // -2147483647.5 truncates to 80000001h
        {1e300, 0}, {-1e300, 0}, {kInf, 0}, {-kInf, 0}, {kNaN, 0},
    });
  });
}

TEST_F(World, AWindowGivenBackwardsRunsTheAxisBackwards) {
  start_explorer();
  run([] {
    wc_set_window(1.0, -1.0, 1.0, -1.0);
    expect_columns({{1.0, 0}, {-1.0, 639}, {0.0, 320}});
    expect_rows({{1.0, 0}, {-1.0, 239}, {0.0, 120}});
  });
}

TEST_F(World, TheDeviceSpaceAloneChangesNothingUntilTheNextViewportOrWindow) {
  start_explorer();
  run([] {
    wc_set_device_space(0.0, 2.0, 0.0, 2.0);
    expect_columns({{0.0, 0}, {3999.0, 639}});
    expect_rows({{2999.0, 239}});
    // The viewport is now the right half of the device space on the column
    // axis and all of it on the row axis; the window is still 0..3999 by 0..2999.
    wc_set_viewport(1.0, 2.0, 0.0, 2.0);
    expect_columns({{0.0, 320}, {3999.0, 639}});  // 0.5 + 319.5, then + 319.5
    expect_rows({{0.0, 0}, {2999.0, 239}});
    // The window follows the last setter as well.
    wc_set_window(0.0, 1.0, 0.0, 1.0);
    expect_columns({{0.0, 320}, {1.0, 639}});
    expect_rows({{1.0, 239}});
  });
}

TEST_F(World, ZeroExtents) {
  start_explorer();
  run([] {
    // A zero-extent window: the scale is infinite, every point of that axis
    // comes out as 80000000h, that is 0; the other axis maps as before.
    wc_set_window(5.0, 5.0, 0.0, 240.0);
    expect_columns({{5.0, 0}, {6.0, 0}, {4.0, 0}, {1000.0, 0}});
    expect_rows({{240.0, 239}, {120.0, 120}});

    // A zero-extent device space: the origin is 0 / 0 at the next recomputation.
    wc_set_device_space(0.0, 3999.0, 7.0, 7.0);
    wc_set_window(0.0, 640.0, 0.0, 240.0);
    expect_rows({{0.0, 0}, {120.0, 0}, {240.0, 0}});
    expect_columns({{320.0, 320}, {640.0, 639}});

    // A zero-extent viewport: the scale is 0, every point lands on the
    // viewport's first bound (here the middle of the device space).
    wc_set_device_space(0.0, 3999.0, 0.0, 2999.0);
    wc_set_viewport(1999.5, 1999.5, 0.0, 2999.0);
    expect_columns({{0.0, 320}, {640.0, 320}, {-1e6, 320}});
    expect_rows({{240.0, 239}});
  });
}

TEST_F(World, BeforeGraphicsStartEveryFinitePointMapsToTheOrigin) {
  run([] {
    expect_columns({{0.0, 0}, {3999.0, 0}, {-1e6, 0}, {1e300, 0}, {kNaN, 0}});
    expect_rows({{0.0, 0}, {2999.0, 0}, {-1e6, 0}, {1e300, 0}});
    // A window alone: the device space and viewport are still zero (0 / 0),
    // so every point still comes out as 0.
    wc_set_window(0.0, 640.0, 0.0, 240.0);
    expect_columns({{320.0, 0}, {640.0, 0}});
  });
}

}  // namespace
}  // namespace worldtest
