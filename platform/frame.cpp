#include "platform/frame.h"

#include <numeric>

#include "platform/machine.h"

namespace platform {

void render_frame(const Video& video, const Crtc& crtc, Frame& out) {
  const Geometry g = crtc.geometry();
  out.width = g.width;
  out.height = g.height;
  out.index.assign(std::size_t(g.width) * g.height, 0);
  // A 4:3 monitor shows 640 x 480 with square pixels; fewer lines make them taller.
  const unsigned w = g.height ? 480 * (g.width ? g.width : 640) / 640 : 1;
  const unsigned h = g.height ? g.height : 1;
  const unsigned d = std::gcd(w, h);
  out.aspect_x = h / d;
  out.aspect_y = w / d;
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
    for (unsigned b = 0; b < bytes; ++b) {
      const uint16_t at = uint16_t(base + b);
      const uint8_t bb = blue[at], rb = red[at], gb = green[at];
      for (int bit = 7; bit >= 0; --bit) {
        const uint8_t c = uint8_t(((bb >> bit) & 1) | (((rb >> bit) & 1) << 1) | (((gb >> bit) & 1) << 2));
        *px++ = c & shown;
      }
    }
  }
}

void render_frame(const Machine& m, Frame& out) { render_frame(m.video, m.crtc, out); }

}  // namespace platform
