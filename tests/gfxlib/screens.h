// SPDX-License-Identifier: MIT
// The IBM adapters' memory as the library's drivers lay their pixels out, for
// tests that read what a driver drew: the whole memory of an adapter as one
// image, and the pixel at a library point (column from the left, row 0 at the
// bottom) in that image.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace gfxtest {

enum class Layout {
  kCga320,  // B800h, 2 bits a pixel, odd rows in the second 8 KiB
  kCga640,  // B800h, 1 bit a pixel, the same rows
  kCga400,  // B000h, 2 bits a pixel, four banks
  kEga,     // A000h, four planes of 1 bit a pixel
};

struct Layouts {
  uint16_t width, height;
  unsigned bits;  // per pixel in a byte: 1 or 2 (the EGA: 1 in each of 4 planes)
  // Two colours that exclusive-or turns into each other.
  int16_t background, colour;
};
inline Layouts layout_of(Layout l) {
  switch (l) {
    case Layout::kCga320: return {320, 200, 2, 1, 2};
    case Layout::kCga640: return {640, 200, 1, 0, 1};
    case Layout::kCga400: return {640, 400, 2, 1, 2};
    default: return {640, 350, 1, 6, 9};
  }
}

// The layout of the IBM display the monitor shows, as a driver has set it
// up: the CGA's by its width. False on the Z-100.
inline bool layout_shown(const platform::Machine& m, Layout& layout) {
  switch (m.shown()) {
    case platform::ibm::Display::kZ100: return false;
    case platform::ibm::Display::kCga:
      layout = (m.cga.mode() & platform::ibm::cga_mode::kHires) ? Layout::kCga640 : Layout::kCga320;
      return true;
    case platform::ibm::Display::kCga400: layout = Layout::kCga400; return true;
    case platform::ibm::Display::kEga: layout = Layout::kEga; return true;
  }
  return false;
}

// Where pixel (x, y) is: a byte offset and the shift of its lowest bit.
struct Where {
  uint32_t offset;
  unsigned shift;
};
inline Where where(Layout l, uint16_t x, uint16_t y) {
  const Layouts s = layout_of(l);
  const uint32_t r = s.height - 1u - y;  // screen row from the top
  uint32_t row_start = 0;
  switch (l) {
    case Layout::kCga320:
    case Layout::kCga640: row_start = (r / 2) * 80 + (r % 2) * 0x2000; break;
    case Layout::kCga400: row_start = ((r % 4) ^ 2) * 0x4000 + (r / 4) * 160; break;
    case Layout::kEga: row_start = r * 80; break;
  }
  if (s.bits == 2) return {row_start + x / 4u, 6u - 2u * (x % 4u)};
  return {row_start + x / 8u, 7u - x % 8u};
}

inline constexpr uint32_t kEgaPlane = 0x10000;

// The adapter's whole memory: 16 KiB of the CGA, 64 KiB of the 400-line
// adapter, or the EGA's four planes of 64 KiB one after another (plane 0 first).
inline std::vector<uint8_t> memory(const platform::Machine& m, Layout l) {
  switch (l) {
    case Layout::kCga320:
    case Layout::kCga640: return {m.cga.memory().begin(), m.cga.memory().end()};
    case Layout::kCga400: return {m.cga400.memory().begin(), m.cga400.memory().end()};
    case Layout::kEga: {
      std::vector<uint8_t> all(4 * kEgaPlane);
      for (unsigned p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < kEgaPlane; ++i) all[p * kEgaPlane + i] = m.ega.plane_byte(p, uint16_t(i));
      return all;
    }
  }
  return {};
}

inline int colour_at(const std::vector<uint8_t>& mem, Layout l, uint16_t x, uint16_t y) {
  const Where w = where(l, x, y);
  if (l == Layout::kEga) {
    int c = 0;
    for (unsigned p = 0; p < 4; ++p) c |= ((mem[p * kEgaPlane + w.offset] >> w.shift) & 1) << p;
    return c;
  }
  return (mem[w.offset] >> w.shift) & (layout_of(l).bits == 2 ? 3 : 1);
}

inline void set_colour_at(std::vector<uint8_t>& mem, Layout l, uint16_t x, uint16_t y, int colour) {
  const Where w = where(l, x, y);
  if (l == Layout::kEga) {
    for (unsigned p = 0; p < 4; ++p) {
      uint8_t& b = mem[p * kEgaPlane + w.offset];
      b = uint8_t((b & ~(1u << w.shift)) | (((colour >> p) & 1u) << w.shift));
    }
    return;
  }
  const unsigned field = layout_of(l).bits == 2 ? 3u : 1u;
  uint8_t& b = mem[w.offset];
  b = uint8_t((b & ~(field << w.shift)) | ((unsigned(colour) & field) << w.shift));
}

}  // namespace gfxtest
