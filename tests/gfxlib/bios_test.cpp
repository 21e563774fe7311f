// SPDX-License-Identifier: MIT
// The BIOS driver as the video service sees it: the calls it makes, in order,
// and what they leave on the adapter.
#include "tests/gfxlib/fixture.h"
#include "tests/gfxlib/screens.h"

namespace platform {
// Found by argument lookup in the failure messages.
inline void PrintTo(const BiosRegs& r, std::ostream* os) {
  *os << std::hex << "{ah " << int(r.ah) << " al " << int(r.al) << " bh " << int(r.bh) << " cx "
      << r.cx << " dx " << r.dx << "}";
}
}  // namespace platform

namespace gfxtest {
namespace {

using platform::BiosRegs;
using Calls = std::vector<BiosRegs>;

BiosRegs set_mode(uint8_t mode) { return {0x00, mode, 0, 0, 0, 0}; }
BiosRegs select_page0() { return {0x05, 0, 0, 0, 0, 0}; }
BiosRegs dot(uint8_t colour, uint16_t column, uint16_t row) { return {0x0C, colour, 0, 0, column, row}; }

void init_bios(uint16_t mode, uint16_t colour, uint16_t background, uint16_t width, uint16_t height,
               uint16_t* status) {
  const uint16_t block[GD_PARAMS_WORDS] = {colour, background, width, height, 0};
  gd_init(GD_DEV_BIOS, int16_t(mode), block, status);
}

TEST_F(Gfx, BiosInitialisationSetsTheModeAndShowsPageZero) {
  struct Case {
    uint16_t mode, width, height;
  };
  for (const Case& c : {Case{4, 320, 200}, Case{16, 640, 350}, Case{0x106, 100, 50}}) {
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    run([&] {
      init_bios(c.mode, 3, 0, c.width, c.height, &status_);
      EXPECT_EQ(status_, GD_OK);
      gd_get_max(&max_x, &max_y);
    });
    // The mode's low byte; no clear of the driver's own (the mode set clears).
    EXPECT_EQ(m().bios_log, (Calls{set_mode(uint8_t(c.mode)), select_page0()}));
    EXPECT_EQ(max_x, c.width - 1);
    EXPECT_EQ(max_y, c.height - 1);
    EXPECT_TRUE(m().port_log.empty());
  }
}

TEST_F(Gfx, BiosSameColoursStopBeforeTheModeIsSet) {
  run([&] {
    init_bios(4, 2, 2, 320, 200, &status_);
    EXPECT_EQ(status_, GD_BIOS_SAME_COLORS);
    EXPECT_TRUE(m().bios_log.empty());
    // The BIOS table is in place with no size yet: the point clamps to
    // (FFFFh, FFFFh), which the service is asked to draw on row 0.
    gd_plot(0, 0);
  });
  EXPECT_EQ(status_, GD_Y_CLAMPED);
  EXPECT_EQ(m().bios_log, (Calls{dot(2, 0xFFFF, 0)}));
}

TEST_F(Gfx, BiosWritersCallWriteDotWithRowsFromTheTop) {
  struct Case {
    const char* name;
    int16_t mode, opaque, style;
    Calls calls;  // for a line from (10, 5) to (12, 6)
  };
  const Case cases[] = {
      {"set", 0, 0, -1, {dot(3, 11, 194), dot(3, 12, 193)}},
      {"set_styled_opaque", 1, 1, 0x4000, {dot(1, 11, 194), dot(3, 12, 193)}},
      {"set_styled", 1, 0, 0x4000, {dot(3, 12, 193)}},
      {"set_patterned", 2, 1, -1, {dot(3, 11, 194), dot(3, 12, 193)}},
      {"xor", 3, 0, -1, {dot(0xFF, 11, 194), dot(0xFF, 12, 193)}},
      {"xor_styled_opaque", 4, 1, 0x4000, {dot(1, 11, 194), dot(0xFF, 12, 193)}},
      {"xor_patterned", 5, 0, -1, {dot(0xFF, 11, 194), dot(0xFF, 12, 193)}},
      {"nothing", 8, 0, -1, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t previous = 0;
    run([&] {
      init_bios(4, 3, 1, 320, 200, &status_);
      gd_move(10, 5);
      gd_set_line_style(c.style, &previous);
      gd_set_write_mode(c.mode, c.opaque);
      m().bios_log.clear();
      gd_line_to(12, 6);
    });
    EXPECT_EQ(m().bios_log, c.calls) << c.name;
  }
}

TEST_F(Gfx, BiosColoursPassUntested) {
  run([&] {
    init_bios(4, 3, 1, 320, 200, &status_);
    m().bios_log.clear();
    gd_set_color(0x1234);
    EXPECT_EQ(status_, GD_OK);
    gd_plot(0, 199);
    gd_set_background(-1);
    EXPECT_EQ(status_, GD_OK);
    gd_set_write_mode(1, 1);
    gd_plot(1, 199);  // the first style bit is 1
  });
  EXPECT_EQ(m().bios_log, (Calls{dot(0x34, 0, 0), dot(0x34, 1, 0)}));
}

// 64,000 write-dot calls from the top row down, each row from the right; the
// current point stays where it was.
TEST_F(Gfx, BiosClearWritesEveryPixelAndKeepsThePoint) {
  std::vector<uint8_t> screen;
  run([&] {
    init_bios(4, 3, 1, 320, 200, &status_);
    gd_move(5, 5);
    m().bios_log.clear();
    gd_clear();
    screen = memory(m(), Layout::kCga320);
  });
  const Calls& calls = m().bios_log;
  ASSERT_EQ(calls.size(), 64000u);
  EXPECT_EQ(calls[0], dot(1, 319, 0));
  EXPECT_EQ(calls[1], dot(1, 318, 0));
  EXPECT_EQ(calls[320], dot(1, 319, 1));
  EXPECT_EQ(calls.back(), dot(1, 0, 199));
  for (std::size_t i = 0; i < calls.size(); ++i)
    ASSERT_EQ(calls[i], dot(1, uint16_t(319 - i % 320), uint16_t(i / 320))) << i;
  EXPECT_EQ(std::count(screen.begin(), screen.begin() + 8000, 0x55), 8000);
  EXPECT_EQ(std::count(screen.begin() + 0x2000, screen.begin() + 0x2000 + 8000, 0x55), 8000);
  m().bios_log.clear();
  run([] { gd_line_to(7, 5); });
  EXPECT_EQ(m().bios_log, (Calls{dot(3, 6, 194), dot(3, 7, 194)}));
}

TEST_F(Gfx, BiosClearOfAnEmptySizeWritesNothing) {
  for (const auto& [width, height] : {std::pair{0, 200}, std::pair{320, 0}}) {
    SetUp();
    run([&] {
      init_bios(4, 3, 1, uint16_t(width), uint16_t(height), &status_);
      m().bios_log.clear();
      gd_clear();
    });
    EXPECT_TRUE(m().bios_log.empty()) << width << " x " << height;
  }
}

// A width or height of 0 is taken as given, as z100gfx-devices(3) says: the
// size answers 65535, every coordinate past it is clamped to 65535, and the
// service gets column x and row height - 1 - y. With width 0 that column is
// outside every mode, except for the first line from the start's column 0,
// which keeps it for half its rows; with height 0 row 65535 is row 0, the top.
TEST_F(Gfx, BiosEmptySizeIsTakenAsTheManualSays) {
  struct Case {
    uint16_t width, height;
    uint16_t max_x, max_y;
    uint16_t plot_status;
    BiosRegs plot;                       // gd_plot(5, 7)
    uint16_t line_status;
    std::size_t line_calls, first_half;  // gd_line_to(10, 20) from the start
    BiosRegs before, after;              // the line's first call and its last
  };
  const Case cases[] = {
      {0, 200, 0xFFFF, 199, GD_X_CLAMPED, dot(3, 0xFFFF, 192), GD_LINE_X_CLAMPED, 20, 10, dot(3, 0, 198),
       dot(3, 0xFFFF, 179)},
      {320, 0, 319, 0xFFFF, GD_Y_CLAMPED, dot(3, 5, 0), GD_LINE_Y_CLAMPED, 10, 5, dot(3, 1, 0xFFFF),
       dot(3, 10, 0)},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t max_x = 0, max_y = 0, plot_status = 0;
    Calls plot, line;
    run([&] {
      init_bios(4, 3, 0, c.width, c.height, &status_);
      EXPECT_EQ(status_, GD_OK);
      gd_get_max(&max_x, &max_y);
      m().bios_log.clear();
      gd_line_to(10, 20);
      line = m().bios_log;
      m().bios_log.clear();
      gd_plot(5, 7);
      plot_status = status_;
      plot = m().bios_log;
    });
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(max_x, c.max_x) << name;
    EXPECT_EQ(max_y, c.max_y) << name;
    EXPECT_EQ(plot_status, c.plot_status) << name;
    EXPECT_EQ(plot, Calls{c.plot}) << name;
    ASSERT_EQ(line.size(), c.line_calls) << name;
    EXPECT_EQ(line.front(), c.before) << name;
    EXPECT_EQ(line.back(), c.after) << name;
    // The first half of the line keeps the start's column (width 0) or row
    // (height 0); the rest is at 65535 in the library's coordinates.
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool first_half = i < c.first_half;
      if (c.width == 0) EXPECT_EQ(line[i].cx, first_half ? 0 : 0xFFFF) << name << " call " << i;
      else EXPECT_EQ(line[i].dx, first_half ? 0xFFFF : 0) << name << " call " << i;
    }
  }
}

TEST_F(Gfx, BiosCloseSetsTheRecordsMode) {
  const uint16_t record[GD_RESTORE_WORDS] = {0x0103, 99, 99, 99, 99, 99, 99};
  run([&] {
    init_bios(4, 3, 1, 320, 200, &status_);
    m().bios_log.clear();
    gd_close(GD_DEV_BIOS, record);
    EXPECT_EQ(status_, GD_OK);
    gd_plot(0, 0);
    EXPECT_EQ(status_, GD_NOT_INITIALISED);
  });
  EXPECT_EQ(m().bios_log, (Calls{set_mode(3)}));
  EXPECT_EQ(m().bios.mode, 3);
}

}  // namespace
}  // namespace gfxtest
