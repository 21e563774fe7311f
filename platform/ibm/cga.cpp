// SPDX-License-Identifier: MIT
#include "platform/ibm/cga.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/frame.h"

namespace platform::ibm {

namespace {

// The sixteen colours of a colour monitor: bit 0 blue, 1 green, 2 red,
// 3 intensity; colour 6 is brown, not dark yellow.
constexpr Rgb kCgaPalette[] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

void render_text(const Cga& cga, Frame& out) {
  const unsigned columns = (cga.mode() & cga_mode::kText80) ? 80 : 40;
  const bool blink = cga.mode() & cga_mode::kBlink;
  const unsigned start = ((unsigned(cga.crtc[12]) << 8) | cga.crtc[13]) * 2u;
  for (unsigned row = 0; row < 25; ++row) {
    for (unsigned col = 0; col < columns; ++col) {
      const unsigned at = start + 2 * (row * columns + col);
      const uint8_t ch = cga.read(uint16_t(at));
      const uint8_t attr = cga.read(uint16_t(at + 1));
      // Attribute: bits 0-3 the character's colour, 4-6 (4-7 without blinking)
      // the background's; a blinking character is shown steadily.
      const uint8_t fg = attr & 0x0F, bg = uint8_t((attr >> 4) & (blink ? 0x07 : 0x0F));
      const auto& g = glyph(ch);
      for (unsigned line = 0; line < 8; ++line) {
        uint8_t* px = &out.index[std::size_t(row * 8 + line) * out.width + col * 8];
        for (unsigned bit = 0; bit < 8; ++bit) px[bit] = (g[line] & (0x80 >> bit)) ? fg : bg;
      }
    }
  }
}

}  // namespace

// Made when first asked for (a frame of an IBM adapter), not at every start.
const std::vector<Rgb>& cga_palette() {
  static const std::vector<Rgb> palette(std::begin(kCgaPalette), std::end(kCgaPalette));
  return palette;
}

std::array<uint8_t, 4> four_colours(const Cga& cga) {
  const uint8_t select = cga.colour_select();
  const uint8_t bright = (select & cga_colour::kBright) ? 8 : 0;
  std::array<uint8_t, 4> c{};
  c[0] = select & cga_colour::kColour;
  if (cga.mode() & cga_mode::kMono) c = {c[0], 3, 4, 7};
  else if (select & cga_colour::kPalette1) c = {c[0], 3, 5, 7};
  else c = {c[0], 2, 4, 6};
  for (std::size_t n = 1; n < 4; ++n) c[n] = uint8_t(c[n] + bright);
  return c;
}

void render(const Cga& cga, Frame& out) {
  const uint8_t mode = cga.mode();
  const bool graphics = mode & cga_mode::kGraphics;
  const bool wide = graphics ? bool(mode & cga_mode::kHires) : bool(mode & cga_mode::kText80);
  const unsigned width = wide ? 640 : 320, height = 200;
  if (!(mode & cga_mode::kVideoOn)) return blank_frame(out, width, height);
  shape_frame(out, width, height);
  out.palette = cga_palette();
  if (!graphics) return render_text(cga, out);

  // Screen row r: even rows from offset 0, odd rows from 2000h, 80 bytes each.
  const std::array<uint8_t, 4> colours =
      wide ? std::array<uint8_t, 4>{0, uint8_t(cga.colour_select() & cga_colour::kColour), 0, 0} : four_colours(cga);
  const unsigned bits = wide ? 1 : 2;
  for (unsigned r = 0; r < height; ++r) {
    const unsigned base = (r & 1) * 0x2000 + (r >> 1) * 80;
    uint8_t* px = &out.index[std::size_t(r) * width];
    for (unsigned b = 0; b < 80; ++b) {
      const uint8_t byte = cga.read(uint16_t(base + b));
      for (int shift = 8 - int(bits); shift >= 0; shift -= int(bits))
        *px++ = colours[(byte >> shift) & ((1u << bits) - 1)];
    }
  }
}

std::vector<uint8_t> dump(const Cga& cga) { return {cga.memory().begin(), cga.memory().end()}; }

}  // namespace platform::ibm
