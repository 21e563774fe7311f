// SPDX-License-Identifier: MIT
// An explorer's picture described to the front ends (host::PictureDescription)
// from its screen map: the functions of mandelbrot/picture.h bound to it.
#pragma once
#include "host/run.h"
#include "mandelbrot/picture.h"

namespace mandelbrot {

// The map is a template argument, not a parameter, so the lambdas below use it without capturing
// anything; it must therefore be an object with static storage duration.
template <const ScreenMap& map>
constexpr host::PictureDescription describe_picture() {
  using host::PlaneRegion;
  return {
      .frame_width = map.frame_width,
      .frame_height = map.frame_height,
      .side_top = side_top_line(map),
      .side_columns = int(kColumnDivisor),
      .side_lines = int(map.row_divisor),
      .region = [](PlaneRegion& out) {
        Region r;
        // False until ask_parameters has taken all three answers, and again once show_banner opens
        // another dialogue; `out` is then left as it was.
        if (!asked_region(r)) return false;
        // Filled by position, so the order ACORNER, BCORNER, SIDE must match in both types, here
        // and in the conversions below.
        out = {r.ACORNER, r.BCORNER, r.SIDE};
        return true;
      },
      .point = [](const PlaneRegion& r, int x, int y, double& a, double& b) {
        plane_point(map, {r.ACORNER, r.BCORNER, r.SIDE}, x, y, a, b);
      },
      .band = [](const PlaneRegion& r, int x, int y, int width, int height) {
        const Region b = band_region(map, {r.ACORNER, r.BCORNER, r.SIDE}, x, y, width, height);
        return PlaneRegion{b.ACORNER, b.BCORNER, b.SIDE};
      },
      .answerable = [](const PlaneRegion& r) { return answerable({r.ACORNER, r.BCORNER, r.SIDE}); },
      .answer = answer_text,
      .keys = [](const PlaneRegion& r) { return answer_keys({r.ACORNER, r.BCORNER, r.SIDE}); },
  };
}

}  // namespace mandelbrot
