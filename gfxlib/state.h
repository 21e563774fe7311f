// SPDX-License-Identifier: MIT
// The library's one state, private to the library: the entries and the drivers
// reach it; callers see only the entry points of gd.h.
#pragma once
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"

namespace gfx {

inline constexpr uint16_t kSolid = 0xFFFF;  // line style and pattern rows after initialisation
inline constexpr int kPatternRows = 16;

struct State {
  uint16_t initialised = 0;  // set by a device selection, cleared by close
  uint16_t status = GD_OK;   // the running entry's status
  uint16_t* status_location = nullptr;  // registered by every initialise entry

  // Current point: x from the left edge, y from the bottom row upwards.
  uint16_t x = 0, y = 0;
  // The driver's position of the current point in video memory.
  uint16_t offset = 0;
  uint16_t segment = 0;
  uint8_t mask = 0;

  uint16_t colour = 0, background = 0;  // driver-encoded

  uint16_t line_style = kSolid;
  uint16_t pattern[kPatternRows] = {kSolid, kSolid, kSolid, kSolid, kSolid, kSolid,
                                    kSolid, kSolid, kSolid, kSolid, kSolid, kSolid,
                                    kSolid, kSolid, kSolid, kSolid};
  // Live for the whole program; initialisation leaves them alone.
  uint16_t write_mode = 0, opaque = 0;
  uint16_t style_solid = 1, pattern_solid = 1;

  gd_driver driver = kInertDriver;  // the active copy of a device's table

  int16_t device = 0;
  uint16_t submode = 0;
  const uint16_t* params = nullptr;   // the block the last initialisation read
  const uint16_t* restore = nullptr;  // the record the last close read
  int16_t first_argument = 0;   // device or display of the last gd_init_default/gd_init_display
  int16_t display_variant = 0;  // variant of the last gd_init_display
};

extern State g;

// The entry frame. Constructed first thing in every entry: refuses an entry
// that needs an active device while none is (GD_NOT_INITIALISED), else starts
// the status as GD_OK (unless the entry keeps the word, as the keyboard and
// polar entries do). On the way out it stores the status at the registered
// location; nothing is stored while none is registered.
class Entry {
 public:
  enum Kind { kNeedsDevice, kAnyTime, kKeepsStatus };
  explicit Entry(Kind kind) {
    if (kind == kNeedsDevice && !g.initialised) [[unlikely]] {
      g.status = GD_NOT_INITIALISED;
      refused_ = true;
    } else if (kind != kKeepsStatus) {
      g.status = GD_OK;
    }
  }
  ~Entry() {
    if (g.status_location) *g.status_location = g.status;
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  bool refused() const { return refused_; }

 private:
  bool refused_ = false;
};

// A device's check that fails: the status takes its code, and the caller
// stops (`return refuse(code);` in a check that answers whether to go on).
inline bool refuse(uint16_t status) {
  g.status = status;
  return false;
}

// Brings a target inside the active device, as plot, move and line do: each
// coordinate is compared unsigned (a negative one is a large number and ends at
// the far edge), clamped to the last column or row, and the entry's warning
// code set; the row's code replaces the column's when both are out of range.
struct Point {
  uint16_t x, y;
};
inline Point clamp_point(int16_t x, int16_t y, uint16_t x_clamped, uint16_t y_clamped) {
  Point p{uint16_t(x), uint16_t(y)};
  if (p.x >= g.driver.width) {
    g.status = x_clamped;
    p.x = uint16_t(g.driver.width - 1);
  }
  if (p.y >= g.driver.height) {
    g.status = y_clamped;
    p.y = uint16_t(g.driver.height - 1);
  }
  return p;
}

}  // namespace gfx
