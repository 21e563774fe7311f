// SPDX-License-Identifier: MIT
// The explorers' picture as the front ends are told it: the plane point of
// each frame pixel is the one the program drew there, the answers typed for a
// region make the program draw that region, a band's region starts at its
// corner pixel.
#include "mandelbrot/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "direct/main_flow.h"
#include "explorer/main_flow.h"
#include "mandelbrot/escape.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/dos/runtime.h"

namespace {

using mandelbrot::Region;

// The frame at the capture moment (the picture's key wait, or the direct
// build's exit).
class FrameAtCapture : public platform::Screen {
 public:
  void console_output(std::string_view) override {}
  void capture(const platform::Machine& m) override { platform::render_frame(m, frame); }
  platform::Frame frame;
};

struct Drawn {
  platform::Frame frame;
  Region asked;
  bool answered = false;
};

Drawn draw(int (*main_flow)(), const Region& r) {
  std::vector<platform::ScriptItem> keys;
  std::string error;
  EXPECT_TRUE(platform::parse_key_script(mandelbrot::answer_keys(r), keys, error)) << error;
  FrameAtCapture screen;
  platform::MachineConfig config;
  config.keys = keys;
  platform::Machine m(std::move(config), nullptr, &screen);
  m.run(main_flow);
  Drawn d;
  d.frame = screen.frame;
  d.answered = mandelbrot::asked_region(d.asked);
  return d;
}

const Region kRegions[] = {
    {-0.75, 0.05, 0.2},            // the seahorse valley's edge, rows of every band
    {-2.0, -1.25, 2.9},            // the defaults
    {0.0, 0.6, 0.30000000000000004},  // a zero corner, a side of 17 digits
};

TEST(Picture, EachPixelsPlanePointIsTheOneTheLibraryBuildDrewThere) {
  for (const Region& r : kRegions) {
    const Drawn d = draw(explorer::main_flow, r);
    ASSERT_TRUE(d.answered);
    ASSERT_EQ(d.frame.width, explorer::kScreen.frame_width);
    ASSERT_EQ(d.frame.height, explorer::kScreen.frame_height);
    // One frame colour for each colour band, and another band for each colour.
    std::map<int, int> colour_of_band, band_of_colour;
    for (int y = 0; y < 239; ++y) {      // row 0, the bottom line, is not painted
      for (int x = 1; x < 640; ++x) {    // nor is column 0
        double a, b;
        mandelbrot::plane_point(explorer::kScreen, d.asked, x, y, a, b);
        const int band = mandelbrot::colour_band(mandelbrot::escape_count(a, b));
        const int colour = d.frame.index[std::size_t(y) * d.frame.width + x];
        const auto [c, new_band] = colour_of_band.emplace(band, colour);
        const auto [bd, new_colour] = band_of_colour.emplace(colour, band);
        ASSERT_EQ(c->second, colour) << "band " << band << " at " << x << "," << y;
        ASSERT_EQ(bd->second, band) << "colour " << colour << " at " << x << "," << y;
      }
    }
    EXPECT_GE(colour_of_band.size(), 3u);
  }
}

TEST(Picture, EachPixelsPlanePointIsTheOneTheDirectBuildDrewThere) {
  for (const Region& r : kRegions) {
    const Drawn d = draw(direct::main_flow, r);
    ASSERT_TRUE(d.answered);
    ASSERT_EQ(d.frame.width, direct::kScreen.frame_width);
    ASSERT_EQ(d.frame.height, direct::kScreen.frame_height);
    int white = 0;
    for (int j = 1; j <= direct::kLastRow; ++j) {
      const int y = j + direct::kRowBias;
      for (int x = 1; x < 640; ++x) {
        double a, b;
        mandelbrot::plane_point(direct::kScreen, d.asked, x, y, a, b);
        const bool painted = mandelbrot::direct_colour_band(mandelbrot::escape_count(a, b)) == 7;
        const bool lit = d.frame.index[std::size_t(y) * d.frame.width + x] != 0;
        ASSERT_EQ(lit, painted) << "at " << x << "," << y;
        white += lit;
      }
    }
    EXPECT_GT(white, 0) << r.ACORNER << " " << r.BCORNER << " " << r.SIDE;
  }
}

TEST(Picture, TheAnswersTypedAreTheRegionsValuesInTheirShortestText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-2.0, "-2"},
      {-1.25, "-1.25"},
      {2.9, "2.9"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "1e-5"},
      {-7.5e-300, "-7.5e-300"},
      {1e22, "1e22"},
      // Zero would be taken for "the default": the least number in its place.
      {0.0, "5e-324"},
      {-0.0, "5e-324"},
  };
  for (const auto& c : cases) {
    const std::string text = mandelbrot::answer_text(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    const double back = platform::rt_strtod(text.c_str());
    if (c.value == 0.0)
      EXPECT_EQ(back, std::numeric_limits<double>::denorm_min());
    else
      EXPECT_EQ(back, c.value) << text;
  }
  EXPECT_EQ(mandelbrot::answer_keys({-0.75, 0.1, 0.01}), "x-0.75\\r0.1\\r0.01\\rx");
  // Whatever the region, the program settles on exactly it.
  for (const Region& r : {Region{-0.743643887037151, 0.13182590420533, 1.3e-11}, Region{1e-5, -1e22, -2.5}}) {
    const Drawn d = draw(explorer::main_flow, r);
    ASSERT_TRUE(d.answered);
    EXPECT_EQ(d.asked, r);
  }
}

TEST(Picture, ABandsRegionStartsAtItsCornerPixelAndSpansItsWidth) {
  const Region r{-2.0, -1.25, 2.9};
  const double step = 2.9 / 640.0;
  // The corner is where the new picture's column 0 and row 0 meet: the bottom
  // left of the band in the library build (rows up), the top left in the
  // direct build (rows down from line 8).
  const struct {
    const mandelbrot::ScreenMap& map;
    int x, y, width, height;
    double ACORNER, BCORNER;
  } cases[] = {
      {explorer::kScreen, 0, 180, 160, 60, -2.0, -1.25},
      {explorer::kScreen, 10, 0, 64, 24, -2.0 + 10 * step, -1.25 + 216 * (2.9 / 240.0)},
      {direct::kScreen, 0, 8, 160, 56, -2.0, -1.25},
      {direct::kScreen, 10, 20, 64, 22, -2.0 + 10 * step, -1.25 + 12 * (2.9 / 225.0)},
  };
  for (const auto& c : cases) {
    const Region band = mandelbrot::band_region(c.map, r, c.x, c.y, c.width, c.height);
    EXPECT_EQ(band.ACORNER, c.ACORNER) << c.x << "," << c.y;
    EXPECT_EQ(band.BCORNER, c.BCORNER) << c.x << "," << c.y;
    EXPECT_EQ(band.SIDE, c.width * step);
  }
  EXPECT_EQ(mandelbrot::side_top_line(explorer::kScreen), 0);
  EXPECT_EQ(mandelbrot::side_top_line(direct::kScreen), 8);
}

TEST(Picture, OnlyARegionTheDialogueTakesAsItStandsCanBeAnswered) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  EXPECT_TRUE(mandelbrot::answerable({-2.0, -1.25, 2.9}));
  EXPECT_TRUE(mandelbrot::answerable({0.0, 0.0, -1.0}));
  for (const Region& r : {Region{inf, 0, 1}, Region{0, nan, 1}, Region{0, 0, inf}, Region{0, 0, 0.0}})
    EXPECT_FALSE(mandelbrot::answerable(r));
}

}  // namespace
