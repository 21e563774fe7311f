// SPDX-License-Identifier: MIT
// The layer's state, setters, mapping and move, reset, colour and clear: what
// both deliverables share. Every formula is evaluated one operation at a time,
// in the order and with the operands as written, each result a `real`.
#include <type_traits>

#include "gfxlib/gd.h"
#include "world/state.h"
#include "world/world.h"

// The C entries of world.h take doubles: the layer's real.
static_assert(std::is_same_v<platform::real, double>);

namespace world {

platform::RunState<State> layer;

namespace {

State& s = layer;

// The device space, the viewport and the window are each set this way: the
// bounds as given, and the extents x2 - x1 and y2 - y1.
void set_bounds(Bounds& b, real x1, real x2, real y1, real y2) {
  b.x1 = x1;
  b.x2 = x2;
  b.dx = x2 - x1;
  b.y1 = y1;
  b.y2 = y2;
  b.dy = y2 - y1;
}

// The device space stretched onto columns 0..max_col and rows 0..max_row, the
// viewport's share of it, the window shown there. Two divisions per axis, done
// here once rather than per point.
void recompute() {
  const real max_col = real(s.max_col);  // exact: a 16-bit value
  const real max_row = real(s.max_row);

  // scale_x = (max_col * (vp.dx / dev.dx)) / win.dx
  const real vp_share_x = s.vp.dx / s.dev.dx;
  const real vp_columns = max_col * vp_share_x;
  s.scale_x = vp_columns / s.win.dx;
  // scale_y = (max_row * (vp.dy / dev.dy)) / win.dy
  const real vp_share_y = s.vp.dy / s.dev.dy;
  const real vp_rows = max_row * vp_share_y;
  s.scale_y = vp_rows / s.win.dy;
  // origin_col = 0.5 + (((vp.x1 - dev.x1) / dev.dx) * max_col)
  const real vp_start_x = s.vp.x1 - s.dev.x1;
  const real vp_fraction_x = vp_start_x / s.dev.dx;
  const real vp_column = vp_fraction_x * max_col;
  s.origin_col = 0.5 + vp_column;
  // origin_row = 0.5 + (((vp.y1 - dev.y1) / dev.dy) * max_row)
  const real vp_start_y = s.vp.y1 - s.dev.y1;
  const real vp_fraction_y = vp_start_y / s.dev.dy;
  const real vp_row = vp_fraction_y * max_row;
  s.origin_row = 0.5 + vp_row;
}

// origin + (scale * (w - first bound)), truncated: the 0.5 in the origin makes
// the truncation a rounding for device positions of zero or more.
int16_t map(real origin, real scale, real w, real first_bound) {
  const real from_bound = w - first_bound;
  const real pixels = scale * from_bound;
  const real v = origin + pixels;
  return platform::real_to_int16(v);
}

}  // namespace

void start_after_init() {
  // The library stores nothing when it is not initialised: the maxima are then 0.
  uint16_t max_x = 0, max_y = 0;
  gd_get_max(&max_x, &max_y);
  s.max_col = int16_t(max_x);
  s.max_row = int16_t(max_y);

  s.dev.x1 = 0.0;
  s.dev.x2 = 3999.0;
  s.dev.y1 = 0.0;
  s.dev.y2 = 2999.0;

  s.vp.x1 = s.dev.x1;
  s.vp.x2 = s.dev.x2;
  s.vp.y1 = s.dev.y1;
  s.vp.y2 = s.dev.y2;

  // The window's extents first: the viewport's recomputation below divides by them.
  set_bounds(s.win, s.vp.x1, s.vp.x2, s.vp.y1, s.vp.y2);

  wc_set_device_space(s.dev.x1, s.dev.x2, s.dev.y1, s.dev.y2);
  wc_set_viewport(s.vp.x1, s.vp.x2, s.vp.y1, s.vp.y2);
  wc_set_window(s.win.x1, s.win.x2, s.win.y1, s.win.y2);
  s.relative_mode = 0;
  wc_clip_on();
  // On the window's bounds, hence inside: the library's current point becomes (0, 0).
  wc_move(s.win.x1, s.win.y1);
}

}  // namespace world

using world::real;

void wc_set_device_space(real x1, real x2, real y1, real y2) {
  world::set_bounds(world::layer.dev, x1, x2, y1, y2);
}

void wc_set_viewport(real x1, real x2, real y1, real y2) {
  world::set_bounds(world::layer.vp, x1, x2, y1, y2);
  world::recompute();
}

void wc_set_window(real x1, real x2, real y1, real y2) {
  world::set_bounds(world::layer.win, x1, x2, y1, y2);
  world::recompute();
}

int16_t wc_map_x(real x) {
  const world::State& s = world::layer;
  return world::map(s.origin_col, s.scale_x, x, s.win.x1);
}

int16_t wc_map_y(real y) {
  const world::State& s = world::layer;
  return world::map(s.origin_row, s.scale_y, y, s.win.y1);
}

void wc_set_absolute() { world::layer.relative_mode = 0; }
void wc_set_relative() { world::layer.relative_mode = 1; }
void wc_clip_on() { world::layer.clip_mode = 1; }

void wc_update_position(real x, real y) {
  world::State& s = world::layer;
  if (s.relative_mode != 0) {
    s.pos_x = x + s.pos_x;
    s.pos_y = y + s.pos_y;
  } else {
    s.pos_x = x;
    s.pos_y = y;
  }
}

void wc_move(real x, real y) {
  world::State& s = world::layer;
  wc_update_position(x, y);
  // The bounds count as inside; a clipped move keeps its new position.
  if (s.clip_mode != 0) {
    if (s.pos_x < s.win.x1) return;
    if (s.pos_x > s.win.x2) return;
    if (s.pos_y < s.win.y1) return;
    if (s.pos_y > s.win.y2) return;
  }
  const int16_t row = wc_map_y(s.pos_y);
  const int16_t column = wc_map_x(s.pos_x);
  gd_move(column, row);
}

void wc_reset() {
  wc_clear();
  world::layer.relative_mode = 0;
  wc_move(0.0, 0.0);
  world::layer.relative_mode = 1;
}

void wc_set_color(int16_t colour) { gd_set_color(colour); }

void wc_clear() { gd_clear(); }
