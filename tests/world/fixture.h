// SPDX-License-Identifier: MIT
// A fresh emulated machine, a library and a plotting layer at program start
// for every test, and a view of the Z-100 screen as the library numbers it:
// colour bit 0 in the C000h plane, bit 1 in E000h, bit 2 in D000h; row 0 at
// the bottom.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfxlib/gd.h"
#include "platform/run_state.h"
#include "platform/machine.h"
#include "platform/z100/video.h"
#include "tests/support/recording_screen.h"
#include "world/state.h"
#include "world/world.h"

namespace worldtest {

using platform::real;

struct Pixel {
  int x, y;
  bool operator==(const Pixel&) const = default;
};

inline void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

class World : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // Program-start conditions: a new machine, the library and the layer as
  // they are before the main flow begins, nothing on the console.
  void fresh() {
    platform::make_run_state_fresh();
    screen_.text.clear();
    platform::MachineConfig logged;
    logged.keep_logs = true;  // the tests read the port writes
    machine_ = std::make_unique<platform::Machine>(std::move(logged), nullptr, &screen_);
    height_ = 240;
  }

  void run(const std::function<void()>& body) {
    machine_->run([&] {
      body();
      return 0;
    });
  }

  // Graphics started as mandelbrot-explorer starts them (640 x 240) or as
  // sierpinski-triangle does (640 x 480).
  void start_explorer() {
    run([] { wc_start_display(2, 1); });
    height_ = 240;
  }
  void start_triangle() {
    run([] { wc_start_default(1, 1, 1); });
    height_ = 480;
  }

  const world::State& state() const { return world::layer; }
  uint16_t status() const { return world::layer.wc_status; }

  int pixel(int x, int y) const {
    const unsigned offset = unsigned(height_ - 1 - y) * 128u + unsigned(x) / 8u;
    const uint8_t mask = uint8_t(0x80u >> (unsigned(x) % 8u));
    const auto& v = machine_->video;
    return ((v.plane(platform::kBlue)[offset] & mask) ? 1 : 0) |
           ((v.plane(platform::kGreen)[offset] & mask) ? 2 : 0) |
           ((v.plane(platform::kRed)[offset] & mask) ? 4 : 0);
  }

  // Every shown pixel that is not colour 0.
  std::vector<Pixel> lit() const {
    std::vector<Pixel> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < 640; ++x)
        if (pixel(x, y) != 0) out.push_back({x, y});
    return out;
  }

  std::vector<uint8_t> planes() const {
    std::vector<uint8_t> all;
    for (auto p : {platform::kBlue, platform::kRed, platform::kGreen})
      all.insert(all.end(), machine_->video.plane(p).begin(), machine_->video.plane(p).end());
    return all;
  }

  // Where the library's current point is, found by drawing: a line to the
  // current point itself draws nothing, and a line on from there to a
  // neighbour draws exactly that neighbour. A line back leaves the current
  // point where it was; the screen is cleared to colour 0.
  ::testing::AssertionResult current_point_is(int x, int y) {
    run([] { gd_clear(); });
    run([&] { gd_line_to(int16_t(x), int16_t(y)); });
    if (!lit().empty())
      return ::testing::AssertionFailure() << "a line to (" << x << ", " << y << ") drew "
                                           << lit().size() << " pixels, so it started elsewhere";
    const int nx = x < 639 ? x + 1 : x - 1;
    run([&] { gd_line_to(int16_t(nx), int16_t(y)); });
    if (lit() != std::vector<Pixel>{{nx, y}})
      return ::testing::AssertionFailure() << "a line on to (" << nx << ", " << y << ") drew "
                                           << lit().size() << " pixels";
    run([&] {
      gd_line_to(int16_t(x), int16_t(y));
      gd_clear();
    });
    return ::testing::AssertionSuccess();
  }

  const std::string& console() const { return screen_.text; }
  platform::Machine& m() { return *machine_; }

  testing_support::RecordingScreen screen_;
  std::unique_ptr<platform::Machine> machine_;
  int height_ = 240;
};

inline constexpr const char* kGraphicsStart = "\x1bx5";
inline constexpr const char* kClose = "\x1bz\x1bm70\x1b" "E";

}  // namespace worldtest
