// SPDX-License-Identifier: MIT
// What an explorer's picture is, for the front ends: the plane point of a
// screen pixel, computed as the main flows compute it; the region a band of
// the screen covers; and the answers that make the program draw a region.
#pragma once
#include <cstdint>
#include <string>

#include "mandelbrot/escape.h"

namespace mandelbrot {

// The three answers of the dialogue.
struct Region {
  real ACORNER = -2.0;
  real BCORNER = -1.25;
  real SIDE = 2.9;
  bool operator==(const Region&) const = default;
};

// How a build lays its columns and rows on the frame: column i on pixel
// column i; row j on frame line row0_line - j when rows count up the screen,
// row0_line + j when they count down. A region's side spans 640 columns and
// row_divisor rows.
struct ScreenMap {
  real row_divisor;
  bool rows_up;
  int row0_line;
  uint32_t frame_width, frame_height;  // the frame the picture is shown in
};

// The plane point (a, b) of frame pixel (x, y): plane_coordinate of its column
// and row with the steps the main flows take (SIDE / 640, SIDE / row_divisor).
void plane_point(const ScreenMap& map, const Region& r, int x, int y, real& a, real& b);

// The region whose picture fills the band of frame pixels with top-left
// (x, y), `width` columns and `height` lines (the picture's own shape, 640
// columns to row_divisor lines): its corner is the plane point of the band's
// pixel where the new picture's column 0 and row 0 meet (its left column, and
// its bottom line when rows count up, its top line when down), its side
// `width` column steps.
Region band_region(const ScreenMap& map, const Region& r, int x, int y, int width, int height);
// The frame line where a region's side starts (its top): rows up, the side
// of row_divisor lines ends at row 0's line; rows down, it starts there.
constexpr int side_top_line(const ScreenMap& map) {
  return map.rows_up ? map.row0_line + 1 - int(map.row_divisor) : map.row0_line;
}

// The shortest text that the dialogue's number conversion reads back as
// `value`. A zero, which the dialogue would take for "the default", is the
// smallest positive number in its place: no point of a picture whose steps
// are normal numbers moves by it.
std::string answer_text(real value);

// Whether the dialogue can be given `r` as it stands: every value finite and
// the side not zero (else it would draw its default in its place).
bool answerable(const Region& r);

// The key script (--keys text) that draws `r`: the banner's key, the three
// answers each ended by Enter, and the key that starts the picture.
std::string answer_keys(const Region& r);

// The region the running program's dialogue settled on; false before the
// dialogue's answers are in (each banner starts a run and forgets the last).
bool asked_region(Region& out);

}  // namespace mandelbrot
