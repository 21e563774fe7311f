// SPDX-License-Identifier: MIT
#include "platform/frame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "platform/displays.h"
#include "platform/machine.h"

namespace platform {

namespace {

// A plane's byte as eight pixels of one bit each, the byte's bit 7 (the
// leftmost pixel) first in memory: the pixels of a byte of all three planes
// are then three lookups, two shifts and two ors.
constexpr std::array<uint64_t, 256> spread_bits() {
  std::array<uint64_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned pixel = 0; pixel < 8; ++pixel) {
      const unsigned lane = std::endian::native == std::endian::little ? pixel : 7 - pixel;
      if (byte & (0x80u >> pixel)) table[byte] |= uint64_t(1) << (8 * lane);
    }
  return table;
}
constexpr std::array<uint64_t, 256> kSpread = spread_bits();
constexpr uint64_t kEveryPixel = 0x0101010101010101;

}  // namespace

void shape_frame(Frame& out, unsigned width, unsigned height) {
  out.width = width;
  out.height = height;
  out.index.assign(std::size_t(width) * height, 0);
  if (width == 0 || height == 0) {
    out.aspect_x = out.aspect_y = 1;
    return;
  }
  const unsigned x = 4 * height, y = 3 * width;
  const unsigned d = std::gcd(x, y);
  out.aspect_x = x / d;
  out.aspect_y = y / d;
}

void blank_frame(Frame& out, unsigned width, unsigned height) {
  shape_frame(out, width, height);
  out.palette.assign(1, Rgb{0, 0, 0});
}

void render_frame(const Video& video, const Crtc& crtc, Frame& out) {
  const Geometry g = crtc.geometry();
  // A 4:3 monitor shows 640 x 480 with square pixels; fewer lines make them taller.
  shape_frame(out, g.width, g.height);
  out.palette.assign(kPalette.begin(), kPalette.end());

  const uint8_t control = video.control();
  uint8_t shown = 0;  // colour bits that reach the screen (port bits are active low)
  if (!(control & d8::kBlueOff)) shown |= 1;
  if (!(control & d8::kRedOff)) shown |= 2;
  if (!(control & d8::kGreenOff)) shown |= 4;
  if (!(control & d8::kNoFlash)) {
    std::fill(out.index.begin(), out.index.end(), shown);
    return;
  }
  const auto& blue = video.plane(kBlue);
  const auto& red = video.plane(kRed);
  const auto& green = video.plane(kGreen);
  const unsigned bytes = std::min(g.width / 8, kBytesPerLine);
  for (unsigned line = 0; line < g.height; ++line) {
    const unsigned row = line / g.lines_per_row, raster = line % g.lines_per_row;
    const uint16_t base = uint16_t(g.start + row * kRowStride + raster * kBytesPerLine);
    uint8_t* px = &out.index[std::size_t(line) * g.width];
    for (unsigned b = 0; b < bytes; ++b, px += 8) {
      const uint16_t at = uint16_t(base + b);
      // Colour bit 0 from blue, bit 1 from red, bit 2 from green.
      const uint64_t eight = (kSpread[blue[at]] | kSpread[red[at]] << 1 | kSpread[green[at]] << 2) & (shown * kEveryPixel);
      std::memcpy(px, &eight, sizeof eight);
    }
  }
}

void render_frame(const Machine& m, Frame& out) { display_row(m.shown()).render(m, out); }

std::vector<uint8_t> shown_memory(const Machine& m) { return display_row(m.shown()).memory(m); }

}  // namespace platform
