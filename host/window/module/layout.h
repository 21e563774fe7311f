// SPDX-License-Identifier: MIT
// Where the frame goes in the window: the arithmetic of its shape and scale,
// apart from any window system so that it can be checked on its own.
#pragma once
#include <cstdint>

namespace host::window {

struct Size {
  uint32_t width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The frame as the monitor shows it, at scale 1: pixels of shape
// aspect_x : aspect_y (width : height) are stretched along their longer side,
// never shrunk, so 640 x 225 at 15:32 shows as 640 x 480.
Size display_size(uint32_t width, uint32_t height, uint32_t aspect_x, uint32_t aspect_y);

// The largest whole multiple of `display` that fits in `room`; at least 1.
uint32_t fitting_scale(Size display, Size room);

// The largest rectangle of display's shape inside `output`, centred; the rest
// is border.
Rect fit(Size display, Size output);

}  // namespace host::window
