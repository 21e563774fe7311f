// SPDX-License-Identifier: MIT
#include "host/window/module/layout.h"

namespace host::window {

namespace {
// a * b / c rounded to nearest, in 64 bits.
uint32_t scaled(uint32_t a, uint32_t b, uint32_t c) {
  return c ? uint32_t((uint64_t(a) * b + c / 2) / c) : 0;
}
}  // namespace

Size display_size(uint32_t width, uint32_t height, uint32_t aspect_x, uint32_t aspect_y) {
  if (aspect_x == 0 || aspect_y == 0) return {width, height};
  if (aspect_x >= aspect_y) return {scaled(width, aspect_x, aspect_y), height};
  return {width, scaled(height, aspect_y, aspect_x)};
}

uint32_t fitting_scale(Size display, Size room) {
  if (display.width == 0 || display.height == 0) return 1;
  // Whole division: 640 x 480 in 1920 x 1000 goes 3 times across but 2 down, so 2 is the scale.
  const uint32_t across = room.width / display.width, down = room.height / display.height;
  const uint32_t s = across < down ? across : down;
  // Zero when the room is smaller than the display either way; the 1 given then does not fit.
  return s ? s : 1;
}

Rect fit(Size display, Size output) {
  if (display.width == 0 || display.height == 0 || output.width == 0 || output.height == 0) return {};
  Rect r;
  // Width-bound when output is relatively narrower than the display's shape.
  if (uint64_t(output.width) * display.height <= uint64_t(output.height) * display.width) {
    // For 640 x 480 in 1000 x 900, 480000 <= 576000: width 1000, height 750, y 75.
    r.width = output.width;
    r.height = scaled(output.width, display.height, display.width);
  } else {
    r.height = output.height;
    r.width = scaled(output.height, display.width, display.height);
  }
  // Neither unsigned difference wraps: one side equals the output's, and the comparison above
  // keeps the other within it, even rounded. An odd spare pixel goes right or below.
  r.x = int32_t((output.width - r.width) / 2);
  r.y = int32_t((output.height - r.height) / 2);
  return r;
}

}  // namespace host::window
