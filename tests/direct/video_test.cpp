// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <utility>

#include "direct/video.h"
#include "platform/run_state.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

using platform::kBlue;
using platform::kGreen;
using platform::kRed;

class PlotPoint : public ::testing::Test {
 protected:
  void SetUp() override { platform::make_run_state_fresh(); }
  // Runs body on a fresh machine whose planes start all ones in the red plane,
  // so that both setting and clearing show.
  template <typename F>
  void run(F body) {
    m.run([&] {
      body();
      return 0;
    });
  }
  static platform::MachineConfig logged() {
    platform::MachineConfig c;
    c.keep_logs = true;  // the tests read the port writes
    return c;
  }
  platform::Machine m{logged(), nullptr, nullptr};
};

struct PixelCase {
  int16_t column, row, colour;
  uint16_t offset;
  uint8_t mask;
};

TEST_F(PlotPoint, PaintsOneBitInEachPlaneByColourBit) {
  const PixelCase cases[] = {
      {1, 1, 7, 0x0800, 0x40},      // scan line 9: the first line of group 1
      {10, 10, 2, 0x1001, 0x20},    // scan line 18: colour bit 1 is the D000h plane
      {639, 207, 5, 0xBC4F, 0x01},  // scan line 215: the last line of group 23
      {5, 199, 4, 0xB800, 0x04},    // row 199, the explorer's last: scan line 207
      {int16_t(0x8005), 0, 1, 0x0400, 0x04},  // bit 15 of the column is dropped: column 5
  };
  for (const auto& c : cases) {
    platform::make_run_state_fresh();
    m.video.plane(kRed).fill(0x00);
    m.video.plane(kBlue).fill(0x00);
    m.video.plane(kGreen).fill(0xFF);
    int16_t result = 0;
    run([&] { result = direct::plot_point(c.column, c.row, c.colour); });
    EXPECT_EQ(result, 1);
    const auto bit = [&](platform::Plane p) { return m.video.plane(p)[c.offset] & c.mask; };
    EXPECT_EQ(bit(kBlue) != 0, (c.colour & 1) != 0) << c.column << "," << c.row;
    EXPECT_EQ(bit(kRed) != 0, (c.colour & 2) != 0) << c.column << "," << c.row;
    EXPECT_EQ(bit(kGreen) != 0, (c.colour & 4) != 0) << c.column << "," << c.row;
    // Only that one pixel of the byte changes.
    EXPECT_EQ(m.video.plane(kGreen)[c.offset] | c.mask, 0xFF);
    EXPECT_EQ(m.video.plane(kBlue)[c.offset] & ~c.mask, 0);
  }
}

TEST_F(PlotPoint, RefusesOutOfRangeArgumentsAndWritesNothing) {
  const int16_t refused[][3] = {
      {640, 0, 7}, {0, 216, 7}, {0, 0, 8}, {-1, 0, 7}, {0, 0, -1},
      {0, 208, 7}, {0, 215, 7},  // row + 8 would index past the table
  };
  run([&] { direct::plot_point(0, 0, 0); });  // the set-up
  m.video.plane(kBlue).fill(0x5A);
  for (const auto& r : refused) {
    int16_t result = -1;
    run([&] { result = direct::plot_point(r[0], r[1], r[2]); });
    EXPECT_EQ(result, 0) << r[0] << "," << r[1] << "," << r[2];
  }
  for (const auto b : m.video.plane(kBlue)) ASSERT_EQ(b, 0x5A);
}

TEST_F(PlotPoint, FirstCallSwitchesVideoOnOnceEvenWhenRefused) {
  run([&] {
    EXPECT_EQ(direct::plot_point(0, 0, 8), 0);
    EXPECT_EQ(direct::plot_point(1, 1, 7), 1);
    EXPECT_EQ(direct::plot_point(2, 1, 7), 1);
  });
  ASSERT_EQ(m.port_log.size(), 1u);
  EXPECT_EQ(m.port_log[0], (platform::PortWrite{0xD8, 0x78}));
  EXPECT_EQ(m.video.control(), 0x78);
}

TEST_F(PlotPoint, EndPictureGivesThePortBackToTheConsole) {
  run([&] {
    direct::plot_point(1, 1, 7);
    direct::end_picture();
  });
  ASSERT_EQ(m.port_log.size(), 2u);
  EXPECT_EQ(m.port_log[1], (platform::PortWrite{0xD8, 0x08}));
}

TEST_F(PlotPoint, EveryColourUnderEveryPortStateAsItsPlaneWritesWouldLeaveIt) {
  // After the set-up a program may set port D8h itself: write-multiple bits
  // low, or memory switched off. Each pixel must then come out as its green,
  // blue and red read-and-write, in that order, would leave it.
  for (const uint8_t control : {0x78, 0x08, 0x68, 0x58, 0x38, 0xF8}) {
    for (int16_t colour = 0; colour < 8; ++colour) {
      platform::make_run_state_fresh();
      platform::Machine plotted({}, nullptr, nullptr), written({}, nullptr, nullptr);
      for (platform::Machine* machine : {&plotted, &written}) {
        machine->video.plane(kRed).fill(0xF0);
        machine->video.plane(kBlue).fill(0x0F);
      }
      plotted.run([&] {
        direct::plot_point(0, 0, 0);  // the set-up
        platform::port_out(platform::kVideoControlPort, control);
        direct::plot_point(13, 5, colour);
        return 0;
      });
      const auto paint = [&](uint8_t port, uint16_t offset, uint8_t mask, int16_t c) {
        written.video.set_control(port);
        for (const auto& [segment, bit] : {std::pair{0xE000, 4}, {0xC000, 1}, {0xD000, 2}}) {
          const uint8_t old = written.video.read(uint16_t(segment), offset);
          written.video.write(uint16_t(segment), offset, c & bit ? uint8_t(old | mask) : uint8_t(old & ~mask));
        }
      };
      paint(0x78, 8 * 0x80, 0x80, 0);             // the set-up's point: row 0 on scan line 8
      paint(control, 0x800 + 4 * 0x80 + 1, 0x04, colour);  // row 5: scan line 13; column 13: byte 1
      for (const platform::Plane p : {kBlue, kRed, kGreen})
        EXPECT_TRUE(plotted.video.plane(p) == written.video.plane(p))
            << "port " << int(control) << ", colour " << colour << ", plane " << p;
    }
  }
}

}  // namespace
