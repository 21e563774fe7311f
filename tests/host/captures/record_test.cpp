// SPDX-License-Identifier: MIT
// The recorder on its own: frames of any display's size and colours, scaled
// to the 640 x 480 recording and encoded, then played back.
#include "host/captures/record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/programs/gif_play.h"

namespace {

// A frame of the given size with `colours` of the palette's entries, each
// pixel an index from a fixed pattern of the seed.
platform::Frame pattern(unsigned width, unsigned height, std::vector<platform::Rgb> palette, unsigned seed) {
  platform::Frame f;
  platform::shape_frame(f, width, height);
  f.palette = std::move(palette);
  for (std::size_t i = 0; i < f.index.size(); ++i)
    f.index[i] = uint8_t(((i * 2654435761u + seed * 40503u) >> 13) % f.palette.size());
  return f;
}

// The frame as the recording shows it: 640 x 480 RGB, each pixel the
// frame's pixel under its centre.
std::vector<uint8_t> shown(const platform::Frame& f) {
  std::vector<uint8_t> out(640 * 480 * 3);
  for (unsigned y = 0; y < 480; ++y)
    for (unsigned x = 0; x < 640; ++x) {
      const platform::Rgb& c = f.rgb(std::size_t((2 * y + 1) * f.height / 960) * f.width + (2 * x + 1) * f.width / 1280);
      std::copy(c.begin(), c.end(), &out[(std::size_t(y) * 640 + x) * 3]);
    }
  return out;
}

bool encode_and_play(const host::Recorder& r, programs::Played& played, const std::string& comment = {}) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!r.encode(bytes, comment, why)) {
    ADD_FAILURE() << why;
    return false;
  }
  char path[] = "/tmp/z100-record-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(fd);
  const bool ok = written && programs::play_gif(path, played);
  ::unlink(path);
  return ok;
}

const std::vector<platform::Rgb> kZ100(platform::kPalette.begin(), platform::kPalette.end());
const std::vector<platform::Rgb> kCga = {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};
std::vector<platform::Rgb> ega() {
  std::vector<platform::Rgb> p;
  for (unsigned i = 0; i < 16; ++i) p.push_back({uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t(i * 7)});
  return p;
}

// Each display size the monitor shows, after another of another size and
// colours: the recording's first frame is the first picture and its last the
// last, each scaled to 640 x 480 as the window scales it, in one palette.
TEST(Recorder, EveryDisplayScaledToTheRecordingInOnePalette) {
  struct Case {
    unsigned width, height;
    std::vector<platform::Rgb> palette;
  };
  const Case cases[] = {{640, 240, kZ100}, {640, 225, kZ100}, {640, 480, kZ100}, {320, 200, kCga},
                        {640, 200, kCga},  {640, 400, kCga},  {640, 350, ega()}};
  for (const Case& first : cases)
    for (const Case& last : cases) {
      SCOPED_TRACE(std::to_string(first.width) + "x" + std::to_string(first.height) + " then " +
                   std::to_string(last.width) + "x" + std::to_string(last.height));
      host::Recorder r(8);
      const platform::Frame a = pattern(first.width, first.height, first.palette, 1);
      const platform::Frame b = pattern(last.width, last.height, last.palette, 2);
      r.take(a);
      r.take(b);
      programs::Played played;
      ASSERT_TRUE(encode_and_play(r, played));
      ASSERT_EQ(played.frames.size(), 2u);
      EXPECT_EQ(played.width, 640u);
      EXPECT_EQ(played.height, 480u);
      EXPECT_TRUE(played.first_whole && played.kept_between && played.within_screen);
      EXPECT_TRUE(played.frames.front() == shown(a));
      EXPECT_TRUE(played.frames.back() == shown(b));
    }
}

// Only what changed is in a later frame, the rest transparent: one pixel
// changed gives a frame of one pixel, one unchanged a frame of no change.
TEST(Recorder, AFrameIsTheRectangleThatChanged) {
  host::Recorder r(8);
  platform::Frame f = pattern(640, 240, kZ100, 3);
  r.take(f);
  f.index[100 * 640 + 200] = uint8_t((f.index[100 * 640 + 200] + 1) % 8);
  r.take(f);
  programs::Played played;
  ASSERT_TRUE(encode_and_play(r, played, "mandelbrot-explorer --keys='x\\r\\r\\rx'"));
  EXPECT_EQ(played.comment, "mandelbrot-explorer --keys='x\\r\\r\\rx'");
  EXPECT_TRUE(played.frames.back() == shown(f));
  // A 240-line row is two of the recording's: one pixel becomes 1 x 2, the
  // second frame's rectangle.
  ASSERT_EQ(played.areas.size(), 2u);
  EXPECT_EQ(played.areas[0], 640 * 480);
  EXPECT_EQ(played.areas[1], 2);
  host::Recorder empty(8);
  std::vector<uint8_t> bytes;
  std::string why;
  EXPECT_FALSE(empty.encode(bytes, "", why));
  EXPECT_EQ(why, "nothing was drawn to record");
}

}  // namespace
