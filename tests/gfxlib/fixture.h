// SPDX-License-Identifier: MIT
// A fresh emulated machine and a library at program start for every test, and
// a view of the Z-100 screen as the library numbers it: colour bit 0 in the
// C000h plane, bit 1 in E000h, bit 2 in D000h; row 0 at the bottom.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfxlib/gd.h"
#include "platform/run_state.h"
#include "platform/machine.h"
#include "platform/z100/video.h"

namespace gfxtest {

// Records what the program sent to the console.
class ConsoleRecorder : public platform::Screen {
 public:
  void console_output(std::string_view bytes) override { bytes_.append(bytes); }
  std::string bytes_;
};

inline constexpr uint16_t kSentinel = 0xBEEF;

struct Point {
  uint16_t x, y;
  bool operator==(const Point&) const = default;
  bool operator<(const Point& o) const { return y != o.y ? y < o.y : x < o.x; }
};

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

class Gfx : public ::testing::Test {
 protected:
  // The port and BIOS logs kept: the tests read them.
  static platform::MachineConfig logged() {
    platform::MachineConfig c;
    c.keep_logs = true;
    return c;
  }

  // Also called again inside a table loop, for a fresh case.
  void SetUp() override {
    platform::make_run_state_fresh();
    console_.bytes_.clear();
    status_ = kSentinel;
    height_ = 240;
    machine_ = std::make_unique<platform::Machine>(logged(), nullptr, &console_);
  }

  // A machine whose keyboard has these keys queued.
  void with_keys(std::vector<uint8_t> keys) {
    std::vector<platform::ScriptItem> script;
    for (uint8_t k : keys) script.push_back({k, 0});
    platform::MachineConfig config = logged();
    config.keys = std::move(script);
    machine_ = std::make_unique<platform::Machine>(std::move(config), nullptr, &console_);
  }

  // Runs library calls on the machine.
  void run(const std::function<void()>& body) {
    machine_->run([&] {
      body();
      return 0;
    });
  }

  // The Z-100 in one of its submodes (white on black), status at status_.
  void init_z100(uint16_t submode, uint16_t interlace = 0) {
    const uint16_t block[GD_PARAMS_WORDS] = {7, 0, interlace, 0, 0};
    run([&] { gd_init(GD_DEV_Z100, int16_t(submode), block, &status_); });
    ASSERT_EQ(status_, GD_OK);
    height_ = submode == 0 ? 240 : 480;
  }

  const std::array<uint8_t, platform::kPlaneSize>& plane(uint16_t segment) const {
    switch (segment) {
      case 0xC000: return machine_->video.plane(platform::kBlue);
      case 0xD000: return machine_->video.plane(platform::kRed);
      default: return machine_->video.plane(platform::kGreen);
    }
  }

  // The library colour of a pixel, read from the planes.
  int pixel(uint16_t x, uint16_t y) const {
    const unsigned offset = (height_ - 1u - y) * 128u + x / 8u;
    const uint8_t mask = uint8_t(0x80u >> (x % 8u));
    return ((plane(0xC000)[offset] & mask) ? 1 : 0) | ((plane(0xE000)[offset] & mask) ? 2 : 0) |
           ((plane(0xD000)[offset] & mask) ? 4 : 0);
  }

  // Every shown pixel whose colour differs from `background`.
  std::vector<Point> pixels_not(int background) const {
    std::vector<Point> out;
    for (uint16_t y = 0; y < height_; ++y)
      for (uint16_t x = 0; x < 640; ++x)
        if (pixel(x, y) != background) out.push_back({x, y});
    std::sort(out.begin(), out.end());
    return out;
  }

  // All three planes, for before-and-after comparisons.
  std::vector<uint8_t> planes() const {
    std::vector<uint8_t> all;
    for (uint16_t s : {0xC000, 0xD000, 0xE000}) all.insert(all.end(), plane(s).begin(), plane(s).end());
    return all;
  }

  platform::Machine& m() { return *machine_; }
  const std::string& console() const { return console_.bytes_; }

  ConsoleRecorder console_;
  std::unique_ptr<platform::Machine> machine_;
  uint16_t status_ = kSentinel;
  uint16_t height_ = 240;
};

inline std::vector<Point> sorted(std::vector<Point> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace gfxtest
