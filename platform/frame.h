// The displayed frame: what the monitor shows, from the planes, the CRT
// controller's geometry and port D8h.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "platform/crtc.h"

namespace platform {

class Machine;

using Rgb = std::array<uint8_t, 3>;

// The Z-100's eight colours: bit 0 blue, bit 1 red, bit 2 green.
inline constexpr std::array<Rgb, 8> kPalette = {{
    {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255},
    {0, 255, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255}}};

// What the monitor shows, whatever adapter drives it: its size, the shape of
// its pixels and its colours travel with it, so a front end or a capture shows
// any adapter without knowing which one it is.
struct Frame {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint8_t> index;  // one palette index per pixel, row by row from the top
  // The shape of one pixel as the 4:3 monitor shows it: width : height.
  unsigned aspect_x = 1, aspect_y = 1;
  // The colour of each index; every index in `index` is below its size.
  std::vector<Rgb> palette;

  const Rgb& rgb(std::size_t pixel) const { return palette[index[pixel]]; }
};

void render_frame(const Video& video, const Crtc& crtc, Frame& out);
void render_frame(const Machine& m, Frame& out);

}  // namespace platform
