/*
 * The tests set bytes in video memory, render them with the CRTC's registers into a frame, and
 * check the result. The PNG and dump tests go on through a temporary file, which they read back
 * whole and compare at fixed byte offsets; the last test looks at the frame's colour indices
 * directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "host/capture.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace {

std::string slurp(const std::string& path) {
  // A file that cannot be opened gives an empty string, which the callers' size assertions catch.
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::string& s, std::size_t at) {
  // Each char goes through uint8_t first: where char is signed, a byte of 80h or more would
  // otherwise spread ones over the higher bytes.
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint32_t(uint8_t(s[at + 3]));
}

std::string temp_path(const char* name) {
  // The process id keeps test processes running at once apart; the name does so within one
  // process.
  return std::string("/tmp/z100-capture-") + std::to_string(getpid()) + "-" + name;
}

TEST(Capture, PngHasTheFrameSizeAndThePixelAspect) {
  // Console geometry with line 25: 640 x 225, pixels 15:32 (taller than wide).
  platform::Video video;
  video.reset();
  platform::Crtc crtc;
  // Register 6 is the count of rows displayed: 25 rows of 9 lines make the 225 lines expected
  // below.
  crtc.set_reg(6, 25);
  platform::Frame frame;
  platform::render_frame(video, crtc, frame);
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 225u);
  EXPECT_EQ(frame.aspect_x, 15u);
  EXPECT_EQ(frame.aspect_y, 32u);

  const std::string path = temp_path("a.png");
  std::string error;
  ASSERT_TRUE(host::write_png(frame, path, error)) << error;
  const std::string png = slurp(path);
  // Removed before the assertions, since a failed ASSERT returns at once and would leave the file
  // behind.
  std::remove(path.c_str());
  // 8 bytes of signature and 25 of the IHDR chunk.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(be32(png, 16), 640u);  // IHDR width, height
  EXPECT_EQ(be32(png, 20), 225u);
  const std::size_t phys = png.find("pHYs");
  // Must stop here on failure: npos + 4 wraps round to 3, inside the signature.
  ASSERT_NE(phys, std::string::npos);
  // Pixels per unit: 32 across, 15 down, unit unknown.
  EXPECT_EQ(be32(png, phys + 4), 32u);
  EXPECT_EQ(be32(png, phys + 8), 15u);
  EXPECT_EQ(png[phys + 12], 0);
}

TEST(Capture, DumpIsThePlanesInSegmentOrder) {
  platform::Video video;
  video.reset();
  video.plane(platform::kBlue)[0] = 0x11;
  video.plane(platform::kRed)[1] = 0x22;
  video.plane(platform::kGreen)[0xFFFF] = 0x33;
  const std::string path = temp_path("d.bin");
  std::string error;
  ASSERT_TRUE(host::write_dump(video, path, error)) << error;
  const std::string d = slurp(path);
  std::remove(path.c_str());
  ASSERT_EQ(d.size(), 3u * 65536);
  // Plane order is blue, red, green, so red's byte 1 is at 65537 and green's last byte ends the
  // file.
  EXPECT_EQ(uint8_t(d[0]), 0x11);
  EXPECT_EQ(uint8_t(d[65536 + 1]), 0x22);
  EXPECT_EQ(uint8_t(d[3 * 65536 - 1]), 0x33);
}

TEST(Capture, UnwritablePathsAreReported) {
  platform::Video video;
  platform::Frame frame;
  platform::Crtc crtc;
  platform::render_frame(video, crtc, frame);
  std::string error;
  EXPECT_FALSE(host::write_png(frame, "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  // Only the result is checked, as error may still hold the PNG's message.
  EXPECT_FALSE(host::write_dump(video, "/nonexistent-dir/x.bin", error));
}

TEST(Frame, PortD8ChoosesThePlanesShown) {
  platform::Video video;
  video.reset();
  platform::Crtc crtc;  // 24 rows of 9 lines
  video.plane(platform::kBlue)[0] = 0x80;   // pixel (0,0): blue + green = cyan
  video.plane(platform::kGreen)[0] = 0x80;
  video.plane(platform::kRed)[0x800] = 0x80;  // first pixel of character row 2: red, line 9
  const struct {
    uint8_t control;
    uint8_t first, line9;
  } cases[] = {
      {0x78, 5, 2},  // all shown
      {0x08, 5, 2},  // the console's value: all shown too
      {0x7C, 4, 2},  // blue off
      {0x77, 0, 0},  // nothing shown, and the whole screen shows that
      {0x70, 7, 7},  // flash with all enabled: the whole screen white
  };
  for (const auto& c : cases) {
    video.set_control(c.control);
    platform::Frame f;
    platform::render_frame(video, crtc, f);
    ASSERT_EQ(f.height, 216u);
    // An index adds 1 for blue, 2 for red and 4 for green, so cyan is 5.
    EXPECT_EQ(f.index[0], c.first) << int(c.control);
    EXPECT_EQ(f.index[9 * 640], c.line9) << int(c.control);
  }
}

}  // namespace
