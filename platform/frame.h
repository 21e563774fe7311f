// SPDX-License-Identifier: MIT
// The displayed frame: what the monitor shows, from whichever display it
// shows (the Z-100's planes with its CRT controller's geometry and port D8h,
// or one of the IBM adapters).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/z100/crtc.h"
#include "platform/z100/video.h"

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

  // The same picture: size, pixel shape, colours and every pixel (the small
  // parts compared first).
  bool operator==(const Frame& o) const {
    return width == o.width && height == o.height && aspect_x == o.aspect_x && aspect_y == o.aspect_y &&
           palette == o.palette && index == o.index;
  }
};

// Sizes a frame to width x height pixels of index 0, with the pixel shape a
// 4:3 monitor gives them (width : height = 4 x height : 3 x width).
void shape_frame(Frame& out, unsigned width, unsigned height);
// The same, all black: a screen whose video is off.
void blank_frame(Frame& out, unsigned width, unsigned height);

void render_frame(const Video& video, const Crtc& crtc, Frame& out);
// The frame of the display the machine's monitor shows.
void render_frame(const Machine& m, Frame& out);

// The memory of the display the monitor shows, as a dump holds it (each
// adapter says how: platform/displays.h).
std::vector<uint8_t> shown_memory(const Machine& m);

}  // namespace platform
