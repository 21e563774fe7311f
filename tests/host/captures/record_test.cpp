// SPDX-License-Identifier: MIT
// The recorder on its own: frames of any display's size and colours, scaled
// to the 640 x 480 recording and encoded, then played back.
#include "host/captures/record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/machine.h"
#include "platform/ports.h"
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

// A drawing over several pictures, each a row at a time in bands of colour
// that differ from picture to picture, with another display's frame between
// two of them: samples spaced out several times over, frames that fold
// several samples, rows repeated and not, and the palette growing. Sampled
// as the capturing front end samples the work; `after` is called at the end
// of each picture. `solid`: each band's pixels of one colour, as a picture's
// are; else stripes in them, a colour a pixel.
template <typename After>
void draw_pictures(host::Recorder& r, platform::Machine& m, unsigned pictures, bool solid, const After& after) {
  uint32_t due = r.work(m, 1), since = 1;
  const auto plotted = [&](uint32_t calls) {
    for (uint32_t i = 0; i < calls; ++i, ++since)
      if (since == due) due = r.work(m, std::exchange(since, 0));
  };
  for (unsigned picture = 0; picture < pictures; ++picture) {
    if (picture == 3) r.take(pattern(320, 200, kCga, 7));
    for (unsigned y = 0; y < 216; ++y) {
      for (unsigned x = 0; x < 80; ++x) {
        const unsigned band = (x * (picture % 5 + 3) + (y / (picture % 5 + 1)) * 7 + picture * 5) / 9;
        const uint16_t at = uint16_t(y * 128 + x);
        const auto plane = [&](unsigned bit, uint8_t on, uint8_t off) {
          return band & bit ? (solid ? 0xFF : on) : (solid ? 0x00 : off);
        };
        platform::plane_write(platform::kBlueSegment, at, plane(1, 0xF0, 0x0F));
        platform::plane_write(platform::kRedSegment, at, plane(2, 0xFF, 0x3C));
        platform::plane_write(platform::kGreenSegment, at, plane(4, 0xAA, 0x00));
        plotted(8);
      }
    }
    r.take(m);
    after();
  }
}

// 64-bit FNV-1a: a digest of a recording's bytes.
uint64_t digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> encoded(const host::Recorder& r) {
  std::vector<uint8_t> bytes;
  std::string why;
  EXPECT_TRUE(r.encode(bytes, "a comment", why)) << why;
  return bytes;
}

// The bytes of a recording are those this recorder has always written for
// the same drawing (the digests of the files it wrote when it kept every
// changed pixel on its own), for a short and a long play; encoded after
// every picture, as --record is at each rerun's capture, it ends with the
// same bytes as encoded once.
TEST(Recorder, WritesTheSameBytesForTheSameDrawing) {
  for (const auto& [seconds, size, expected] : {std::tuple{3u, std::size_t{75358}, uint64_t{0xdce4bf227dd93883}},
                                                std::tuple{8u, std::size_t{56261}, uint64_t{0x6b2c590bb7b597f9}}}) {
    SCOPED_TRACE(seconds);
    for (const bool each_picture : {false, true}) {
      host::Recorder r(seconds);
      platform::Machine m({}, nullptr, nullptr);
      m.run([&] {
        draw_pictures(r, m, 5, false, [&] {
          if (each_picture) encoded(r);
        });
        return 0;
      });
      const std::vector<uint8_t> bytes = encoded(r);
      EXPECT_EQ(bytes.size(), size);
      EXPECT_EQ(digest(bytes), expected);
    }
  }
}

// What a recording holds grows with the pictures by what is in them, in
// runs of colour, not by every pixel they change: each of 40 pictures
// changes about 100,000 of the recording's pixels (400 KB, kept a pixel at
// a time in 4 bytes), and adds at most 32 KB.
TEST(Recorder, KeepsThePixelsChangedInRunsOfColour) {
  host::Recorder r(8);
  platform::Machine m({}, nullptr, nullptr);
  std::size_t first = 0;
  m.run([&] {
    draw_pictures(r, m, 40, true, [&] {
      if (!first) first = r.sample_bytes();
    });
    return 0;
  });
  const std::size_t per_picture = (r.sample_bytes() - first) / 39;
  EXPECT_LT(per_picture, 32u << 10) << "bytes held for each picture after the first";
  EXPECT_GT(per_picture, 0u);
}

}  // namespace
