// SPDX-License-Identifier: MIT
// The library frame: the state, the initialise and close entries with their
// built-in tables, the common initialisation, and the point and colour entries.
#include <algorithm>
#include <array>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/state.h"

namespace gfx {

platform::RunState<State> gd_state;

namespace {

// Built-in parameter blocks of gd_init_default, by (device, variant). The
// interlace argument is written into the marked word before use, and the
// block keeps it for later calls.
struct DefaultRow {
  uint16_t submode;
  int interlace_word;  // -1: the argument is not stored
  uint16_t block[GD_PARAMS_WORDS];
};
constexpr std::array<DefaultRow, 6> kDefaultRows = {{
    {0, 4, {3, 0, 0, 0, 0}},   // device 0, variant 0: 320 x 200
    {1, 1, {7, 0, 0, 0, 0}},   // device 0, variant 1: 640 x 200
    {0, 2, {7, 0, 0, 0, 0}},   // device 1, variant 0: 640 x 240
    {1, -1, {7, 0, 0, 0, 0}},  // device 1, variant 1: 640 x 480
    {0, -1, {3, 0, 0, 0, 0}},  // device 2, variant 0
    {0, -1, {3, 0, 0, 0, 0}},  // device 3, variant 0
}};
platform::RunState<std::array<DefaultRow, 6>> default_rows{kDefaultRows};  // as the run's calls left them

// The row of a (device, variant) pair already checked: devices 0 and 1 have
// variants 0 and 1, devices 2 and 3 only variant 0.
int default_row(uint16_t device, uint16_t variant) {
  return device < 2 ? device * 2 + variant : device + 2;
}

// Built-in restore records of gd_close_default, by device 0..3.
constexpr uint16_t kCloseRecords[4][GD_RESTORE_WORDS] = {
    {7, 0, 0, 0, 1, 0, 0},  // white on black text, 80 columns
    {7, 0, 0, 0, 0, 0, 0},
    {7, 0, 0, 0, 1, 0, 0},
    {3, 0, 0, 0, 0, 0, 0},  // BIOS mode 3
};

// The display table of gd_init_display and gd_close_display.
struct DisplayRow {
  int16_t device;
  uint16_t submode;
  uint16_t block[GD_PARAMS_WORDS];
  uint16_t record[GD_RESTORE_WORDS];
};
constexpr uint16_t kDisplays = 3, kDisplayVariants = 2;
constexpr uint16_t kDisplaysChecked = 4;  // the display check refuses only 4 and above
constexpr DisplayRow kDisplayTable[kDisplays][kDisplayVariants] = {
    {{GD_DEV_BIOS, 4, {3, 0, 320, 200, 0}, {3, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_CGA, 0, {3, 0, 0, 1, 0}, {7, 0, 0, 0, 1, 0, 0}}},  // palette 1, not interlaced
    {{GD_DEV_BIOS, 16, {3, 0, 640, 350, 0}, {3, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_EGA, 0, {3, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}}},
    {{GD_DEV_Z100, 0, {7, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_Z100, 0, {7, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0}}},
};

// Steps shared by every initialise entry once it has chosen device, submode
// and block.
void common_init() {
  gd_state.x = 0;
  gd_state.y = 0;
  gd_state.line_style = kSolid;
  std::fill(std::begin(gd_state.pattern), std::end(gd_state.pattern), kSolid);
  const Device* d = device_for(gd_state.device);
  if (!d) {
    gd_state.status = GD_BAD_DEVICE;  // the initialised flag keeps its value
    // The point is (0, 0) now: give it its address in the table still active,
    // so that a line drawn next starts there and not where drawing left off.
    gd_state.driver.locate();
    return;
  }
  gd_state.initialised = 1;
  d->init(gd_state.submode, gd_state.params);
}

// Steps shared by every close entry. A device outside the table (or without a
// driver here) changes nothing; otherwise the flag is cleared whatever the
// device's close returns.
void close_device(int16_t device, const uint16_t* record) {
  const Device* d = device_for(device);
  if (!d) {
    gd_state.status = GD_BAD_CLOSE_DEVICE;
    return;
  }
  gd_state.restore = record;
  gd_state.status = d->close(record);
  gd_state.initialised = 0;
}

}  // namespace

}  // namespace gfx

using gfx::Entry;
using gfx::gd_state;

void gd_init_default(int16_t device, int16_t variant, int16_t interlace, uint16_t* status) {
  Entry entry(Entry::kAnyTime);
  gfx::register_status(status);
  gd_state.first_argument = device;
  const uint16_t udevice = uint16_t(device), uvariant = uint16_t(variant);
  if (uint16_t(interlace) >= 2) {
    gd_state.status = GD_BAD_INTERLACE_ARG;
    return;
  }
  if (udevice >= 4) {
    gd_state.status = GD_BAD_DEFAULT_DEVICE;
    return;
  }
  if (uvariant >= (udevice < 2 ? 2 : 1)) {
    gd_state.status = GD_BAD_DEFAULT_VARIANT;
    return;
  }
  gfx::DefaultRow& row = gfx::default_rows[gfx::default_row(udevice, uvariant)];
  if (row.interlace_word >= 0) row.block[row.interlace_word] = uint16_t(interlace);
  gd_state.device = device;
  gd_state.submode = row.submode;
  gd_state.params = row.block;
  gfx::common_init();
}

void gd_init_display(int16_t display, int16_t variant, uint16_t* status) {
  Entry entry(Entry::kAnyTime);
  gfx::register_status(status);
  gd_state.first_argument = display;
  gd_state.display_variant = variant;
  // Displays 0..3 and variants 0..1 pass the checks, in this order.
  if (uint16_t(display) >= gfx::kDisplaysChecked) {
    gd_state.status = GD_BAD_DISPLAY;
    return;
  }
  if (uint16_t(variant) >= gfx::kDisplayVariants) {
    gd_state.status = GD_BAD_DISPLAY_VARIANT;
    return;
  }
  // The table has rows 0..2 only: display 3, which passed, selects nothing
  // and is refused as a display.
  if (uint16_t(display) >= gfx::kDisplays) {
    gd_state.status = GD_BAD_DISPLAY;
    return;
  }
  const gfx::DisplayRow& row = gfx::kDisplayTable[display][variant];
  gd_state.device = row.device;
  gd_state.submode = row.submode;
  gd_state.params = row.block;
  gfx::common_init();
}

void gd_init(int16_t device, int16_t submode, const uint16_t* params, uint16_t* status) {
  Entry entry(Entry::kAnyTime);
  gfx::register_status(status);
  gd_state.params = params;
  gd_state.device = device;
  gd_state.submode = uint16_t(submode);
  gfx::common_init();
}

void gd_close_default() {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  // The remembered argument can lie outside the table after a refused
  // initialisation; the library then stays as it is.
  const uint16_t device = uint16_t(gd_state.first_argument);
  if (device >= 4) {
    gd_state.status = GD_BAD_CLOSE_DEVICE;
    return;
  }
  gfx::close_device(int16_t(device), gfx::kCloseRecords[device]);
}

void gd_close_display() {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  const uint16_t display = uint16_t(gd_state.first_argument), variant = uint16_t(gd_state.display_variant);
  if (display >= gfx::kDisplays || variant >= gfx::kDisplayVariants) {
    gd_state.status = GD_BAD_CLOSE_DEVICE;
    return;
  }
  const gfx::DisplayRow& row = gfx::kDisplayTable[display][variant];
  gfx::close_device(row.device, row.record);
}

void gd_close(int16_t device, const uint16_t* restore) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gfx::close_device(device, restore);
}

// gd_plot and gd_set_color never give the page its thread either; C names
// carry no tag, so the page's build names these two (web/CMakeLists.txt).
void gd_plot(int16_t x, int16_t y) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  const gfx::Point p = gfx::clamp_point(x, y, GD_X_CLAMPED, GD_Y_CLAMPED);
  gd_state.plot_point(p.x, p.y);
}

void gd_set_color(int16_t colour) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gd_state.driver.set_color(uint16_t(colour));
}

void gd_set_background(int16_t colour) {
  Entry entry(Entry::kNeedsDevice);
  if (entry.refused()) return;
  gd_state.driver.set_background(uint16_t(colour));
}
