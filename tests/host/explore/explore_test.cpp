// SPDX-License-Identifier: MIT
// Exploring a picture with the pointer, over a description of the test's
// own whose band is its region (x, y, width as ACORNER, BCORNER, SIDE; the
// height kept aside): what a drag, a click, the wheel and Back ask for, and
// when the pointer does nothing.
#include "host/explore/explore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::Band;
using host::PlaneRegion;
using host::PointerEvent;

int g_height = 0;             // the last band's height
bool g_answered = true;       // whether the program has settled its region
PlaneRegion g_region{-2, -1.25, 2.9};

std::string text(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  return s;
}

// A frame of 640 x 240 whose side spans 640 x 240 from line 0.
const host::PictureDescription kPicture = {
    .frame_width = 640,
    .frame_height = 240,
    .side_top = 0,
    .side_columns = 640,
    .side_lines = 240,
    .region = [](PlaneRegion& out) {
      if (g_answered) out = g_region;
      return g_answered;
    },
    .point = [](const PlaneRegion& r, int x, int y, double& a, double& b) {
      a = r.ACORNER + x * (r.SIDE / 640);
      b = r.BCORNER + (239 - y) * (r.SIDE / 240);
    },
    .band = [](const PlaneRegion&, int x, int y, int width, int height) {
      g_height = height;
      return PlaneRegion{double(x), double(y), double(width)};
    },
    .answerable = [](const PlaneRegion& r) { return r.SIDE < 5000; },  // the side as wide as the test has it
    .answer = text,
    .keys = [](const PlaneRegion& r) { return text(r.ACORNER) + "," + text(r.BCORNER) + "," + text(r.SIDE); },
};

PointerEvent at(PointerEvent::Kind kind, double x, double y, int wheel = 0) { return {kind, x, y, wheel}; }

class Explore : public ::testing::Test {
 protected:
  void SetUp() override {
    g_answered = true;
    g_region = {-2, -1.25, 2.9};
    explorer.look(true, 640, 240);
  }
  // The next run shows the region asked for.
  void shows(const std::string& keys) {
    double a, b, s;
    ASSERT_EQ(std::sscanf(keys.c_str(), "%lf,%lf,%lf", &a, &b, &s), 3);
    g_region = {a, b, s};
    explorer.look(true, 640, 240);
  }
  void drag(double x0, double y0, double x1, double y1) {
    explorer.pointer(at(PointerEvent::kPress, x0, y0));
    explorer.pointer(at(PointerEvent::kMove, (x0 + x1) / 2, (y0 + y1) / 2));
    explorer.pointer(at(PointerEvent::kMove, x1, y1));
    explorer.pointer(at(PointerEvent::kRelease, x1, y1));
  }
  host::PictureExplorer explorer{kPicture, "prog"};
};

TEST_F(Explore, ADragOutlinesABandOfThePicturesShapeFromWhereItStarted) {
  const struct {
    double x0, y0, x1, y1;
    Band band;
  } cases[] = {
      {100.5, 50.2, 260.9, 80, {100, 50, 160, 60}},   // wider than the shape: the width decides
      {100, 50, 120, 110, {100, 50, 160, 60}},        // taller: the height decides
      {300, 200, 140, 170, {140, 140, 160, 60}},      // up and to the left: it ends at the start
  };
  for (const auto& c : cases) {
    explorer.pointer(at(PointerEvent::kPress, c.x0, c.y0));
    EXPECT_FALSE(explorer.band()) << "a press alone outlines nothing";
    explorer.pointer(at(PointerEvent::kMove, c.x1, c.y1));
    ASSERT_TRUE(explorer.band());
    EXPECT_EQ(*explorer.band(), c.band);
    EXPECT_FALSE(explorer.take_request()) << "nothing is asked before the release";
    explorer.pointer(at(PointerEvent::kRelease, c.x1, c.y1));
    EXPECT_FALSE(explorer.band());
    const std::optional<std::string> keys = explorer.take_request();
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, text(c.band.x) + "," + text(c.band.y) + "," + text(c.band.width));
    EXPECT_EQ(g_height, c.band.height);
    explorer.look(true, 640, 240);
  }
}

