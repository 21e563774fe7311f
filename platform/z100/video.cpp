// SPDX-License-Identifier: MIT
#include "platform/z100/video.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Dropping the planes and zeroing set_ belong together, since the fresh block holds only zeros.
// With drawn_ at 0 and screen_ at 1, drawn_since_clear() is false until something writes.
void Video::reset() {
  planes_.clear();
  for (uint16_t& set : set_) set = 0;
  control_ = d8::kConsole;
  drawn_ = 0;
  screen_ = 1;
  in_place_ = 0;
}

void Video::write_multiple(uint16_t offset, uint8_t value) {
  if (!(control_ & d8::kBlueSingle)) (*planes_)[kBlue].bytes[offset] = value;
  if (!(control_ & d8::kRedSingle)) (*planes_)[kRed].bytes[offset] = value;
  if (!(control_ & d8::kGreenSingle)) (*planes_)[kGreen].bytes[offset] = value;
  // Noted only when new, as in write().
  const uint16_t bit = chunk_bit(offset);
  // All three planes are noted even if only some took the byte. A bit set needlessly costs a later
  // clear some work, while a missing one would let fill() leave old pixels behind.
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
  // Each pass drops the lowest set bit. For offset 800h and size 2000h the chunks touched are 0, 1
  // and 2, and the writes are clipped to 800h-FFFh, 1000h-1FFFh and 2000h-27FFh.
  for (uint16_t todo = set_[p] & chunks_touching(offset, size); todo != 0; todo &= uint16_t(todo - 1)) {
    const std::size_t chunk = std::size_t(__builtin_ctz(todo)) << kChunkShift;
    const std::size_t from = std::max(offset, chunk), to = std::min(end, chunk + (std::size_t(1) << kChunkShift));
    std::memset(bytes + from, 0, to - from);
  }
  // Only chunks zeroed whole lose their bits: in that example chunk 1, as 0 and 2 may hold other
  // bytes outside the range.
  const uint16_t cleared = chunks_covered(offset, size);
  set_[p] = uint16_t(set_[p] & ~cleared);
  // Were the bit kept, the next pixel would skip start_in_place() and leave set_ at 0 over a
  // changed byte.
  in_place_ = uint16_t(in_place_ & ~cleared);  // known to hold zeros again, until a pixel lands there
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

bool Video::start_in_place(uint16_t offset) {
  if (!separate_writes()) return false;
  drawn_ = screen_;
  const uint16_t bit = chunk_bit(offset);
  for (uint16_t& set : set_) set |= bit;
  in_place_ |= bit;
  return true;
}

void Video::paint_first(uint16_t offset, uint8_t mask, const PlaneOrder& order, const PlaneFills& fills) {
  if (start_in_place(offset)) {
    paint_in_place(offset, mask, order, fills);
    return;
  }
  // Each plane is read only after the previous write, which may have changed it. With port D8h at
  // 08h and fills FFh, 00h, 00h, the first write sets the mask's bits in all planes and the second
  // clears them again.
  for (std::size_t n = 0; n < 3; ++n) {
    const uint16_t segment = segment_of(order[n]);
    const uint8_t old = read(segment, offset);
    write(segment, offset, uint8_t((old & ~mask) | (fills[n] & mask)));
  }
}

void Video::invert_first(uint16_t offset, uint8_t mask, const PlaneOrder& order) {
  if (start_in_place(offset)) {
    invert_in_place(offset, mask, order);
    return;
  }
  for (const Plane p : order) {
    const uint16_t segment = segment_of(p);
    write(segment, offset, uint8_t(read(segment, offset) ^ mask));
  }
}

void Video::fill_words(uint16_t segment, uint16_t value, uint32_t words) {
  // Each plane written on its own and at most one pass over the segment: the
  // words land in that plane alone, in one go.
  const int plane = plane_index(segment);
  if (plane >= 0 && separate_writes() && words <= kPlaneSize / 2) {
    // No words means no write, so the screen must not be marked drawn.
    if (words == 0) return;
    drawn_ = screen_;
    const uint8_t low = uint8_t(value), high = uint8_t(value >> 8);
    // Equal bytes go through fill(), which for zeros skips clean chunks and clears their bits.
    if (low == high) {
      fill(Plane(plane), 0, std::size_t(words) * 2, low);
    } else {
      uint8_t* const bytes = change(Plane(plane), 0, std::size_t(words) * 2);
      for (uint32_t i = 0; i < words; ++i) {
        bytes[2 * i] = low;
        bytes[2 * i + 1] = high;
      }
    }
    return;
  }
  // Past 32768 words the offset wraps to 0 and later words overwrite earlier ones.
  uint16_t offset = 0;
  for (uint32_t i = 0; i < words; ++i, offset = uint16_t(offset + 2)) {
    write(segment, offset, uint8_t(value));
    write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
  }
}

std::vector<uint8_t> dump(const Video& video) {
  std::vector<uint8_t> out;
  out.reserve(3 * kPlaneSize);
  // The const plane() is used here, so dumping leaves set_ as it was.
  for (const Plane p : {kBlue, kRed, kGreen}) out.insert(out.end(), video.plane(p).begin(), video.plane(p).end());
  return out;
}

}  // namespace platform
