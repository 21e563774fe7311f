// SPDX-License-Identifier: MIT
// The 6845-style CRT controller at ports DCh (index) and DDh (data).
#pragma once
#include <array>
#include <cstdint>

namespace platform {

// What the controller's registers make the display show.
struct Geometry {
  unsigned width;          // pixels: R1 characters of 8 pixels
  unsigned rows;           // character rows: R6
  unsigned lines_per_row;  // R9 + 1, or R9 + 2 in interlace sync-and-video mode (R8 = 3)
  unsigned height;         // rows * lines_per_row
  uint16_t start;          // display start R12:R13, a byte offset into the planes
};

class Crtc {
 public:
  static constexpr std::size_t kRegisters = 18;
  // R0-R15 at power-up: 24 rows of 9 lines (the console's own programming).
  static constexpr std::array<uint8_t, 16> kConsoleValues = {
      0x71, 0x50, 0x59, 0x39, 0x1B, 0x06, 0x18, 0x1A,
      0x00, 0x08, 0x48, 0x08, 0x00, 0x00, 0xFF, 0xFF};

  Crtc() { reset(); }
  void reset();  // back to the console values

  void select(uint8_t index) { index_ = index; }
  void write_data(uint8_t value);
  uint8_t index() const { return index_; }

  uint8_t reg(std::size_t n) const { return regs_[n]; }
  void set_reg(std::size_t n, uint8_t value) { regs_[n] = value; }

  Geometry geometry() const;

 private:
  std::array<uint8_t, kRegisters> regs_{};
  uint8_t index_ = 0;
};

}  // namespace platform
