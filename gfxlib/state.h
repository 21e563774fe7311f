// SPDX-License-Identifier: MIT
// The library's one state, private to the library: the entries and the drivers
// reach it; callers see only the entry points of gd.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "platform/never_yields.h"
#include "platform/run_state.h"

namespace gfx {

inline constexpr uint16_t kSolid = 0xFFFF;  // line style and pattern rows after initialisation
inline constexpr int kPatternRows = 16;

// The pixel path of a table: for each write mode, one operation that makes a
// point (on the screen) the current point, locates it and writes it as that
// mode's writer does. Locate and writer are the table's own operations, known
// at compile time from the constexpr table, so the calls inside are direct and
// the compiler inlines them: a plot makes one call, through the path. A
// device's path is installed with its table (install(), below), and the
// write-mode entry takes the mode's operation from it.
using PlotOp = void (*)(uint16_t x, uint16_t y);
using PixelPath = std::array<PlotOp, kWriteModes>;

template <const gd_driver& Table, std::size_t Mode>
Z100_NEVER_YIELDS void plot_with(uint16_t x, uint16_t y);

template <const gd_driver& Table, std::size_t... Modes>
constexpr PixelPath pixel_path_of(std::index_sequence<Modes...>) {
  return {plot_with<Table, Modes>...};
}

template <const gd_driver& Table>
inline constexpr PixelPath kPixelPath = pixel_path_of<Table>(std::make_index_sequence<kWriteModes>{});

// The word the entries store their status in while no location is
// registered: no caller sees it.
inline uint16_t unregistered_status = 0;

struct State {
  uint16_t initialised = 0;  // set by a device selection, cleared by close
  uint16_t status = GD_OK;   // the running entry's status
  // Where every entry stores its status: the location registered by the last
  // initialise entry, or unregistered_status while none (or a null one) is.
  uint16_t* status_location = &unregistered_status;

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
  // The active table's pixel path, and its operation for the active writer:
  // what a plot does after its clamp.
  const PixelPath* pixel_path = &kPixelPath<kInertDriver>;
  PlotOp plot_point = kPixelPath<kInertDriver>[0];

  int16_t device = 0;
  uint16_t submode = 0;
  const uint16_t* params = nullptr;   // the block the last initialisation read
  const uint16_t* restore = nullptr;  // the record the last close read
  int16_t first_argument = 0;   // device or display of the last gd_init_default/gd_init_display
  int16_t display_variant = 0;  // variant of the last gd_init_display
};

// The library's state: one for the whole program.
extern platform::RunState<State> gd_state;

// An initialise entry's location for the status words, null for none.
inline void register_status(uint16_t* location) {
  gd_state.status_location = location ? location : &unregistered_status;
}

template <const gd_driver& Table, std::size_t Mode>
Z100_NEVER_YIELDS void plot_with(uint16_t x, uint16_t y) {
  // Constants of the table, so direct calls.
  constexpr Op locate = Table.locate;
  constexpr Op write = writer(Table, Mode);
  gd_state.x = x;
  gd_state.y = y;
  locate();
  write();
}

// Makes `Table` the active driver: a copy of it, and its pixel path with the
// writer of write mode 0 active, as the table's `plot` is. A table whose size
// the parameter block gives (the BIOS's) has its copy take that size; the
// table's operations then read the size from the copy, as the BIOS's do.
template <const gd_driver& Table>
void install(uint16_t width = Table.width, uint16_t height = Table.height) {
  gd_state.driver = Table;
  gd_state.driver.width = width;
  gd_state.driver.height = height;
  gd_state.pixel_path = &kPixelPath<Table>;
  gd_state.plot_point = kPixelPath<Table>[0];
}

// Makes the writer of a write mode (below kWriteModes) the active one: the
// table's `plot` slot and the pixel path's operation for that mode.
inline void activate_writer(uint16_t mode) {
  gd_state.driver.plot = writer(gd_state.driver, mode);
  gd_state.plot_point = (*gd_state.pixel_path)[mode];
}

// The entry frame. Constructed first thing in every entry: refuses an entry
// that needs an active device while none is (GD_NOT_INITIALISED), else starts
// the status as GD_OK (unless the entry keeps the word, as the keyboard and
// polar entries do). On the way out it stores the status at the registered
// location (while none is, in the library's own word, where no caller sees it).
class Entry {
 public:
  enum Kind { kNeedsDevice, kAnyTime, kKeepsStatus };
  explicit Entry(Kind kind) {
    if (kind == kNeedsDevice && !gd_state.initialised) [[unlikely]] {
      gd_state.status = GD_NOT_INITIALISED;
      refused_ = true;
    } else if (kind != kKeepsStatus) {
      gd_state.status = GD_OK;
    }
  }
  ~Entry() { *gd_state.status_location = gd_state.status; }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  bool refused() const { return refused_; }

 private:
  bool refused_ = false;
};

// A device's check that fails: the status takes its code, and the caller
// stops (`return refuse(code);` in a check that answers whether to go on).
inline bool refuse(uint16_t status) {
  gd_state.status = status;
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
  if (p.x >= gd_state.driver.width) {
    gd_state.status = x_clamped;
    p.x = uint16_t(gd_state.driver.width - 1);
  }
  if (p.y >= gd_state.driver.height) {
    gd_state.status = y_clamped;
    p.y = uint16_t(gd_state.driver.height - 1);
  }
  return p;
}

// Makes the target, clamped as above, the current point. Its address is the
// driver's to give: by `locate`, or as the first half of a plot.
inline void make_current(int16_t x, int16_t y, uint16_t x_clamped, uint16_t y_clamped) {
  const Point p = clamp_point(x, y, x_clamped, y_clamped);
  gd_state.x = p.x;
  gd_state.y = p.y;
}

}  // namespace gfx
