// SPDX-License-Identifier: MIT
// gd_polar: a length and a direction in whole degrees to integer offsets,
// with a quarter-wave sine table and integer arithmetic only.
#include <cstdint>

#include "gfxlib/gd.h"
#include "gfxlib/state.h"

namespace {

// round(8192 * sin(k degrees)) for k = 0..90.
constexpr int16_t kSine[91] = {
       0,  143,  286,  429,  571,  714,  856,  998, 1140, 1282,
    1423, 1563, 1703, 1843, 1982, 2120, 2258, 2395, 2531, 2667,
    2802, 2936, 3069, 3201, 3332, 3462, 3591, 3719, 3846, 3972,
    4096, 4219, 4341, 4462, 4581, 4699, 4815, 4930, 5043, 5155,
    5266, 5374, 5482, 5587, 5691, 5793, 5893, 5991, 6088, 6183,
    6275, 6366, 6455, 6542, 6627, 6710, 6791, 6870, 6947, 7022,
    7094, 7165, 7233, 7299, 7363, 7424, 7484, 7541, 7595, 7648,
    7698, 7746, 7791, 7834, 7875, 7913, 7949, 7982, 8013, 8041,
    8068, 8091, 8112, 8131, 8147, 8161, 8172, 8181, 8187, 8191,
    8192};
constexpr int32_t kScale = 8192;

struct CosSin {
  int16_t cos, sin;  // in units of 1/8192
};

CosSin angle_cos_sin(int16_t angle) {
  // Into 0..359: the result of raising a negative angle by 360 until it is 0
  // or more, or of taking a larger one modulo 360.
  int32_t a = angle % 360;
  if (a < 0) a += 360;
  const int32_t quadrant = a / 90;
  a %= 90;
  const int16_t c = kSine[90 - a], s = kSine[a];
  switch (quadrant) {
    case 0: return {c, s};
    case 1: return {int16_t(-s), c};
    case 2: return {int16_t(-c), int16_t(-s)};
    default: return {s, int16_t(-c)};
  }
}

// v * r / 8192, the quotient truncated toward zero and then moved one away
// from zero when the remainder is at least half.
int16_t polar_scale(int16_t v, int16_t r) {
  const int32_t p = int32_t(v) * r;
  int32_t q = p / kScale;
  const int32_t rem = p % kScale;
  if (rem >= kScale / 2) ++q;
  if (rem <= -kScale / 2) --q;
  // Only r = -32768 against a scaled value of -8192 gives +32768, which no
  // 16-bit word holds (the machine's division would fault): the nearest
  // value that fits is given instead.
  if (q > INT16_MAX) q = INT16_MAX;
  return int16_t(q);
}

}  // namespace

void gd_polar(int16_t r, int16_t angle, uint16_t* x_offset, uint16_t* y_offset) {
  gfx::Entry entry(gfx::Entry::kKeepsStatus);
  const CosSin cs = angle_cos_sin(angle);
  *x_offset = uint16_t(polar_scale(cs.cos, r));
  *y_offset = uint16_t(polar_scale(cs.sin, r));
}
