// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "host/window/module/layout.h"

namespace {

using host::window::Rect;
using host::window::Size;

struct ShapeCase {
  uint32_t width, height, aspect_x, aspect_y;
  Size shown;
};

TEST(WindowLayout, FramesShowAtTheirPixelShape) {
  const ShapeCase cases[] = {
      {640, 225, 15, 32, {640, 480}},  // the console with line 25
      {640, 216, 9, 20, {640, 480}},   // 24 rows of 9 lines
      {640, 240, 1, 2, {640, 480}},    // the 240-line mode
      {640, 480, 1, 1, {640, 480}},    // interlaced: square already
      {320, 200, 5, 6, {320, 240}},    // an adapter with other sizes
      {160, 100, 2, 1, {320, 100}},    // wide pixels stretch across
      {640, 225, 1, 1, {640, 225}},    // square pixels asked for
      {640, 225, 0, 0, {640, 225}},    // no shape known: as it stands
  };
  for (const ShapeCase& c : cases)
    EXPECT_EQ(host::window::display_size(c.width, c.height, c.aspect_x, c.aspect_y), c.shown)
        << c.width << "x" << c.height << " at " << c.aspect_x << ":" << c.aspect_y;
}

TEST(WindowLayout, TheFirstScaleIsTheLargestWholeOneThatFits) {
  const struct {
    Size display, room;
    uint32_t scale;
  } cases[] = {
      {{640, 480}, {1152, 921}, 1},   // nine tenths of 1280 x 1024
      {{640, 480}, {1728, 972}, 2},   // nine tenths of 1920 x 1080
      {{640, 480}, {3456, 1944}, 4},  // 4K: height decides
      {{640, 480}, {1280, 960}, 2},   // exactly
      {{640, 480}, {1279, 2000}, 1},  // width decides
      {{640, 480}, {100, 100}, 1},    // never below 1
      {{0, 0}, {1000, 1000}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::window::fitting_scale(c.display, c.room), c.scale)
        << c.room.width << "x" << c.room.height;
}

TEST(WindowLayout, TheFrameFillsTheWindowAtItsShapeCentred) {
  const struct {
    Size display, output;
    Rect place;
  } cases[] = {
      {{640, 480}, {640, 480}, {0, 0, 640, 480}},
      {{640, 480}, {1280, 960}, {0, 0, 1280, 960}},
      {{640, 480}, {1280, 480}, {320, 0, 640, 480}},    // wider: bars left and right
      {{640, 480}, {640, 960}, {0, 240, 640, 480}},     // taller: bars above and below
      {{640, 480}, {1000, 1000}, {0, 125, 1000, 750}},
      {{640, 225}, {1280, 450}, {0, 0, 1280, 450}},     // square pixels at scale 2
      {{640, 480}, {641, 481}, {0, 0, 641, 481}},       // rounded to the nearest pixel
      {{640, 480}, {0, 0}, {0, 0, 0, 0}},               // minimised
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::window::fit(c.display, c.output), c.place) << c.output.width << "x" << c.output.height;
}

}  // namespace
