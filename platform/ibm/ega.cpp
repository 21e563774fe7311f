// SPDX-License-Identifier: MIT
#include "platform/ibm/ega.h"

#include "platform/frame.h"

namespace platform::ibm {

void Ega::reset() {
  sequencer.reset();
  graphics.reset();
  crtc.reset();
  clear_planes();
  latches_ = 0;
  attribute_.fill(0);
  attribute_index_ = 0;
  attribute_data_ = false;
  misc_ = 0;
  beam_ = 0;
  drawn_ = false;
}

namespace {
// A palette register's six bits as a colour: two thirds of a gun's strength
// from bits 0-2, one third from bits 3-5.
Rgb six_bit_colour(uint8_t c) {
  const auto gun = [c](unsigned strong, unsigned weak) {
    return uint8_t(((c >> strong) & 1) * 0xAA + ((c >> weak) & 1) * 0x55);
  };
  return {gun(2, 5), gun(1, 4), gun(0, 3)};
}
}  // namespace

void render(const Ega& ega, Frame& out) {
  // The picture's shape is the CRT controller's: characters of 8 pixels
  // across, lines down (with bit 8 in the overflow register), a row stride in
  // words and a display start in bytes.
  const unsigned width = (unsigned(ega.crtc[ega_crtc::kHorizontalDisplayEnd]) + 1) * 8;
  const unsigned height =
      (unsigned(ega.crtc[ega_crtc::kVerticalDisplayEnd]) | ((ega.crtc[ega_crtc::kOverflow] >> 1 & 1u) << 8)) + 1;
  const unsigned stride = unsigned(ega.crtc[ega_crtc::kOffset]) * 2;
  const unsigned start = (unsigned(ega.crtc[ega_crtc::kStartHigh]) << 8) | ega.crtc[ega_crtc::kStartLow];
  // Blank while the video drivers are off or the palette is being loaded.
  if ((ega.misc() & ega_misc::kVideoOff) || !(ega.attribute_index() & ega_attr::kPaletteSource))
    return blank_frame(out, width, height);
  shape_frame(out, width, height);
  out.palette.resize(16);
  for (unsigned n = 0; n < 16; ++n) out.palette[n] = six_bit_colour(ega.attribute(ega_attr::kPalette + n));
  const uint8_t enabled = ega.attribute(ega_attr::kPlaneEnable) & 0x0F;
  for (unsigned line = 0; line < height; ++line) {
    uint8_t* px = &out.index[std::size_t(line) * width];
    for (unsigned b = 0; b < width / 8; ++b) {
      const uint32_t cell = ega.cell(uint16_t(start + line * stride + b));
      for (int bit = 7; bit >= 0; --bit) {
        uint8_t v = 0;
        for (unsigned p = 0; p < kEgaPlanes; ++p) v = uint8_t(v | ((cell >> (8 * p + unsigned(bit))) & 1) << p);
        *px++ = v & enabled;
      }
    }
  }
}

std::vector<uint8_t> dump(const Ega& ega) {
  std::vector<uint8_t> out;
  out.reserve(kEgaPlanes * kEgaPlaneSize);
  for (unsigned p = 0; p < kEgaPlanes; ++p)
    for (std::size_t offset = 0; offset < kEgaPlaneSize; ++offset) out.push_back(ega.plane_byte(p, uint16_t(offset)));
  return out;
}

}  // namespace platform::ibm
