// SPDX-License-Identifier: MIT
#include "platform/z100/crtc.h"

namespace platform {

void Crtc::reset() {
  regs_.fill(0);
  for (std::size_t n = 0; n < kConsoleValues.size(); ++n) regs_[n] = kConsoleValues[n];
  index_ = 0;
}

void Crtc::write_data(uint8_t value) {
  // The index register selects one of 18; higher numbers reach nothing.
  if (index_ < kRegisters) regs_[index_] = value;
}

Geometry Crtc::geometry() const {
  Geometry g{};
  g.width = unsigned(regs_[1]) * 8;
  g.rows = regs_[6] & 0x7F;
  const bool interlace_video = (regs_[8] & 0x03) == 0x03;
  g.lines_per_row = (regs_[9] & 0x1F) + (interlace_video ? 2u : 1u);
  g.height = g.rows * g.lines_per_row;
  g.start = uint16_t((regs_[12] << 8) | regs_[13]);
  return g;
}

}  // namespace platform
