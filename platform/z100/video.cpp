// SPDX-License-Identifier: MIT
#include "platform/z100/video.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Video::reset() {
  planes_.clear();
  for (uint16_t& set : set_) set = 0;
  control_ = d8::kConsole;
  drawn_ = 0;
  screen_ = 1;
  direct_reach_ = 0;
}

void Video::write_multiple(uint16_t offset, uint8_t value) {
  if (!(control_ & d8::kBlueSingle)) (*planes_)[kBlue].bytes[offset] = value;
  if (!(control_ & d8::kRedSingle)) (*planes_)[kRed].bytes[offset] = value;
  if (!(control_ & d8::kGreenSingle)) (*planes_)[kGreen].bytes[offset] = value;
  // Noted only when new, as in write().
  const uint16_t bit = chunk_bit(offset);
  if (!(set_[kBlue] & set_[kRed] & set_[kGreen] & bit)) [[unlikely]]
    for (uint16_t& set : set_) set |= bit;
}

void Video::fill(Plane p, std::size_t offset, std::size_t size, uint8_t byte) {
  uint8_t* const bytes = (*planes_)[p].bytes.data();
  if (byte != 0) {
    std::memset(bytes + offset, byte, size);
    set_[p] |= chunks_touching(offset, size);
    return;
  }
  // Zeros go only where a chunk may hold something else.
  const std::size_t end = offset + size;
  for (uint16_t todo = set_[p] & chunks_touching(offset, size); todo != 0; todo &= uint16_t(todo - 1)) {
    const std::size_t chunk = std::size_t(__builtin_ctz(todo)) << kChunkShift;
    const std::size_t from = std::max(offset, chunk), to = std::min(end, chunk + (std::size_t(1) << kChunkShift));
    std::memset(bytes + from, 0, to - from);
  }
  const uint16_t cleared = chunks_covered(offset, size);
  if (set_[p] & cleared) {
    set_[p] = uint16_t(set_[p] & ~cleared);
    direct_reach_ = 0;  // a pixel writer must mark what it reaches again
  }
}

void Video::move(Plane p, std::size_t to, std::size_t from, std::size_t size) {
  if ((set_[p] & chunks_touching(from, size)) == 0) {
    fill(p, to, size, 0);  // nothing but zeros to move
    return;
  }
  uint8_t* const bytes = (*planes_)[p].bytes.data();
  std::memmove(bytes + to, bytes + from, size);
  set_[p] |= chunks_touching(to, size);
}

}  // namespace platform
