// SPDX-License-Identifier: MIT
// A bank of registers reached through an index port and a data port, the way
// the IBM adapters' CRT controllers, sequencer and graphics controller are.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::ibm {

template <std::size_t N>
class IndexedRegisters {
 public:
  static constexpr std::size_t kCount = N;

  void reset() {
    regs_.fill(0);
    index_ = 0;
  }
  void select(uint8_t index) { index_ = index; }
  // A data write reaches the selected register; an index past the last one
  // reaches nothing.
  void write_data(uint8_t value) {
    if (index_ < N) regs_[index_] = value;
  }
  uint8_t index() const { return index_; }
  uint8_t operator[](std::size_t n) const { return regs_[n]; }
  void set(std::size_t n, uint8_t value) { regs_[n] = value; }

 private:
  std::array<uint8_t, N> regs_{};
  uint8_t index_ = 0;
};

}  // namespace platform::ibm
