// SPDX-License-Identifier: MIT
// The driver table: what every display device supplies to the library, and the
// device table that names the driver behind each device code. Private to the
// library.
#pragma once
#include <cstdint>

namespace gfx {

// An operation on the current point and the library state.
using Op = void (*)();
// set_color and set_background: a colour number, passed on unchanged by the
// entries; range checks and encoding are the driver's.
using ColourOp = void (*)(uint16_t colour);
// display_enable: 0 video output off, anything else on.
using EnableOp = void (*)(uint16_t on);

// One device's operations, 32 slots in a fixed order. The active copy lives in
// the library state; per-pixel work is one indirect call through it. Every
// slot is filled (`nothing` where the device has no such operation), so the
// entries never test for a missing one.
struct gd_driver {
  Op locate;      // 0: current address and mask from the current point
  Op step_up;     // 1: y + 1, address one row up the screen
  Op step_down;   // 2: y - 1, address one row down
  Op step_left;   // 3: x - 1, address and mask one pixel left
  Op step_right;  // 4: x + 1, address and mask one pixel right
  // 5..13: the writers of write modes 0..8; `plot` is a copy of one of them.
  // A writer reads the current point and its address and never moves them.
  Op put_set;            // 5, mode 0: the pixel takes the drawing colour
  Op put_set_styled;     // 6, mode 1: next style bit: 1 drawing colour, 0 background if opaque
  Op put_set_patterned;  // 7, mode 2: pattern bit: 1 drawing colour, 0 background if opaque
  Op put_xor;            // 8, mode 3: the pixel inverted
  Op put_xor_styled;     // 9, mode 4: next style bit: 1 inverted, 0 background if opaque
  Op put_xor_patterned;  // 10, mode 5: pattern bit: 1 inverted, 0 background if opaque
  Op put_mode6;          // 11..13, modes 6..8: nothing is drawn
  Op put_mode7;
  Op put_mode8;
  uint16_t width;   // 14: pixels per row
  uint16_t height;  // 15: rows
  Op plot;          // 16: the active writer (every table starts with put_set)
  ColourOp set_color;       // 17: stores the driver-encoded drawing colour
  ColourOp set_background;  // 18: stores the driver-encoded background colour
  Op clear;                 // 19: the whole screen takes the background colour
  EnableOp display_enable;  // 20: video output off (0) or on
  Op read_pixel;            // 21: not invoked by any entry
  Op show_page;             // 22: shows display page 0
  Op select_page;           // 23: directs writes to display page 0
  Op differs;               // 24: not invoked by any entry
  Op write_mode_changed;    // 25: after the write-mode entry changed `plot`
  Op palette;               // 26: not invoked by any entry
  Op fill_left;             // 27..31: not invoked by any entry
  Op skip_boundary;
  Op skip_interior;
  Op plane_read;
  Op plane_write;
};

// The writer slots by write mode: `plot` := the writer of slot 5 + mode.
inline constexpr Op gd_driver::*kWriterSlots[9] = {
    &gd_driver::put_set,   &gd_driver::put_set_styled, &gd_driver::put_set_patterned,
    &gd_driver::put_xor,   &gd_driver::put_xor_styled, &gd_driver::put_xor_patterned,
    &gd_driver::put_mode6, &gd_driver::put_mode7,      &gd_driver::put_mode8};
inline constexpr uint16_t kWriteModes = 9;

// The do-nothing operations that fill the slots a driver does not support.
// Every table names all 32 slots with designated initialisers; the build's
// -Wextra (missing-field-initializers) with -Werror refuses a table that
// leaves one out.
inline void nothing() {}
inline void nothing_colour(uint16_t) {}

// A table with nothing behind it: active until a device installs its own, so
// that drawing entries reached with the initialised flag set but no table ever
// installed draw nothing. Width and height 0: every point is off the screen.
inline constexpr gd_driver kInertDriver = {
    .locate = nothing, .step_up = nothing, .step_down = nothing,
    .step_left = nothing, .step_right = nothing,
    .put_set = nothing, .put_set_styled = nothing, .put_set_patterned = nothing,
    .put_xor = nothing, .put_xor_styled = nothing, .put_xor_patterned = nothing,
    .put_mode6 = nothing, .put_mode7 = nothing, .put_mode8 = nothing,
    .width = 0, .height = 0,
    .plot = nothing,
    .set_color = nothing_colour, .set_background = nothing_colour,
    .clear = nothing, .display_enable = nothing_colour,
    .read_pixel = nothing, .show_page = nothing, .select_page = nothing,
    .differs = nothing, .write_mode_changed = nothing, .palette = nothing,
    .fill_left = nothing, .skip_boundary = nothing, .skip_interior = nothing,
    .plane_read = nothing, .plane_write = nothing,
};

// What the frame needs from a device besides its table.
struct Device {
  // Checks the submode, installs the device's table into the library state,
  // checks the parameter block, sets the colours, programs the hardware and
  // clears the screen. A failed check sets the status and stops.
  void (*init)(uint16_t submode, const uint16_t* params);
  // Restores a text display from a restore record; returns the status.
  uint16_t (*close)(const uint16_t* record);
  // Puts the driver's own persistent tables back to their program-start values.
  void (*reset)();
};

// The device behind a code -1..3, or null when the code is outside that range.
const Device* device_for(int16_t code);
// Every driver's `reset`.
void reset_devices();

}  // namespace gfx
