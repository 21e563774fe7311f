// Horizontal steps for one-bit-per-pixel layouts (the leftmost pixel in bit 7),
// shared by the drivers whose rows hold eight pixels to a byte.
#pragma once

namespace gfx::onebit {

// x + 1: the mask moves one bit right; leaving bit 0 it comes back in bit 7
// and the offset moves to the next byte.
void step_right();
// x - 1: the mask moves one bit left; leaving bit 7 it comes back in bit 0
// and the offset moves to the previous byte.
void step_left();

}  // namespace gfx::onebit
