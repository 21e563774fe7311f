// SPDX-License-Identifier: MIT
// Test support: decodes a PNG the programs wrote and checks that it shows the
// planes of a dump, pixel for pixel, in the Z-100's eight colours.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace programs {

struct Rgb {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel, row by row from the top
};

inline bool read_png(const std::string& path, Rgb& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The monitor's colours by plane bits: C000h blue, D000h red, E000h green.
// The display shows character rows of `lines_per_row` scan lines, 2048 bytes apart.
inline void expect_png_shows_dump(const std::string& path, const std::vector<uint8_t>& dump, unsigned height,
                                  unsigned lines_per_row = 16) {
  constexpr std::size_t kPlane = 65536;
  Rgb png;
  ASSERT_TRUE(read_png(path, png)) << path;
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, height);
  ASSERT_EQ(dump.size(), 3 * kPlane);
  for (unsigned line = 0; line < height; ++line) {
    for (unsigned x = 0; x < 640; ++x) {
      const std::size_t at =
          std::size_t(line / lines_per_row) * 2048 + std::size_t(line % lines_per_row) * 128 + x / 8;
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      const bool blue = dump[at] & bit, red = dump[kPlane + at] & bit, green = dump[2 * kPlane + at] & bit;
      const uint8_t* p = &png.pixels[(std::size_t(line) * 640 + x) * 3];
      ASSERT_EQ(p[0], red ? 255 : 0) << x << ", " << line;
      ASSERT_EQ(p[1], green ? 255 : 0) << x << ", " << line;
      ASSERT_EQ(p[2], blue ? 255 : 0) << x << ", " << line;
    }
  }
}

}  // namespace programs
