// SPDX-License-Identifier: MIT
// The device-independent drawing entries: size, move and clear; write mode,
// line style and fill pattern; lines. They reach the hardware only through the
// active driver table.
#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/state.h"

using gfx::Entry;
using gfx::gd_state;

void gd_get_max(uint16_t* max_x, uint16_t* max_y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *max_x = uint16_t(gd_state.driver.width - 1);
  *max_y = uint16_t(gd_state.driver.height - 1);
}

void gd_move(int16_t x, int16_t y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gfx::make_current(x, y, GD_MOVE_X_CLAMPED, GD_MOVE_Y_CLAMPED);
  gd_state.driver.locate();
}

void gd_clear() {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gd_state.driver.clear();
}

void gd_set_write_mode(int16_t mode, int16_t opaque) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  // Recorded before the checks: a refused call still leaves its numbers here.
  gd_state.write_mode = uint16_t(mode);
  gd_state.opaque = uint16_t(opaque);
  if (gd_state.write_mode >= gfx::kWriteModes) {
    gd_state.status = GD_BAD_WRITE_MODE;
    return;
  }
  if (gd_state.opaque >= 2) {
    gd_state.status = GD_BAD_OPAQUE_FLAG;
    return;
  }
  gfx::activate_writer(gd_state.write_mode);
  gd_state.driver.write_mode_changed();
}

// The solid flags compare with 00FFh, not with FFFFh.
constexpr uint16_t kSolidFlagValue = 0x00FF;

void gd_set_line_style(int16_t style, uint16_t* previous) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *previous = gd_state.line_style;
  gd_state.line_style = uint16_t(style);
  gd_state.style_solid = gd_state.line_style == kSolidFlagValue ? 1 : 0;
}

void gd_get_style_solid(uint16_t* solid) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *solid = gd_state.style_solid;
}

void gd_set_fill_pattern(const uint16_t* rows) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gd_state.pattern_solid = 1;
  for (int row = gfx::kPatternRows; row-- > 0;) {
    gd_state.pattern[row] = rows[row];
    if (rows[row] != kSolidFlagValue) gd_state.pattern_solid = 0;
  }
}

void gd_get_pattern_solid(uint16_t* solid) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  *solid = gd_state.pattern_solid;
}

namespace {

// 16-bit two's complement, as the machine's registers hold it.
inline int16_t wrap16(int value) { return int16_t(uint16_t(value)); }

// From the current point to (x1, y1), both on the screen: x-major when ax is
// at least ay (45 degrees counts here), else y-major, the loop the same with
// the axes' roles exchanged. One step a pixel along the major axis, a minor
// step when the error term passes the major distance (strictly: a halfway
// point keeps the minor coordinate), and the active writer at every pixel
// after the start; the steps and the writer are the active table's.
void draw_line(uint16_t x1, uint16_t y1) {
  const gfx::gd_driver& driver = gd_state.driver;
  const int16_t dx = wrap16(x1 - gd_state.x);
  const int16_t dy = wrap16(y1 - gd_state.y);
  const gfx::Op horizontal = dx >= 0 ? driver.step_right : driver.step_left;
  const gfx::Op vertical = dy >= 0 ? driver.step_up : driver.step_down;
  const int16_t ax = wrap16(dx < 0 ? -dx : dx);
  const int16_t ay = wrap16(dy < 0 ? -dy : dy);
  const bool x_major = ax >= ay;
  const gfx::Op major = x_major ? horizontal : vertical, minor = x_major ? vertical : horizontal;
  const int16_t major_distance = x_major ? ax : ay;
  const int16_t twice_minor = wrap16(2 * (x_major ? ay : ax)), twice_major = wrap16(2 * major_distance);
  const gfx::Op plot = driver.plot;
  int16_t e = 0;
  for (uint16_t n = uint16_t(major_distance); n != 0; --n) {
    major();
    e = wrap16(e + twice_minor);
    if (e > major_distance) {
      minor();
      e = wrap16(e - twice_major);
    }
    plot();
  }
}

}  // namespace

void gd_line_to(int16_t x, int16_t y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  const gfx::Point p = gfx::clamp_point(x, y, GD_LINE_X_CLAMPED, GD_LINE_Y_CLAMPED);
  draw_line(p.x, p.y);
}