TEST_F(Explore, AClickHalvesTheSideAboutThePointAndTheWheelZoomsKeepingThePointInPlace) {
  explorer.pointer(at(PointerEvent::kPress, 400, 100));
  explorer.pointer(at(PointerEvent::kMove, 401.5, 101));  // a tremble is no drag
  explorer.pointer(at(PointerEvent::kRelease, 401.5, 101));
  EXPECT_EQ(explorer.take_request(), "240,40,320");
  EXPECT_EQ(g_height, 120);
  explorer.look(true, 640, 240);
  const struct {
    int wheel;
    const char* keys;
    int height;
  } cases[] = {{1, "80,40,320", 120},
               {2, "120,60,160", 60},
               {10, "155,78,20", 8},  // five notches at most at once
               {-1, "-160,-80,1280", 480}};
  for (const auto& c : cases) {
    explorer.pointer(at(PointerEvent::kWheel, 160, 80, c.wheel));
    EXPECT_EQ(explorer.take_request(), c.keys) << c.wheel;
    EXPECT_EQ(g_height, c.height);
    explorer.look(true, 640, 240);
  }
}

TEST_F(Explore, BackAsksForEachRegionBeforeInTurnAndThenNothing) {
  drag(0, 0, 320, 120);
  const std::string first = *explorer.take_request();
  shows(first);
  drag(0, 0, 160, 60);
  shows(*explorer.take_request());
  explorer.pointer(at(PointerEvent::kBack, 10, 10));
  EXPECT_EQ(explorer.take_request(), first);
  shows(first);
  explorer.pointer(at(PointerEvent::kBack, 10, 10));
  EXPECT_EQ(explorer.take_request(), "-2,-1.25,2.9");
  shows("-2,-1.25,2.9");
  explorer.pointer(at(PointerEvent::kBack, 10, 10));
  EXPECT_FALSE(explorer.take_request());
}

TEST_F(Explore, ThePointerDoesNothingWhileNoPictureIsShown) {
  const struct {
    bool picture, answered;
    uint32_t width, height;
  } cases[] = {
      {false, true, 640, 240},  // the console's text
      {true, true, 640, 216},   // another mode's frame
      {true, false, 640, 240},  // before the dialogue's answers are in
  };
  // One region to go back to.
  drag(0, 0, 320, 120);
  shows(*explorer.take_request());
  for (const auto& c : cases) {
    g_answered = c.answered;
    explorer.look(c.picture, c.width, c.height);
    drag(10, 10, 330, 130);
    explorer.pointer(at(PointerEvent::kWheel, 100, 100, 1));
    EXPECT_FALSE(explorer.take_request());
    EXPECT_EQ(explorer.status(), "");
    EXPECT_EQ(explorer.command_line(), "");
  }
  // A drag that starts outside the frame, or a region the program cannot be given.
  g_answered = true;
  explorer.look(true, 640, 240);
  drag(-5, 10, 300, 130);
  EXPECT_FALSE(explorer.take_request());
  explorer.pointer(at(PointerEvent::kWheel, 100, 100, -3));  // 5120 columns
  EXPECT_FALSE(explorer.take_request());
  explorer.pointer(at(PointerEvent::kBack, 100, 100));  // Back's region is still there
  EXPECT_EQ(explorer.take_request(), "-2,-1.25,2.9");
}

TEST_F(Explore, BackAndForwardOutliveThePicture) {
  drag(0, 0, 320, 120);
  const std::string zoomed = *explorer.take_request();
  shows(zoomed);
  // The program ends and clears its screen: the console's text is on show.
  explorer.look(false, 640, 240);
  explorer.pointer(at(PointerEvent::kBack, 10, 10));
  EXPECT_EQ(explorer.take_request(), "-2,-1.25,2.9");
  explorer.look(false, 640, 240);  // the new run's dialogue
  explorer.pointer(at(PointerEvent::kForward, 10, 10));
  EXPECT_EQ(explorer.take_request(), zoomed);
  explorer.pointer(at(PointerEvent::kForward, 10, 10));
  EXPECT_FALSE(explorer.take_request()) << "nothing after the last region";
  // A zoom drops what Back left.
  shows(zoomed);
  explorer.pointer(at(PointerEvent::kBack, 10, 10));
  shows(*explorer.take_request());
  drag(0, 0, 160, 60);
  shows(*explorer.take_request());
  explorer.pointer(at(PointerEvent::kForward, 10, 10));
  EXPECT_FALSE(explorer.take_request());
}

TEST_F(Explore, TheWheelOutRightAfterInAtThePointGoesBackExactly) {
  for (const double x : {13.7, 301.2, 555.5}) {
    SetUp();
    const std::string start = "-2,-1.25,2.9";
    std::vector<std::string> way{start};
    for (int i = 0; i < 3; ++i) {
      explorer.pointer(at(PointerEvent::kWheel, x, 77.3, 1));
      way.push_back(*explorer.take_request());
      shows(way.back());
    }
    for (int i = 3; i-- > 0;) {
      explorer.pointer(at(PointerEvent::kWheel, x, 77.3, -1));
      const std::optional<std::string> back = explorer.take_request();
      EXPECT_EQ(back, way[std::size_t(i)]) << x;
      shows(*back);
    }
    // Elsewhere a notch out is a zoom of its own.
    explorer.pointer(at(PointerEvent::kWheel, x + 40, 77.3, -1));
    EXPECT_NE(explorer.take_request(), start);
  }
}

