// SPDX-License-Identifier: MIT
// The library frame: the state, the initialise and close entries (with the
// display table here and the devices' built-in blocks and records from the
// device table, devices.h), the common initialisation, and the point and
// colour entries.
#include <algorithm>
#include <array>
#include <iterator>

#include "gfxlib/devices.h"
#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/state.h"

namespace gfx {

platform::RunState<State> gd_state;

namespace {

// gd_init_default's blocks of every device in the device table, as the run's
// calls left them: the interlace argument written into a block stays there.
using DefaultBlocks = std::array<std::array<DefaultBlock, kMostVariants>, kDeviceCount>;
constexpr DefaultBlocks kDefaultBlocks = [] {
  DefaultBlocks blocks{};
  for (std::size_t i = 0; i < kDeviceCount; ++i) blocks[i] = kDevices[i].defaults;
  return blocks;
}();
platform::RunState<DefaultBlocks> default_blocks{kDefaultBlocks};

// The display table of gd_init_display and gd_close_display.
struct DisplayRow {
  int16_t device;
  uint16_t submode;
  uint16_t block[GD_PARAMS_WORDS];
  uint16_t record[GD_RESTORE_WORDS];
};
constexpr uint16_t kDisplayVariants = 2;
constexpr uint16_t kDisplaysChecked = 4;  // the display check refuses only 4 and above
constexpr DisplayRow kDisplayTable[][kDisplayVariants] = {
    {{GD_DEV_BIOS, 4, {3, 0, 320, 200, 0}, {3, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_CGA, 0, {3, 0, 0, 1, 0}, {7, 0, 0, 0, 1, 0, 0}}},  // palette 1, not interlaced
    {{GD_DEV_BIOS, 16, {3, 0, 640, 350, 0}, {3, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_EGA, 0, {3, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}}},
    {{GD_DEV_Z100, 0, {7, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0}},
     {GD_DEV_Z100, 0, {7, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0}}},
};

constexpr uint16_t kDisplays = uint16_t(std::size(kDisplayTable));

// Steps shared by every initialise entry once it has chosen device, submode
// and block.
void common_init() {
  gd_state.x = 0;
  gd_state.y = 0;
  gd_state.line_style = kSolid;
  std::fill(std::begin(gd_state.pattern), std::end(gd_state.pattern), kSolid);
  const DeviceRow* d = device_row(gd_state.device);
  if (!d) {
    gd_state.status = GD_BAD_DEVICE;  // the initialised flag keeps its value
    // The point is (0, 0) now: give it its address in the table still active,
    // so that a line drawn next starts there and not where drawing left off.
    gd_state.driver.locate();
    return;
  }
  gd_state.initialised = 1;
  d->driver->init(gd_state.submode, gd_state.params);
}

// Steps shared by every close entry. A device outside the table (or without a
// driver here) changes nothing; otherwise the flag is cleared whatever the
// device's close returns.
void close_device(int16_t device, const uint16_t* record) {
  const DeviceRow* d = device_row(device);
  if (!d) {
    gd_state.status = GD_BAD_CLOSE_DEVICE;
    return;
  }
  gd_state.restore = record;
  gd_state.status = d->driver->close(record);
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
  const uint16_t uvariant = uint16_t(variant);
  if (uint16_t(interlace) >= 2) {
    gd_state.status = GD_BAD_INTERLACE_ARG;
    return;
  }
  const gfx::DeviceRow* const d = gfx::device_row(device);
  if (!d || d->variants == 0) {
    gd_state.status = GD_BAD_DEFAULT_DEVICE;
    return;
  }
  if (uvariant >= d->variants) {
    gd_state.status = GD_BAD_DEFAULT_VARIANT;
    return;
  }
  gfx::DefaultBlock& row = gfx::default_blocks[std::size_t(d - gfx::kDevices)][uvariant];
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
  const gfx::DeviceRow* const d = gfx::device_row(gd_state.first_argument);
  if (!d || d->variants == 0) {
    gd_state.status = GD_BAD_CLOSE_DEVICE;
    return;
  }
  gfx::close_device(d->code, d->close_record);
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
