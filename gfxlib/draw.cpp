// SPDX-License-Identifier: MIT
// The device-independent drawing entries: size, move and clear; write mode,
// line style and fill pattern; lines. They reach the hardware only through the
// active driver table.
#include <algorithm>
#include <type_traits>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/locate.h"
#include "gfxlib/onebit.h"
#include "gfxlib/state.h"

using gfx::Entry;
using gfx::g;

void gd_get_max(uint16_t* max_x, uint16_t* max_y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *max_x = uint16_t(g.driver.width - 1);
  *max_y = uint16_t(g.driver.height - 1);
}

void gd_move(int16_t x, int16_t y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gfx::set_current_point(x, y, GD_MOVE_X_CLAMPED, GD_MOVE_Y_CLAMPED);
}

void gd_clear() {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  g.driver.clear();
}

void gd_set_write_mode(int16_t mode, int16_t opaque) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  // Recorded before the checks: a refused call still leaves its numbers here.
  g.write_mode = uint16_t(mode);
  g.opaque = uint16_t(opaque);
  if (g.write_mode >= gfx::kWriteModes) {
    g.status = GD_BAD_WRITE_MODE;
    return;
  }
  if (g.opaque >= 2) {
    g.status = GD_BAD_OPAQUE_FLAG;
    return;
  }
  g.driver.plot = g.driver.*gfx::kWriterSlots[g.write_mode];
  g.driver.write_mode_changed();
}

// The solid flags compare with 00FFh, not with FFFFh.
constexpr uint16_t kSolidFlagValue = 0x00FF;

void gd_set_line_style(int16_t style, uint16_t* previous) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *previous = g.line_style;
  g.line_style = uint16_t(style);
  g.style_solid = g.line_style == kSolidFlagValue ? 1 : 0;
}

void gd_get_style_solid(uint16_t* solid) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *solid = g.style_solid;
}

void gd_set_fill_pattern(const uint16_t* rows) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  g.pattern_solid = 1;
  for (int row = gfx::kPatternRows; row-- > 0;) {
    g.pattern[row] = rows[row];
    if (rows[row] != kSolidFlagValue) g.pattern_solid = 0;
  }
}

void gd_get_pattern_solid(uint16_t* solid) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *solid = g.pattern_solid;
}

namespace {

// 16-bit two's complement, as the machine's registers hold it.
inline int16_t wrap16(int value) { return int16_t(uint16_t(value)); }

// The current point as a line carries it through its run where both steps
// are inline: kept apart from the state, and given to it before each pixel is
// written. Writers read the position and never change it, so nothing need be
// read back after a write; kept in the state alone, each step would wait for
// the store of the step before it.
struct Cursor {
  uint16_t x, y, offset;
  uint8_t mask;
  static Cursor of_state() { return {g.x, g.y, g.offset, g.mask}; }
};
inline void publish(const Cursor& c) {
  g.x = c.x;
  g.y = c.y;
  g.offset = c.offset;
  g.mask = c.mask;
}
inline void publish(const gfx::State&) {}  // the state is its own position

// The run of a line: one step per pixel along the major axis, a minor step
// when the error term passes the major distance (strictly: a halfway point
// keeps the minor coordinate), and the active writer at every pixel after the
// start. The steps are callables on the position so that a step the library
// knows inline costs no call.
template <class Position, class Major, class Minor>
void run_line(Position& p, Major major, Minor minor, int16_t major_distance, int16_t twice_minor,
              int16_t twice_major) {
  const gfx::Op plot = g.driver.plot;
  int16_t e = 0;
  for (uint16_t n = uint16_t(major_distance); n != 0; --n) {
    major(p);
    e = wrap16(e + twice_minor);
    if (e > major_distance) {
      minor(p);
      e = wrap16(e - twice_major);
    }
    publish(p);
    plot();
  }
}

// A step as the table gives it, called through the table's pointer: it moves
// the state's current point.
struct TableStep {
  gfx::Op op;
  void operator()(gfx::State&) const { op(); }
};

// Runs the line with a horizontal step taken inline where the table's step is
// the shared eight-pixels-a-byte one (exactly what the call would run), else
// through the table.
template <class Body>
void with_horizontal(gfx::Op horizontal, Body body) {
  if (horizontal == gfx::onebit::step_right)
    body([](auto& p) { gfx::onebit::step_right_of(p); });
  else if (horizontal == gfx::onebit::step_left)
    body([](auto& p) { gfx::onebit::step_left_of(p); });
  else
    body(TableStep{horizontal});
}

// The same for the vertical step: inline where it is the shared one of the
// rows the library knows inline (the Z-100's), else through the table.
template <class Body>
void with_vertical(gfx::Op vertical, Body body) {
  constexpr uint16_t kRows = gfx::kInlineRowBytes;
  if (vertical == gfx::onebit::step_up_rows<kRows>)
    body([](auto& p) { gfx::onebit::step_up_rows_of<kRows>(p); });
  else if (vertical == gfx::onebit::step_down_rows<kRows>)
    body([](auto& p) { gfx::onebit::step_down_rows_of<kRows>(p); });
  else
    body(TableStep{vertical});
}

// The run from the current point: on a cursor where both steps are inline, on
// the state itself where a step goes through the table (and moves the state).
template <class Major, class Minor>
void run_from_current(Major major, Minor minor, int16_t major_distance, int16_t twice_minor, int16_t twice_major) {
  if constexpr (std::is_same_v<Major, TableStep> || std::is_same_v<Minor, TableStep>) {
    run_line(g, major, minor, major_distance, twice_minor, twice_major);
  } else {
    Cursor c = Cursor::of_state();
    run_line(c, major, minor, major_distance, twice_minor, twice_major);
  }
}

// From the current point to (x1, y1), both on the screen; x-major when ax is
// at least ay (45 degrees counts here), else y-major: the loop is the same
// with the axes' roles exchanged.
void draw_line(uint16_t x1, uint16_t y1) {
  const int16_t dx = wrap16(x1 - g.x);
  const int16_t dy = wrap16(y1 - g.y);
  const gfx::Op horizontal = dx >= 0 ? g.driver.step_right : g.driver.step_left;
  const gfx::Op vertical = dy >= 0 ? g.driver.step_up : g.driver.step_down;
  const int16_t ax = wrap16(dx < 0 ? -dx : dx);
  const int16_t ay = wrap16(dy < 0 ? -dy : dy);
  const bool x_major = ax >= ay;
  const int16_t major_distance = x_major ? ax : ay;
  const int16_t twice_minor = wrap16(2 * (x_major ? ay : ax)), twice_major = wrap16(2 * major_distance);
  with_horizontal(horizontal, [&](auto across) {
    with_vertical(vertical, [&](auto up_down) {
      if (x_major)
        run_from_current(across, up_down, major_distance, twice_minor, twice_major);
      else
        run_from_current(up_down, across, major_distance, twice_minor, twice_major);
    });
  });
}

}  // namespace

void gd_line_to(int16_t x, int16_t y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  const gfx::Point p = gfx::clamp_point(x, y, GD_LINE_X_CLAMPED, GD_LINE_Y_CLAMPED);
  draw_line(p.x, p.y);
}
