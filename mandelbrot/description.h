// SPDX-License-Identifier: MIT
// An explorer's picture described to the front ends, so that a pointer can
// explore it: plain data, the picture's frame and shape and the program's own
// functions bound to its screen map (mandelbrot/picture.h). A front end reads
// it and only calls the functions.
#pragma once
#include <cstdint>
#include <string>

#include "mandelbrot/dialogue.h"
#include "mandelbrot/picture.h"

namespace mandelbrot {

struct PictureDescription {
  // The frame the picture is shown in; a front end acts only on frames of it.
  uint32_t frame_width, frame_height;
  // The frame pixels a region's side spans (its picture's own shape): from
  // column 0 and line side_top, side_columns wide and side_lines high.
  int side_top, side_columns, side_lines;
  // The region the running program settled on; false before its answers are in.
  bool (*region)(Region& out);
  // The plane point (a, b) of frame pixel (x, y) in region r.
  void (*point)(const Region& r, int x, int y, double& a, double& b);
  // The region whose picture fills the band with top-left frame pixel (x, y),
  // width x height pixels of the picture's own shape.
  Region (*band)(const Region& r, int x, int y, int width, int height);
  // Whether the program can be made to draw r.
  bool (*answerable)(const Region& r);
  // The answer to the program's question as typed: the shortest text that
  // its number conversion reads back as `value`.
  std::string (*answer)(double value);
  // The key script (as --keys takes it) that makes the program draw r.
  std::string (*keys)(const Region& r);
};

template <const ScreenMap& map>
constexpr PictureDescription describe_picture() {
  return {
      .frame_width = map.frame_width,
      .frame_height = map.frame_height,
      .side_top = side_top_line(map),
      .side_columns = int(kColumnDivisor),
      .side_lines = int(map.row_divisor),
      .region = asked_region,
      .point = [](const Region& r, int x, int y, double& a, double& b) { plane_point(map, r, x, y, a, b); },
      .band = [](const Region& r, int x, int y, int width, int height) {
        return band_region(map, r, x, y, width, height);
      },
      .answerable = answerable,
      .answer = answer_text,
      .keys = answer_keys,
  };
}

}  // namespace mandelbrot