TEST_F(Explore, TheTitleSaysTheRegionAndThePointUnderThePointerToAPixelsDigits) {
  EXPECT_EQ(explorer.status(), "ACORNER -2  BCORNER -1.25  SIDE 2.9");
  explorer.pointer(at(PointerEvent::kMove, 320.7, 0.2));
  EXPECT_EQ(explorer.status(), "ACORNER -2  BCORNER -1.25  SIDE 2.9  a = -0.5500  b = 1.6379");
  explorer.pointer(at(PointerEvent::kLeave, -1, -1));
  EXPECT_EQ(explorer.status(), "ACORNER -2  BCORNER -1.25  SIDE 2.9");
  g_region = {0.25, 0, 2.9e-6};
  explorer.look(true, 640, 240);
  explorer.pointer(at(PointerEvent::kMove, 0, 239));
  EXPECT_EQ(explorer.status(), "ACORNER 0.25  BCORNER 0  SIDE 2.9e-06  a = 0.2500000000  b = 0.0000000000");
  EXPECT_EQ(explorer.command_line(), "prog --keys='0.25,0,2.9e-06'");
}

}  // namespace

namespace {

std::string exact(double v) {
  char s[40];
  std::snprintf(s, sizeof s, "%.17g", v);
  return s;
}

// A picture mapped as the explorers map it: 640 columns and 240 lines to a
// side, row 0 the bottom line, a band's corner the plane point of its
// bottom-left pixel.
const host::PictureDescription kPlane = {
    .frame_width = 640,
    .frame_height = 240,
    .side_top = 0,
    .side_columns = 640,
    .side_lines = 240,
    .region = [](PlaneRegion& out) {
      out = g_region;
      return true;
    },
    .point = [](const PlaneRegion& r, int x, int y, double& a, double& b) {
      a = x * (r.SIDE / 640) + r.ACORNER;
      b = (239 - y) * (r.SIDE / 240) + r.BCORNER;
    },
    .band = [](const PlaneRegion& r, int x, int y, int width, int height) {
      return PlaneRegion{x * (r.SIDE / 640) + r.ACORNER, (239 - (y + height - 1)) * (r.SIDE / 240) + r.BCORNER,
                         width * (r.SIDE / 640)};
    },
    .answerable = [](const PlaneRegion&) { return true; },
    .answer = exact,
    .keys = [](const PlaneRegion& r) { return exact(r.ACORNER) + "," + exact(r.BCORNER) + "," + exact(r.SIDE); },
};

TEST(ExplorePrecision, ClicksAtOnePointStopWhereTheNumbersStopAndTheTitleSaysSo) {
  for (const auto& [x, y] : {std::pair{277.3, 124.6}, std::pair{600.5, 3.5}, std::pair{22.2, 230.1}}) {
    host::PictureExplorer explorer{kPlane, "prog"};
    g_region = {-2, -1.25, 2.9};
    explorer.look(true, 640, 240);
    int zooms = 0;
    for (int click = 0; click < 70; ++click) {
      explorer.pointer(at(PointerEvent::kPress, x, y));
      explorer.pointer(at(PointerEvent::kRelease, x, y));
      const std::optional<std::string> keys = explorer.take_request();
      if (!keys) break;
      ++zooms;
      double a, b, s;
      ASSERT_EQ(std::sscanf(keys->c_str(), "%lf,%lf,%lf", &a, &b, &s), 3);
      g_region = {a, b, s};
      explorer.look(true, 640, 240);
    }
    EXPECT_LT(zooms, 70) << "the zooms went on past the numbers' precision";
    EXPECT_GT(zooms, 30) << "the zooms stopped long before it";
    // The picture stays: the deepest the numbers separate, and half its side no longer.
    EXPECT_TRUE(explorer.separated(g_region));
    EXPECT_FALSE(explorer.separated({g_region.ACORNER, g_region.BCORNER, g_region.SIDE / 2}));
    EXPECT_NE(explorer.status().find("the zoom has reached the precision of the numbers"), std::string::npos);
    // The wheel in is refused the same way; out still zooms, and the note goes.
    explorer.pointer(at(PointerEvent::kWheel, x, y, 1));
    EXPECT_FALSE(explorer.take_request());
    explorer.pointer(at(PointerEvent::kWheel, x + 1, y, -1));
    EXPECT_EQ(explorer.status().find("precision"), std::string::npos);
    EXPECT_TRUE(explorer.take_request());
  }
}

}  // namespace
