// SPDX-License-Identifier: MIT
// The 400-line adapter on the CGA's ports: 64 KiB at segment B000h in four
// banks of 16 KiB, and its control register at port 3DFh. Its mode control,
// colour select and CRT controller are the CGA's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ibm/cga.h"

namespace platform::ibm {

inline constexpr uint16_t kCga400Segment = 0xB000;
inline constexpr std::size_t kCga400MemorySize = 0x10000;
inline constexpr uint16_t kCga400ControlPort = 0x3DF;

// Screen row r (0 = top) lies in bank (r mod 4) XOR 2, at (r div 4) x 160
// within it.
inline constexpr uint16_t kCga400BankSize = 0x4000;
inline constexpr unsigned kCga400BytesPerRow = 160;

// Port 3DFh: 00h leaves the CGA showing its own modes; any other value (the
// driver writes 16h) shows this adapter's 640 x 400 four colours in place of
// the CGA's graphics. The value is kept whole.
class Cga400 {
 public:
  void reset() {
    memory_.clear();
    control_ = 0;
    drawn_ = false;
  }

  // A 16-bit offset always lands inside the 64 KiB.
  uint8_t read(uint16_t offset) const { return (*memory_)[offset]; }
  void write(uint16_t offset, uint8_t value) {
    (*memory_)[offset] = value;
    drawn_ = true;
  }

  std::array<uint8_t, kCga400MemorySize>& memory() { return *memory_; }
  const std::array<uint8_t, kCga400MemorySize>& memory() const { return *memory_; }

  uint8_t control() const { return control_; }
  void set_control(uint8_t value) { control_ = value; }
  bool on() const { return control_ != 0; }

  bool drawn() const { return drawn_; }

 private:
  ZeroedBlock<std::array<uint8_t, kCga400MemorySize>> memory_;
  uint8_t control_ = 0;
  bool drawn_ = false;
};

// What the adapter shows on the monitor (with the CGA's mode control and
// colour select), and its 64 KiB as a dump holds them.
void render(const Cga400& adapter, const Cga& cga, Frame& out);
std::vector<uint8_t> dump(const Cga400& adapter);

}  // namespace platform::ibm
